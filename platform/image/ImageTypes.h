#pragma once
// The image library's type numbers and the numbers its operations take for their methods.

#include "WinTypes.h"

#include <string_view>

constexpr DWORD kImageTypeNone = 0;
constexpr DWORD kImageTypeBmp = 1;
constexpr DWORD kImageTypeGif = 2;
constexpr DWORD kImageTypeJpg = 3;
constexpr DWORD kImageTypePng = 4;
constexpr DWORD kImageTypeIco = 5;
constexpr DWORD kImageTypeTif = 6;
constexpr DWORD kImageTypeTga = 7;
constexpr DWORD kImageTypePcx = 8;
constexpr DWORD kImageTypeWbmp = 9;
constexpr DWORD kImageTypeWmf = 10;
constexpr DWORD kImageTypeJp2 = 11;
constexpr DWORD kImageTypeJpc = 12;
constexpr DWORD kImageTypePgx = 13;
constexpr DWORD kImageTypePnm = 14;
constexpr DWORD kImageTypeRas = 15;

// The type a file extension names ("jpeg" and "jpg" name JPEG …), kImageTypeNone for any other. The comparison is
// exact: callers lower-case the extension first.
DWORD ImageTypeFromExtension(std::u16string_view extension);

// IppResize methods.
constexpr int kResampleLinear = 2;
// Area averaging: every target pixel is the mean of the source area it covers. Shrinking only; a side that
// grows is interpolated linearly.
constexpr int kResampleSuperSampling = 8;

// Rotate2 interpolations and overflow method.
constexpr int kInterpolationNearest = 1;
constexpr int kInterpolationBilinear = 2;
// The corners that the turned picture leaves uncovered get the replacement colour (white when none is given)
// and, in a picture with an alpha channel, full transparency.
constexpr int kOverflowBackground = 2;
