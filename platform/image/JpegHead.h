#pragma once
// The head of a JPEG file, the marker segments before its first scan: the picture's size from the frame
// header, and the thumbnail that an Exif block may carry.

#include "WinTypes.h"

#include <span>

struct JpegHead {
    int width = 0;
    int height = 0;
    // The embedded JPEG thumbnail (IFD1 of the Exif block), empty when there is none.
    std::span<const BYTE> exifThumbnail;
    // The start of the first scan lies inside the bytes looked at, so nothing of the head is missing.
    bool complete = false;
};

JpegHead ScanJpegHead(std::span<const BYTE> data);

// The JPEG thumbnail of an Exif TIFF block (the APP1 segment after its "Exif\0\0"), checked to lie inside it.
std::span<const BYTE> FindExifThumbnail(std::span<const BYTE> tiff);
