// Feeds arbitrary bytes to the readers of the service's replies as they arrive: the trace's outline of a reply,
// the header scan, then the body as a methodResponse, its value and, for a fault, the fault's members; then every
// service method's reader of its answer, as if that value had been its answer. The same bytes go to the head scan
// of a URL download (status line, Content-Length and Content-Type) and, as text, to the version comparison of the
// update check.

#include "ProgramVersion.h"
#include "Unicode.h"
#include "UrlDownload.h"
#include "WebServiceAnswers.h"
#include "XmlRpcClient.h"
#include "XmlRpcException.h"
#include "XmlRpcLog.h"
#include "XmlRpcResponse.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace {

class CSilentErrors : public XmlRpc::XmlRpcErrorSink {
public:
    void write(const char*) override {}
};

using XmlRpc::XmlRpcVariant;

// Each reader gets its own copy: readers insert the members they look for.
void ReadAsEveryAnswer(const XmlRpcVariant& answer)
{
    std::vector<WebAlbumInfo> albums;
    std::vector<WebPictureInfo> pictures;
    std::vector<FriendInfo> friends;
    std::vector<FrameGroupRecord> frameGroups;
    std::vector<FramePhotoRecord> framePhotos;
    std::vector<FaceVectorIdRecord> ids;
    std::vector<PersonIdRecord> persons;
    std::vector<RecognitionResult> results;
    WebPictureInfo uploaded;
    DownloadedPicture downloaded;
    std::int32_t total = 0;
    const std::function<void(XmlRpcVariant&)> readers[] = {
        [&](XmlRpcVariant& value) { ReadAlbumList(value, albums); },
        [&](XmlRpcVariant& value) { ReadWebPicturePage(value, pictures, total); },
        [&](XmlRpcVariant& value) { ReadFriendList(value, friends); },
        [&](XmlRpcVariant& value) { ReadFrameGroups(value, frameGroups); },
        [&](XmlRpcVariant& value) { ReadFramePhotos(value, framePhotos); },
        [&](XmlRpcVariant& value) { ReadFriendAlbums(value, albums); },
        [&](XmlRpcVariant& value) { ReadFriendAlbumPage(value, pictures, total); },
        [&](XmlRpcVariant& value) { ReadFriendAlbumTitles(value, pictures); },
        [&](XmlRpcVariant& value) { ReadFaceVectorIds(value, ids); },
        [&](XmlRpcVariant& value) { ReadPersonIds(value, persons); },
        [&](XmlRpcVariant& value) { ReadRecognition(value, results); },
        [&](XmlRpcVariant& value) { ReadAuthString(value); },
        [&](XmlRpcVariant& value) { ReadStarSearchSession(value); },
        [&](XmlRpcVariant& value) { ReadUploadServer(value); },
        [&](XmlRpcVariant& value) { ReadGidScope(value); },
        [&](XmlRpcVariant& value) { ReadUploadAnswer(value, uploaded); },
        [&](XmlRpcVariant& value) { ReadDownloadedPicture(value, u"W1", downloaded); },
        [&](XmlRpcVariant& value) { AnswerText(value, WebAlbumInfo::kIdLength); },
    };
    for (const auto& read : readers) {
        XmlRpcVariant copy(answer);
        try {
            read(copy);
        } catch (const XmlRpc::XmlRpcException&) {}
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CSilentErrors silent;
    static XmlRpc::XmlRpcErrorSink* const previous = XmlRpc::XmlRpcSetErrorSink(&silent);
    static_cast<void>(previous);

    using namespace XmlRpc;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const std::string_view header = reply.substr(0, std::min(reply.size(), XmlRpcClient::kMaxReplyHeaderBytes));
    const XmlRpcReplyHeader scan = XmlRpcScanReplyHeader(header);
    const std::string_view body = scan.complete ? reply.substr(scan.bodyOffset) : reply;
    // The download trusts the scan's offset and type to lie within what it scanned.
    const HttpReplyHead head = ScanHttpReplyHead(header);
    if (head.bodyOffset > header.size() || head.contentType.size() > header.size()
        || (head.status != 0 && (head.status < 100 || head.status > 999)))
        __builtin_trap();
    // The trace's outline of a reply stays about a line long, whatever the reply.
    if (XmlRpcOutline(reply).size() > kXmlRpcLogLineLength + 64)
        __builtin_trap();
    const std::size_t half = reply.size() / 2;
    CompareVersionStrings(Utf8ToCString(reply.substr(0, half)), Utf8ToCString(reply.substr(half)));

    XmlRpcVariant result;
    bool fault = false;
    if (!XmlRpcParseReplyBody(body, result, fault))
        return 0;
    const std::string written = result.writeXml();
    XmlRpcVariant again;
    std::size_t offset = 0;
    again.readXml(written, offset);
    if (fault) {
        try {
            XmlRpcThrowFault(result);
        } catch (const XmlRpcException&) {}
    }
    ReadAsEveryAnswer(result);
    return 0;
}
