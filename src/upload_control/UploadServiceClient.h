#pragma once
// The control's own client of the picture service: the upload servers, the remaining upload capacity, the
// upload of a picture, the start and stop notices of a visit, the user's web albums and a new album. Each call
// returns kServiceOk, kServiceNoAnswer (no connection, no or a broken answer) or kServiceFault (a fault, or an
// answer of the wrong shape); faults of getuploadservers, picupload and newalbum are shown to the user through
// the running panel. A new client is made for every call or series of calls, on the caller's thread.

#include "UploadRecords.h"
#include "XmlRpcClient.h"

#include <string>
#include <vector>

namespace XmlRpc {
class XmlRpcException;
}

constexpr int kServiceOk = 0;
constexpr int kServiceNoAnswer = -1;
constexpr int kServiceFault = -2;

// The client's request modes.
constexpr int kBinaryRequests = 0;
constexpr int kTextRequests = 1;

// Message 1559 (WM_USER + 535), sent to the upload panel: wParam the address of a CString to show in an OK box.
constexpr UINT WM_UPLOAD_MESSAGE = WM_USER + 535;

// The XML-RPC client as the upload control drives it: request mode, rate measuring and endpoint are its own.
class CUploadRpcClient : public XmlRpc::XmlRpcClient {
public:
    CUploadRpcClient(const std::string& host, int port, const std::string& uri, int mode);

    // Another endpoint for the next call; the connection is closed.
    void Retarget(const std::string& host, int port, const std::string& uri);
    void MeasureRates() { _measureRates = true; }
};

class CUploadServiceClient {
public:
    explicit CUploadServiceClient(int mode);
    CUploadServiceClient(const CUploadServiceClient&) = delete;
    CUploadServiceClient& operator=(const CUploadServiceClient&) = delete;
    virtual ~CUploadServiceClient();

    void Close();
    // The client, e.g. for its upload rate or to interrupt a call from another thread.
    CUploadRpcClient& Client() { return m_client; }

    int GetUploadServers(std::vector<UploadServerRecord>& servers);
    int GetUploadCapacity(int& capacity);
    // Uploads every request in order: a result with a web id goes to the successes, any other request's picture
    // id to the failures. Always kServiceOk.
    int UploadBatch(
        const std::vector<UploadRequest>& requests, std::vector<UploadResult>& successes, std::vector<int>& failures);
    int UploadPicture(const UploadRequest& request, UploadResult& result);
    int NotifyStart();
    int NotifyStop();
    int GetAlbums(std::vector<UploadAlbumRecord>& albums);
    int NewAlbum(UploadAlbumRecord& album);

    // Shows the fault's text through the running panel and waits until the user has closed the box; returns
    // the fault's code.
    static int ReportFault(int faultCode);

private:
    int Notify(int kind);
    // Logs a fault and shows it when asked: kServiceFault.
    static int HandleFault(const XmlRpc::XmlRpcException& fault, bool show);

    CUploadRpcClient m_client;
};

// The machine's id: the MD5 of the first network adapter's address (or "unknowuser00") with its terminating
// zero, computed once.
std::string GetClientId();
