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

void CTransparentStatic::EnsureToolTip()
{
    if (m_toolTip.GetSafeHwnd())
        return;
    m_toolTip.Create(this, 0);
    m_toolTip.Activate(FALSE);
    m_toolTip.SetMaxTipWidth(400);
}

void CTransparentStatic::SetToolTipText(LPCTSTR text, BOOL activate)
{
    if (!text)
        return;
    EnsureToolTip();
    if (m_toolTip.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        m_toolTip.AddTool(this, text, &client, 1);
    }
    m_toolTip.UpdateTipText(text, this, 1);
    m_toolTip.Activate(activate);
}

BOOL CTransparentStatic::PreTranslateMessage(MSG* msg)
{
    EnsureToolTip();
    m_toolTip.RelayEvent(msg);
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
    return TRUE;
}
