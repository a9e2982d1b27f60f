#include "JpegHead.h"

#include "ByteStream.h"
#include "TiffView.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kMarkerStartOfScan = 0xDA;
constexpr BYTE kMarkerEndOfImage = 0xD9;
constexpr BYTE kMarkerApp1 = 0xE1;

bool IsFrameHeader(BYTE marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsStandalone(BYTE marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// An embedded thumbnail is a JPEG of its own; its head is read without looking into its own Exif block, so
// thumbnails nested in thumbnails cost nothing.
JpegHead ScanHead(std::span<const BYTE> data, bool findThumbnail)
{
    JpegHead head;
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return head;
    std::size_t at = 2;
    bool exifSeen = false;
    while (at + 1 < data.size()) {
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        const BYTE marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        at += 2;
        if (marker == kMarkerStartOfScan) {
            head.complete = true;
            head.scanDataAt
                = at + 2 <= data.size() ? std::min(data.size(), at + LoadU16BE(data.data() + at)) : data.size();
            break;
        }
        if (marker == kMarkerEndOfImage)
            break;
        if (IsStandalone(marker))
            continue;
        if (at + 2 > data.size())
            break;
        const std::size_t length = LoadU16BE(data.data() + at);
        if (length < 2 || length > data.size() - at)
            break;
        const std::span<const BYTE> segment = data.subspan(at + 2, length - 2);
        if (IsFrameHeader(marker) && head.width == 0 && segment.size() >= 5) {
            head.height = LoadU16BE(segment.data() + 1);
            head.width = LoadU16BE(segment.data() + 3);
        } else if (findThumbnail && marker == kMarkerApp1 && !exifSeen && segment.size() > 6
            && std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
            exifSeen = true;
            const CTiffView exif(segment.subspan(6));
            head.orientation = exif.GetOrientation();
            const std::span<const BYTE> thumbnail = exif.Thumbnail();
            if (ScanHead(thumbnail, false).width > 0)
                head.exifThumbnail = thumbnail;
        }
        at += length;
    }
    return head;
}

} // namespace

JpegHead ScanJpegHead(std::span<const BYTE> data)
{
    return ScanHead(data, true);
}

bool JpegReachesItsEnd(std::span<const BYTE> data)
{
    const JpegHead head = ScanHead(data, false);
    // Inside coded data a 0xFF byte is followed by a zero or a restart marker: the first end-of-image marker after
    // the scan data is the picture's own, whatever follows it.
    static constexpr BYTE kEndOfImage[] = {0xFF, kMarkerEndOfImage};
    const auto scans = data.subspan(head.scanDataAt);
    return head.complete
        && std::search(scans.begin(), scans.end(), std::begin(kEndOfImage), std::end(kEndOfImage)) != scans.end();
}
