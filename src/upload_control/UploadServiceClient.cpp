/*
 * Turns each service call into an XML-RPC request on the object's one client and reduces the
 * outcome to kServiceOk, kServiceNoAnswer or kServiceFault. When execute returns false there was
 * no answer; a fault or a misshapen answer arrives as an XmlRpcException and ends in HandleFault.
 * The constructor aims the client at the RPC endpoint, but GetUploadServers and UploadPicture
 * retarget it and leave it so, and a later ordinary call on the same object would go to that host.
 * Signed-in calls read g_authString, and uploads also g_uploadServerHost and g_uploadServerPort,
 * so these must be filled beforehand.
 */
#include "UploadServiceClient.h"

#include "MachineId.h"
#include "Md5.h"
#include "ServiceAddress.h"
#include "StringTable.h"
#include "Unicode.h"
#include "UploadGlobals.h"
#include "UploadSettings.h"
#include "WindowMessages.h"
#include "XmlRpcAnswerText.h"
#include "XmlRpcException.h"
#include "XmlRpcLog.h"

#include <cstring>
#include <ctime>
#include <mutex>

using XmlRpc::XmlRpcException;
using XmlRpc::XmlRpcVariant;

namespace {

constexpr const char* kServiceVersion = "2.6.0.0";
constexpr int kLogVerbosity = 5;
constexpr int kTextCall = 0;
constexpr int kPictureUploadCall = 2;
constexpr int kServerListCall = 3;
constexpr int kNoticeStart = 0;
constexpr int kNoticeStop = 1;
// These lengths repeat the ones noted beside the fields in UploadRecords.h, so the two have to
// change together.
constexpr size_t kServerIpBytes = 260;
constexpr int kAlbumNameLength = 20;
constexpr int kWebIdLength = 18;
constexpr int kSuffixLength = 255;
constexpr int kResultTitleLength = 20;

// Fault codes of the service and the strings that tell them.
constexpr struct {
    int code;
    UINT text;
} kFaultTexts[] = {{10006, 210}, {10007, 210}, {10115, 205}, {10116, 207}, {10130, 217}, {10133, 203}, {10134, 214}};
constexpr UINT kOtherFaultText = 220;

std::string UploadUri(const std::string& host, int port)
{
    return ServiceHostUri(GetServiceScheme(), host, port);
}

// The members every call of the signed-in user carries.
XmlRpcVariant UserParams()
{
    XmlRpcVariant params;
    params.member("ver") = kServiceVersion;
    params.member("authstring") = g_authString;
    return params;
}

CString MemberText(XmlRpcVariant& value, const char* name, int length)
{
    return AnswerText(value.member(name), length);
}

} // namespace

CUploadRpcClient::CUploadRpcClient(const std::string& host, int port, const std::string& uri, int mode)
    : XmlRpcClient(host, port, uri)
{
    _xmlMode = mode != kBinaryRequests;
    // The limit is read once, here; a changed setting reaches only clients made afterwards.
    setCallTimeLimit(GetCallTimeLimit());
}

void CUploadRpcClient::Retarget(const std::string& host, int port, const std::string& uri)
{
    // The open connection belongs to the old host and must not carry the next call, so it is
    // closed before the address changes.
    close();
    _serverHost = host;
    _serverPort = port;
    _serverUri = uri;
}

CUploadServiceClient::CUploadServiceClient(int mode)
    : m_client(
        GetRpcEndpoint().host, GetRpcEndpoint().port, ServiceRootUri(GetServiceScheme(), GetRpcEndpoint().host), mode)
{
    // The verbosity belongs to the library, not to this client, so making any client sets it for
    // the whole process.
    XmlRpc::XmlRpcSetVerbosity(kLogVerbosity);
}

CUploadServiceClient::~CUploadServiceClient()
{
    Close();
}

void CUploadServiceClient::Close()
{
    m_client.close();
}

// The caller learns only kServiceFault, not the fault's own code. With show set, the code goes to
// ReportFault first, so the call does not return before the user has closed the box.
int CUploadServiceClient::HandleFault(const XmlRpcException& fault, bool show)
{
    XmlRpc::XmlRpcLog(2, "XmlRpcServerConnection::executeRequest: fault %s.", fault.message().c_str());
    if (show)
        ReportFault(fault.code());
    return kServiceFault;
}

