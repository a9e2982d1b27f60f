// Sign-in, the upload servers, pictures up and down, and the account's capacities, id range and run notices.

#include "Md5.h"
#include "SignInState.h"
#include "Unicode.h"
#include "UpdateChecker.h"
#include "UsageTimeLog.h"
#include "WebAddress.h"
#include "WebServiceAnswers.h"
#include "WebServiceClient.h"
#include "WebServiceEndpoints.h"
#include "WebServiceParams.h"
#include "WipedText.h"
#include "XmlRpcLog.h"

#include <string.h>

using XmlRpc::XmlRpcVariant;

namespace {

// The frame list's own version text, older than the protocol's.
constexpr const char* kFrameListVersion = "2.06.0.0";

} // namespace

// The service knows the password only as the MD5 digest of its UTF-8 bytes, counted without a
// terminating zero; Login then does the call and its result is passed on unchanged.
int CWebServiceClient::LoginWithPassword(const CString& userName, const CString& password)
{
    // The name is stored before the call, so it stays set even when the login fails.
    g_loginUserName = userName;
    // Both texts sit in CWipedText and are cleared on every way out. They must outlive Login,
    // which gets only a view of the digest.
    const CWipedText utf8(WideToUtf8(password));
    const CWipedText digest(
        Md5Digest().hexDigest(reinterpret_cast<const unsigned char*>(utf8.Text().data()), utf8.Text().size()));
    return Login(g_loginUserName, digest.Text());
}

// Sends the version without an authentication string, since that string is what this call fetches.
// g_authString is assigned only once ReadAuthString has returned, so a failed or refused login
// leaves the earlier value in place.
int CWebServiceClient::Login(const CString& userName, std::string_view passwordDigest)
{
    XmlRpcVariant params = VersionParams();
    XmlRpcValueSetUtf8(params.member("name"), userName);
    params.member("password") = std::string(passwordDigest);
    const int result = Call(
        "login", params, FaultRoute::MainWindow, [](XmlRpcVariant& answer) { g_authString = ReadAuthString(answer); });
    // The digest is as good as the password to the service.
    explicit_bzero(params.member("password").asString().data(), passwordDigest.size());
    // The request made from params carried the digest as well. This has to wait until Call has
    // returned, and it runs for every result because Call reports failures as codes.
    wipeRequest();
    return result;
}

// The method takes no parameters, so an empty variant is passed and the payload carries just the
// request kind. Nothing here aims the client back, so a later call that does not aim itself
// follows the new address.
int CWebServiceClient::GetUploadServers(std::vector<UploadServerInfo>& servers)
{
    AimAt(g_uploadEndpoint.host, g_uploadEndpoint.port);
    return Call("getuploadservers", XmlRpcVariant(), FaultRoute::MainWindow,
        [&servers](XmlRpcVariant& answer) {
            // Cleared only when an answer is being read: a failed connection leaves the caller's
            // list as it was, while an answer that cannot be read leaves it empty.
            servers.clear();
            servers.push_back(ReadUploadServer(answer));
        },
        {kRequestUploadServers});
}

int CWebServiceClient::GetUploadCapacity(std::int32_t& capacity)
{
    // Zeroed first, so a caller that ignores the result sees no capacity left instead of an old
    // number.
    capacity = 0;
    return Call("getuploadcapacity", SignedParams(), FaultRoute::LogOnly,
        [&capacity](XmlRpcVariant& answer) { capacity = answer.asInt(); });
}

// Uploads one picture after another over this client and carries on after a failure. Neither list
// is cleared first. With three items of which the second fails, answers grows by two and failed by
// one.
int CWebServiceClient::UploadPictures(
    const std::vector<UploadSendItem>& items, std::vector<WebPictureInfo>& answers, std::vector<std::int32_t>& failed)
{
    for (const UploadSendItem& item : items) {
        // A fresh answer for each item; a reused one could still hold the previous picture's web
        // id and make a failed upload look done.
        WebPictureInfo answer;
        // A picture that is not on the service afterwards, for whatever reason, is the caller's to record.
        UploadPicture(item, answer);
        // The web id decides, not the result code of UploadPicture, which is dropped on purpose.
        if (!answer.webId.IsEmpty())
            answers.push_back(std::move(answer));
        else
            failed.push_back(item.picture.pictureId);
    }
    return kCallDone;
}

