#pragma once

#include "KeptMatrix.h"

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
        : CKeptMatrix(
            kind, picture->rows + 1, picture->cols + 1, type, RowStep((picture->cols + 1) * CV_ELEM_SIZE(type)))
    {}

private:
    static int RowStep(int bytes)
    {
        constexpr int kLine = 64;
        const int lines = (bytes + kLine - 1) / kLine;
        return (lines | 1) * kLine;
    }
};