int CUploadServiceClient::ReportFault(int faultCode)
{
    CString text;
    for (const auto& fault : kFaultTexts)
        if (fault.code == faultCode)
            text = UploadControlStringTable().Load(fault.text);
    // The text is empty when the code is not in the table or its string came back empty. Code
    // 10200, for example, is then shown as string 220 followed by ":10200", while 10116 shows
    // string 207 alone.
    if (text.IsEmpty())
        text.Format(u"%s:%d", UploadControlStringTable().Load(kOtherFaultText).GetString(), faultCode);
    // This must be sent, not posted: wParam is the address of the local text, which is gone once
    // this function returns.
    SendMessage(g_activePanel, WM_UPLOAD_MESSAGE, reinterpret_cast<WPARAM>(&text), 0);
    return faultCode;
}

int CUploadServiceClient::GetUploadServers(std::vector<UploadServerRecord>& servers)
{
    const ServiceEndpoint endpoint = GetUploadEndpoint();
    m_client.Retarget(endpoint.host, endpoint.port, UploadUri(endpoint.host, endpoint.port));
    try {
        XmlRpcVariant result;
        // Unlike the signed-in calls, this one goes out without "ver" and "authstring".
        if (!m_client.execute("mirelto.client.getuploadservers", XmlRpcVariant(), result, kServerListCall))
            return kServiceNoAnswer;
        result.requireStruct();
        UploadServerRecord server;
        // The record is complete before it is appended, so an answer with an unreadable port
        // leaves the caller's list as it was. A call adds at most one server and keeps those
        // already listed.
        server.ip = result.member("ip").asString().substr(0, kServerIpBytes);
        server.port = result.member("port").asInt();
        servers.push_back(std::move(server));
    } catch (const XmlRpcException& fault) {
        return HandleFault(fault, true);
    }
    return kServiceOk;
}

int CUploadServiceClient::GetUploadCapacity(int& capacity)
{
    // Cleared first, so that after a failed call the caller sees no capacity instead of an old
    // figure.
    capacity = 0;
    try {
        XmlRpcVariant result;
        if (!m_client.execute("mirelto.client.getuploadcapacity", UserParams(), result, kTextCall))
            return kServiceNoAnswer;
        capacity = result.asInt();
    } catch (const XmlRpcException& fault) {
        return HandleFault(fault, false);
    }
    return kServiceOk;
}

int CUploadServiceClient::UploadBatch(
    const std::vector<UploadRequest>& requests, std::vector<UploadResult>& successes, std::vector<int>& failures)
{
    for (const UploadRequest& request : requests) {
        UploadResult result;
        // A failure does not end the batch: if the second of three requests gets no answer, the
        // first and third can still succeed and failures holds the second's picture id. No answer,
        // a fault and an empty web id all look the same to the caller.
        if (UploadPicture(request, result) == kServiceOk && !result.webId.IsEmpty())
            successes.push_back(std::move(result));
        else
            failures.push_back(request.pictureId);
    }
    return kServiceOk;
}

int CUploadServiceClient::UploadPicture(const UploadRequest& request, UploadResult& result)
{
    // strnlen stops at the array's size, so a host that fills the array without a terminating zero
    // is still read within bounds.
    const std::string host(g_uploadServerHost, strnlen(g_uploadServerHost, sizeof g_uploadServerHost));
    // Done for each picture, so every upload starts on a new connection and follows a server
    // changed since the last one.
    m_client.Retarget(host, g_uploadServerPort, UploadUri(host, g_uploadServerPort));
    m_client.MeasureRates();
    XmlRpcVariant params = UserParams();
    params.member("fromtype") = 1;
    params.member("pic_albumid") = WideToValidUtf8(request.albumId);
    params.member("pic_classify") = request.category;
    params.member("pic_sharemode") = request.shareMode;
    // The announced size and the length given to execute come from the same vector and must agree.
    // Both are narrowed to 32 bits, so a picture has to stay below 2 GiB.
    params.member("pic_stsize") = static_cast<std::int32_t>(request.bytes.size());
    params.member("pic_webid") = WideToValidUtf8(request.webId);
    params.member("pic_gid") = request.gid;
    params.member("pic_title") = WideToValidUtf8(request.title);
    params.member("pic_ext") = WideToValidUtf8(request.extension);
    params.member("pic_note") = WideToValidUtf8(request.note);
    params.member("pic_place") = WideToValidUtf8(request.place);
    params.member("pic_tags") = WideToValidUtf8(request.tags);
    params.member("pic_imgtime") = request.imageTime;
    params.member("pic_txttime") = request.textTime;
    params.member("pic_time") = request.time;
    try {
        XmlRpcVariant answer;
        if (!m_client.execute("mirelto.client.picupload", params, answer, kPictureUploadCall, request.bytes.data(),
                static_cast<int>(request.bytes.size())))
            return kServiceNoAnswer;
        answer.requireStruct();
        // The members go straight into result, so one that cannot be read leaves it partly filled
        // on kServiceFault. Only kServiceOk makes it usable as a whole.
        result.gid = answer.member("gid").asInt();
        result.fsid = answer.member("fsid").asInt();
        result.suffix = MemberText(answer, "suffix", kSuffixLength);
        result.webId = MemberText(answer, "webid", kWebIdLength);
    } catch (const XmlRpcException& fault) {
        return HandleFault(fault, true);
    }
    // Title and picture id are taken from the request, not the answer, so the caller can match the
    // result to its picture.
    result.title = request.title.Left(kResultTitleLength);
    result.pictureId = request.pictureId;
    return kServiceOk;
}

