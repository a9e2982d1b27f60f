/*
 * Keeps a bitmap selected in a memory DC for the object's lifetime; the target must outlive the
 * object, because the destructor copies to it before undoing the selection.
 */
#include "OffscreenDC.h"

COffscreenDC::COffscreenDC(CDC* target, const CRect& rect) : m_target(target), m_rect(rect)
{
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, rect.Width(), rect.Height());
    m_oldBitmap = SelectObject(&m_bitmap);
}

COffscreenDC::~COffscreenDC()
{
    m_target->BitBlt(
        m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_sourceOrigin.x, m_sourceOrigin.y, SRCCOPY);
    SelectObject(m_oldBitmap);
    m_bitmap.DeleteObject();
    DeleteDC();
}
