#pragma once
// The head of a JPEG file, the marker segments before its first scan: the picture's size from the frame
// header, and the orientation and thumbnail that an Exif block may carry.

#include "Orientation.h"
#include "WinTypes.h"

#include <cstddef>
#include <span>

struct JpegHead {
    int width = 0;
    int height = 0;
    // How the stored pixels are to be shown (the Exif Orientation tag); the thumbnail is stored as they are.
    Orientation orientation;
    // The embedded JPEG thumbnail (IFD1 of the Exif block), empty when there is none.
    std::span<const BYTE> exifThumbnail;
    // The start of the first scan lies inside the bytes looked at, so nothing of the head is missing.
    bool complete = false;
    // Where the first scan's coded data begins (the end of the bytes when its header is cut), when complete.
    std::size_t scanDataAt = 0;
};

JpegHead ScanJpegHead(std::span<const BYTE> data);
// Whether the whole file is there: its scans run on to the end-of-image marker. One cut short (a copy or a
// download that stopped) still decodes, with its missing part filled in.
bool JpegReachesItsEnd(std::span<const BYTE> data);