int CUploadServiceClient::NotifyStart()
{
    return Notify(kNoticeStart);
}

int CUploadServiceClient::NotifyStop()
{
    return Notify(kNoticeStop);
}

int CUploadServiceClient::Notify(int kind)
{
    XmlRpcVariant params;
    params.member("v") = kControlVersion;
    params.member("i") = GetClientId();
    XmlRpcVariant& notice = params.member("h");
    // "h" is a list holding one struct; a start notice sends h = [{k: 0, t: seconds since 1970}]
    // and a stop notice k = 1. The reference points into params, so filling it fills the request.
    notice.requireArray(1);
    notice.element(0).member("k") = kind;
    notice.element(0).member("t") = static_cast<std::int32_t>(std::time(nullptr));
    try {
        XmlRpcVariant result;
        // What the service answers is not looked at; any answer that is not a fault counts as
        // kServiceOk.
        if (!m_client.execute("mirelto.client.runnotify", params, result, kTextCall))
            return kServiceNoAnswer;
    } catch (const XmlRpcException& fault) {
        return HandleFault(fault, false);
    }
    return kServiceOk;
}

int CUploadServiceClient::GetAlbums(std::vector<UploadAlbumRecord>& albums)
{
    try {
        XmlRpcVariant result;
        if (!m_client.execute("mirelto.client.getalbums", UserParams(), result, kTextCall))
            return kServiceNoAnswer;
        // A minimum of 0 lets an empty list pass: a user without albums gives kServiceOk and adds
        // nothing.
        result.requireArray(0);
        // Albums are gathered apart and appended only when all could be read, so a broken third
        // album does not leave the first two in the caller's list.
        std::vector<UploadAlbumRecord> answered;
        for (int i = 0; i < result.count(); ++i) {
            XmlRpcVariant& album = result.element(i);
            album.requireStruct();
            UploadAlbumRecord record;
            record.id = MemberText(album, "id", kAlbumIdLength);
            record.name = MemberText(album, "name", kAlbumNameLength);
            answered.push_back(std::move(record));
        }
        albums.insert(albums.end(), answered.begin(), answered.end());
    } catch (const XmlRpcException& fault) {
        return HandleFault(fault, false);
    }
    return kServiceOk;
}

int CUploadServiceClient::NewAlbum(UploadAlbumRecord& album)
{
    XmlRpcVariant params = UserParams();
    params.member("name") = WideToValidUtf8(album.name);
    params.member("description") = WideToValidUtf8(album.description);
    try {
        XmlRpcVariant result;
        if (!m_client.execute("mirelto.client.newalbum", params, result, kTextCall))
            return kServiceNoAnswer;
        // The answer is the bare id, not a struct. Without an answer or on a fault album.id stays
        // as the caller gave it, which lets the settings dialog test it for empty.
        album.id = AnswerText(result, kAlbumIdLength);
    } catch (const XmlRpcException& fault) {
        return HandleFault(fault, true);
    }
    return kServiceOk;
}

std::string GetClientId()
{
    static std::once_flag once;
    static std::string id;
    // Clients run on several threads, so call_once lets one of them compute the id while the
    // others wait for it.
    std::call_once(once, [] {
        const std::string address = WideToUtf8(GetAdapterAddress());
        // The extra byte is the terminating zero: "unknowuser00" has 12 characters, and 13 bytes
        // are hashed. Leaving it out would give every machine a different id.
        id = WideToUtf8(Md5HexString(
            reinterpret_cast<const unsigned char*>(address.c_str()), static_cast<int>(address.size() + 1)));
    });
    return id;
}
