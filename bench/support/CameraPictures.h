#pragma once
// Pictures with the detail of a photograph, so that their compressed data is as dense as a camera's, and JPEG
// files of them as cameras write them.

#include "xImage.h"

#include <vector>

// Broad gradients, fine texture and sensor noise.
CxImage CameraLikePicture(int width, int height);
std::vector<BYTE> EncodedJpeg(const CxImage& picture);
// The JPEG file with an Exif block in front that carries the given JPEG as its thumbnail.
std::vector<BYTE> WithExifThumbnail(const std::vector<BYTE>& jpeg, const std::vector<BYTE>& thumbnail);
// The picture as a camera's JPEG file with a 160 × 120 Exif thumbnail.
std::vector<BYTE> CameraJpegWithThumbnail(const CxImage& picture);