int CWebServiceClient::UploadPicture(const UploadSendItem& item, WebPictureInfo& answer)
{
    // Checked before the client is aimed and before the signed parameters are built, because both
    // the picture and the authentication string would go to this host.
    if (!IsHostUnderDomain(g_uploadServerHost, g_uploadServerDomain)) {
        XmlRpc::XmlRpcError("Error in CWebServiceClient::UploadPicture: the upload server %s is not under %s; "
                            "nothing is uploaded.",
            g_uploadServerHost.c_str(), g_uploadServerDomain.c_str());
        return kCallFailed;
    }
    // Must be set before the call for the transfer to be measured; UploadRate can then be read
    // from another thread while it runs.
    _measureRates = true;
    AimAt(g_uploadServerHost, g_uploadServerPort);
    const PictureUploadInfo& picture = item.picture;
    XmlRpcVariant params = SignedParams();
    XmlRpcValueSetUtf8(params.member("pic_albumid"), item.albumId);
    params.member("pic_classify") = picture.category;
    params.member("pic_sharemode") = picture.shareMode;
    // The same byte count goes out again as the payload's length below, so the two must stay
    // equal, and it must fit in an int.
    params.member("pic_stsize") = static_cast<std::int32_t>(picture.data.size());
    XmlRpcValueSetUtf8(params.member("pic_webid"), picture.webId);
    params.member("pic_gid") = picture.gid;
    XmlRpcValueSetUtf8(params.member("pic_title"), picture.webTitle);
    XmlRpcValueSetUtf8(params.member("pic_ext"), picture.extension);
    XmlRpcValueSetUtf8(params.member("pic_note"), picture.note);
    XmlRpcValueSetUtf8(params.member("pic_place"), picture.place);
    XmlRpcValueSetUtf8(params.member("pic_tags"), picture.tags);
    params.member("pic_imgtime") = picture.webChangeTime;
    params.member("pic_txttime") = picture.webTagTime;
    params.member("pic_time") = picture.pictureTime;
    // The picture's bytes travel beside the XML as a bare pointer into the item. The call is
    // synchronous, so the item only has to stay unchanged until it returns.
    return Call("picupload", params, FaultRoute::MainWindow,
        [&](XmlRpcVariant& result) {
            ReadUploadAnswer(result, answer);
            // Title and picture id come from the item, not from the service. They are set after
            // ReadUploadAnswer, so they replace whatever it may have put there and are skipped
            // when it throws.
            answer.title = picture.webTitle.Left(WebPictureInfo::kTitleLength);
            answer.pictureId = picture.pictureId;
        },
        {kRequestPictureUpload, picture.data.data(), static_cast<int>(picture.data.size())});
}

// Does not aim the client, unlike UploadPicture: the request goes wherever the client already
// points. The reader writes straight into the caller's picture.
int CWebServiceClient::DownloadPicture(const CString& webId, DownloadedPicture& picture)
{
    _measureRates = true;
    XmlRpcVariant params = SignedParams();
    XmlRpcValueSetUtf8(params.member("webid"), webId);
    return Call("picdownload", params, FaultRoute::MainWindow,
        [&](XmlRpcVariant& answer) { ReadDownloadedPicture(answer, webId, picture); });
}

int CWebServiceClient::GetScoreNumber(std::int32_t& points)
{
    // As with the capacity, a failed call leaves 0 here, so only the result tells "no points" from
    // "not known".
    points = 0;
    return Call("getscorenumber", SignedParams(), FaultRoute::LogOnly,
        [&points](XmlRpcVariant& answer) { points = answer.asInt(); });
}

int CWebServiceClient::GetGidScope(std::int32_t count, std::int32_t& from, std::int32_t& to)
{
    XmlRpcVariant params = SignedParams();
    params.member("num") = count;
    return Call("getgidscope", params, FaultRoute::LogOnly, [&](XmlRpcVariant& answer) {
        // Read into a local first: if the answer is malformed, neither end is written and the
        // caller never holds half a range.
        const GidScope scope = ReadGidScope(answer);
        from = scope.from;
        to = scope.to;
    });
}

int CWebServiceClient::GetFrameList(std::vector<FrameGroupRecord>& groups)
{
    XmlRpcVariant params;
    params.member("ver") = std::string(kFrameListVersion);
    return Call("getframelist", params, FaultRoute::LogOnly,
        [&groups](XmlRpcVariant& answer) { ReadFrameGroups(answer, groups); });
}

int CWebServiceClient::GetFramePhotos(double groupId, std::vector<FramePhotoRecord>& frames)
{
    XmlRpcVariant params;
    // The id goes out as a double, which is exact for whole numbers up to 2^53.
    params.member("frmid") = groupId;
    return Call("getframephotos", params, FaultRoute::LogOnly,
        [&frames](XmlRpcVariant& answer) { ReadFramePhotos(answer, frames); });
}

int CWebServiceClient::RunNotify(const UsageLogRecord& record)
{
    XmlRpcVariant params;
    XmlRpcValueSetUtf8(params.member("v"), g_updateChecker.GetRunningVersion());
    XmlRpcValueSetUtf8(params.member("i"), record.machineKey);
    SetArrayMember(params, "h", record.entries, [](XmlRpcVariant& element, const UsageTimeEntry& entry) {
        element.member("k") = entry.flag;
        element.member("t") = entry.value;
    });
    // No reader is given: any reply that is not a fault counts as done, and its content is
    // ignored.
    return Call("runnotify", params, FaultRoute::LogOnly, {});
}
