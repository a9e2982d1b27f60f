/*
 * Paints a label from its own stored text, colour and alignment, and passes messages to its
 * tooltip. The setters only store values, so a change shows at the next paint. OnPaint fills the
 * whole client area itself, which is why background erasing is switched off.
 */
#include "TransparentStatic.h"

#include "OffscreenDC.h"
#include "UiFont.h"

IMPLEMENT_DYNAMIC(CTransparentStatic, CStatic)

BEGIN_MESSAGE_MAP(CTransparentStatic, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CTransparentStatic::SetText(const CString& text, int leftAlign)
{
    m_text = text;
    m_leftAlign = leftAlign;
}

void CTransparentStatic::GetText(CString& text) const
{
    text = m_text;
}

void CTransparentStatic::SetBkColor(COLORREF colour)
{
    m_bkColor = colour;
}

void CTransparentStatic::SetToolTipText(LPCTSTR text, BOOL activate)
{
    m_toolTip.SetText(text, activate);
}

BOOL CTransparentStatic::PreTranslateMessage(MSG* msg)
{
    // The tooltip sees each message before the base class can consume it.
    m_toolTip.Relay(msg);
    return CStatic::PreTranslateMessage(msg);
}

void CTransparentStatic::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    COffscreenDC dc(&paint, client);
    dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect(&client, m_bkColor);
    CFont* oldFont = dc.SelectObject(&g_uiFont);
    dc.DrawText(m_text, &client, m_leftAlign ? DT_LEFT : DT_RIGHT);
    dc.SelectObject(oldFont);
}

BOOL CTransparentStatic::OnEraseBkgnd(CDC*)
{
    // Non-zero tells Windows the background is done, which avoids a flash before OnPaint.
    return TRUE;
}
