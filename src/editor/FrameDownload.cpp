#include "FrameDownload.h"

#include "FileSystem.h"
#include "ProxySettings.h"
#include "SocketWait.h"
#include "Unicode.h"
#include "ViewPhotoFrame.h"
#include "WebServiceEndpoints.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr std::size_t kMaxFrameBytes = std::size_t{16} << 20;
constexpr int kFrameSilenceMilliseconds = 20000;
constexpr int kFrameTotalMilliseconds = 120000;

// The picture the body holds when it is a JPEG picture that decodes whole.
std::optional<CxImage> DecodeJpeg(const std::string& body)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(body.data());
    CxImage picture;
    // The decoder reads any format by its signature: the frame folder holds JPEG files only.
    if (body.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return std::nullopt;
    if (!picture.Decode(bytes, static_cast<DWORD>(body.size()), kImageTypeJpg) || !picture.IsValid()
        || picture.GetType() != kImageTypeJpg)
        return std::nullopt;
    return picture;
}

} // namespace

UrlDownloadLimits FrameDownloadLimits()
{
    UrlDownloadLimits limits;
    limits.maxBytes = kMaxFrameBytes;
    limits.silenceMilliseconds = kFrameSilenceMilliseconds;
    limits.totalMilliseconds = kFrameTotalMilliseconds;
    // The service's reply names the addresses: they may lead anywhere but into the user's own machine and network,
    // unless to the service itself.
    limits.refuseLocalNetworks = true;
    limits.trustedLocalHost = g_rpcEndpoint.host;
    return limits;
}

CString FrameFilePath(const CString& frameName)
{
    CString name = frameName;
    for (int index = 0; index < name.GetLength(); ++index) {
        const char16_t c = name[index];
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F)
            name.SetAt(index, u'_');
    }
    return CViewPhotoFrame::FrameFolder() + u"/" + name + u".jpg";
}

FrameDownloadResult DownloadFrame(const FramePhotoRecord& frame, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits)
{
    const std::optional<std::string> body = DownloadUrlBody(WideToUtf8(frame.pictureUrl), proxy, stop, limits);
    if (!body)
        return FrameDownloadResult::Failed;
    if (!DecodeJpeg(*body))
        return FrameDownloadResult::NotAPicture;
    std::error_code error;
    std::filesystem::create_directories(ToFsPath(CViewPhotoFrame::FrameFolder()), error);
    return WriteWholeFileAtomically(FrameFilePath(frame.name), *body) ? FrameDownloadResult::Done
                                                                      : FrameDownloadResult::NotWritten;
}

std::optional<CxImage> DownloadFramePreview(const FramePhotoRecord& frame, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits)
{
    const std::optional<std::string> body = DownloadUrlBody(WideToUtf8(frame.previewUrl), proxy, stop, limits);
    return body ? DecodeJpeg(*body) : std::nullopt;
}
