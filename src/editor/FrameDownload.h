#pragma once
// Downloading one frame of the service into the frame folder: through the shared download code with size and
// time limits, the body checked to be a whole JPEG picture before it is written, and written whole through a
// temporary file, so that a broken, partial or foreign download never becomes a frame. The name the service
// gives a frame becomes its file name, confined to the frame folder. Any thread.

#include "CString.h"
#include "FrameRecords.h"
#include "UrlDownload.h"
#include "xImage.h"

#include <optional>

class CSocketInterrupt;
struct ProxySettingsCopy;

enum class FrameDownloadResult {
    Done,
    // No whole answer: unreachable, refused, too large, too slow, stopped.
    Failed,
    // The answer is not a JPEG picture.
    NotAPicture,
    // The folder or the file could not be written.
    NotWritten,
};

// The limits of a frame or preview download; tests shorten them. An address on this machine or its local networks
// is refused unless its host is the service's (the host of the service's calls).
UrlDownloadLimits FrameDownloadLimits();

// "<frame folder>/<name>.jpg", the name's path separators and control characters replaced by "_".
CString FrameFilePath(const CString& frameName);

FrameDownloadResult DownloadFrame(const FramePhotoRecord& frame, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits = FrameDownloadLimits());

// A frame's preview picture; none when it does not arrive whole or is no JPEG picture.
std::optional<CxImage> DownloadFramePreview(const FramePhotoRecord& frame, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits = FrameDownloadLimits());
