#pragma once
// Flicker-free painting: a memory DC with a bitmap of the target rectangle's size; drawing goes to it at
// coordinates relative to the rectangle, and the destructor copies it to the target at the rectangle.

#include "DC.h"

class COffscreenDC : public CDC {
public:
    COffscreenDC(CDC* target, const CRect& rect);
    ~COffscreenDC() override;

private:
    CDC* m_target;
    CRect m_rect;
    CPoint m_sourceOrigin;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
};
