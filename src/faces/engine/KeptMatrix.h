#pragma once

#include "KeptBlock.h"

#include <opencv2/core/core_c.h>

// A matrix of rows x cols in a kept block, its elements left as they are.
class CKeptMatrix {
public:
    CKeptMatrix(KeptBlockKind kind, int rows, int cols, int type)
        : CKeptMatrix(kind, rows, cols, type, cols * CV_ELEM_SIZE(type))
    {}

    // With `step` bytes from one row to the next, at least a row's own.
    CKeptMatrix(KeptBlockKind kind, int rows, int cols, int type, int step)
        : m_block(kind, static_cast<std::size_t>(rows) * static_cast<std::size_t>(step))
    {
        cvInitMatHeader(&m_header, rows, cols, type, m_block.Data(), step);
    }

    CvMat* Get() { return &m_header; }
    const CvMat* Get() const { return &m_header; }

private:
    CKeptBlock m_block;
    CvMat m_header{};
};
