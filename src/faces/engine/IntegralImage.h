#pragma once

#include "KeptMatrix.h"

#include <algorithm>
#include <cstddef>

// Bytes from one row to the next for rows of `bytes` bytes: whole cache lines, an odd number of them. The rows of
// a window then fall in every set of the data cache instead of crowding a few sets and evicting each other there.
inline int CacheSpreadRowStep(int bytes)
{
    constexpr int kLine = 64;
    const int lines = (bytes + kLine - 1) / kLine;
    return (lines | 1) * kLine;
}

// An integral image for a picture: a row and a column larger, its rows spread over the cache.
class CIntegralImage : public CKeptMatrix {
public:
    CIntegralImage(KeptBlockKind kind, const CvMat* picture, int type)
        : CKeptMatrix(kind, picture->rows + 1, picture->cols + 1, type,
            CacheSpreadRowStep((picture->cols + 1) * CV_ELEM_SIZE(type)))
    {}
};

// The corners of a rectangle as offsets from an integral image's element at its top-left pixel: the rectangle's
// sum is p0 - p1 - p2 + p3.
struct CornerOffsets {
    int p0, p1, p2, p3;
};

inline CornerOffsets CornerOffsetsOf(const CvRect& r, int step)
{
    return {r.y * step + r.x, r.y * step + r.x + r.width, (r.y + r.height) * step + r.x,
        (r.y + r.height) * step + r.x + r.width};
}

// Integrates term(pixel) over an 8-bit picture into `integral`, a row and a column larger, of unsigned `Element`s
// that wrap: every rectangle whose sum fits in an Element gets it exactly.
template <typename Element, typename Term>
void IntegrateWrapping(const CvMat* picture, CvMat* integral, Term term)
{
    auto* const first = reinterpret_cast<Element*>(integral->data.ptr);
    const std::ptrdiff_t step = integral->step / static_cast<int>(sizeof(Element));
    std::fill_n(first, picture->cols + 1, Element{0});
    for (int y = 0; y < picture->rows; ++y) {
        const unsigned char* pixels = picture->data.ptr + static_cast<std::ptrdiff_t>(y) * picture->step;
        const Element* above = first + y * step;
        Element* row = first + (y + 1) * step;
        Element rowSum = 0;
        row[0] = 0;
        for (int x = 0; x < picture->cols; ++x) {
            rowSum = static_cast<Element>(rowSum + term(pixels[x]));
            row[x + 1] = static_cast<Element>(above[x + 1] + rowSum);
        }
    }
}
