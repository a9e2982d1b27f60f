#pragma once
// The program's client of its web service: an XML-RPC client aimed at the service's RPC endpoint whose
// wrappers build each method's parameter struct from the program's records, make one synchronous call and
// read the answer back into records. Every wrapper gives one of three results: kCallDone, kCallFailed (the
// connection or the reply failed; nothing of the answer is read) or kCallFault (the service answered with a
// fault, or the answer had another shape than the method's). A few methods show their faults to the user.
//
// One client per call or per worker run, never shared between threads; interrupt() (from any thread) ends
// the running call at once and fails every later one.

#include "FaceDataRecords.h"
#include "FrameRecords.h"
#include "FriendRecords.h"
#include "TransferRecords.h"
#include "WebAlbumRecords.h"
#include "XmlRpcClient.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct UsageLogRecord;

namespace XmlRpc {
class XmlRpcException;
}

constexpr int kCallDone = 0;
constexpr int kCallFailed = -1;
constexpr int kCallFault = -2;

// The request kinds of the binary mode.
constexpr int kRequestPictureUpload = 2;
constexpr int kRequestUploadServers = 3;

// What a binary request carries besides its XML text.
struct WebRequestPayload {
    int requestKind = 0;
    const std::uint8_t* bytes = nullptr;
    int length = 0;
};

class CWebServiceClient : public XmlRpc::XmlRpcClient {
public:
    // xmlMode true: text requests. A client for the upload servers or the picture upload is made with false.
    explicit CWebServiceClient(bool xmlMode);
    ~CWebServiceClient() override;

    // Web albums and the user's web pictures.
    int GetAlbums(std::vector<WebAlbumInfo>& albums);
    // On kCallDone the album's id is the new album's.
    int NewAlbum(WebAlbumInfo& album);
    int EditAlbum(const WebAlbumInfo& album);
    int DeleteAlbum(const CString& albumId);
    int AddPicturesToAlbum(const CString& albumId, const std::vector<CString>& webIds);
    int DeletePicturesFromAlbum(const CString& albumId, const std::vector<CString>& webIds);
    // One page (counted from 1); total is the number of the user's web pictures in all pages.
    int GetWebPictures(
        std::vector<WebPictureInfo>& pictures, std::int32_t& total, std::int32_t page, std::int32_t perPage);
    int DeleteWebPictures(const std::vector<const WebPictureInfo*>& pictures);

    // Friends, their albums and pictures, and messages to them.
    int GetFriendList(std::vector<FriendInfo>& friends);
    int GetFriendAlbums(std::int32_t friendId, std::vector<WebAlbumInfo>& albums);
    int GetFriendWebPictures(std::int32_t friendId, std::vector<WebPictureInfo>& pictures, std::int32_t& total,
        std::int32_t page, std::int32_t perPage);
    int GetFriendAlbumPictures(const CString& albumId, std::int32_t page, std::int32_t perPage, std::int32_t& total,
        std::vector<WebPictureInfo>& pictures);
    // The album's first 300 pictures with their titles, for downloading the whole album.
    int GetFriendAlbumPictureTitles(const CString& albumId, std::vector<WebPictureInfo>& pictures);
    int SendFriendMessage(const FriendMessage& message);

    // Face data. The methods that take a list make no call for an empty one (nor DeleteFaceName for person
    // 0) and give kCallDone.
    int UploadFaceVectors(const std::vector<FaceVectorItem>& items, std::vector<FaceVectorIdRecord>& ids);
    int TrainFaceVectors(const std::vector<TrainRequestItem>& items, std::vector<PersonIdRecord>& persons);
    // 1 while the service is still working and more results will follow, 0 when it is done; or a failure.
    int GetRecognition(bool getAll, std::vector<RecognitionResult>& results);
    // training is written only by a completed call.
    int IsTraining(std::int32_t& training);
    int ConfirmRecognition(const std::vector<ConfirmItem>& items);
    int UploadFaceImages(const std::vector<FaceImageItem>& items);
    int DeleteVectors(const std::vector<CString>& vectorIds);
    int DeleteFaceName(std::int32_t personId);

    // The celebrities that look most like the faces: sends every face that has both a feature record and a
    // crop (kCallFailed, with no call, when none has) and gives the service's session id for the result page,
    // empty when it named none.
    int SearchStars(const StarSearchRequest& request, std::string& sessionId);

    // Sign-in: digests the password and logs in with the digest; the password never leaves the program.
    int LoginWithPassword(const CString& userName, const CString& password);
    // passwordDigest: the 32 lower-case hexadecimal digits. On kCallDone g_authString is the new sign-in's.
    int Login(const CString& userName, std::string_view passwordDigest);
    // Aims the client at the default upload endpoint; a binary-mode client. On a completed call the list holds
    // the one server answered.
    int GetUploadServers(std::vector<UploadServerInfo>& servers);
    // The account's remaining upload capacity in bytes.
    int GetUploadCapacity(std::int32_t& capacity);
    // Uploads each item (a binary-mode client, aimed at the upload server of the sign-in). The answers of the
    // pictures now on the service are appended to answers, the picture ids of the others to failed. Always
    // kCallDone.
    int UploadPictures(const std::vector<UploadSendItem>& items, std::vector<WebPictureInfo>& answers,
        std::vector<std::int32_t>& failed);
    int UploadPicture(const UploadSendItem& item, WebPictureInfo& answer);
    // What was read before a failure stays in the picture.
    int DownloadPicture(const CString& webId, DownloadedPicture& picture);
    // The account's remaining download points.
    int GetScoreNumber(std::int32_t& points);
    // A range of picture web id numbers for the catalogue to give out; written only by a completed call.
    int GetGidScope(std::int32_t count, std::int32_t& from, std::int32_t& to);
    // The frame groups the service offers, and the frames of one group; no sign-in needed.
    int GetFrameList(std::vector<FrameGroupRecord>& groups);
    int GetFramePhotos(double groupId, std::vector<FramePhotoRecord>& frames);
    // Reports the program's running times.
    int RunNotify(const UsageLogRecord& record);

    // Shows the fault's message (an OK box, through the main window or on this thread) and returns its code.
    int ShowFault(const XmlRpc::XmlRpcException& fault, bool viaMainWindow);

    // Bytes per millisecond of the picture transfers; callable from another thread during a call.
    double UploadRate() const { return uploadRate(); }
    double DownloadRate() const { return downloadRate(); }

private:
    enum class FaultRoute { LogOnly, MainWindow, Direct };

    // One call of "mirelto.client." + method: kCallFailed when execute fails, kCallFault when a fault or a
    // type error comes out of the call or of readAnswer (logged, and shown on the route), else kCallDone.
    int Call(std::string_view method, const XmlRpc::XmlRpcVariant& params, FaultRoute route,
        const std::function<void(XmlRpc::XmlRpcVariant&)>& readAnswer, const WebRequestPayload& payload = {});
    // The same for a method named in full.
    int CallMethod(const std::string& name, const XmlRpc::XmlRpcVariant& params, FaultRoute route,
        const std::function<void(XmlRpc::XmlRpcVariant&)>& readAnswer, const WebRequestPayload& payload);
    void AimAt(const std::string& host, int port);
};
