#pragma once

#include "KeptBlock.h"

#include <opencv2/core/core_c.h>

// A matrix of rows x cols in a kept block, its elements left as they are.
class CKeptMatrix {
public:
    CKeptMatrix(KeptBlockKind kind, int rows, int cols, int type)
        : m_block(kind, static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * CV_ELEM_SIZE(type)),
          m_header(cvMat(rows, cols, type, m_block.Data()))
    {}

    CvMat* Get() { return &m_header; }
    const CvMat* Get() const { return &m_header; }

private:
    CKeptBlock m_block;
    CvMat m_header;
};
