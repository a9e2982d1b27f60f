/*
 * Paints the page in the erase handler and colours its controls to match. The derived page hands
 * over its template, the drawn pieces of its top edge and the pairs of controls to separate; the
 * erase handler reads them at each repaint, so the rules follow the controls' current places.
 */
#include "PropertiesPage.h"

#include "CaptionDlg.h"
#include "DC.h"

BEGIN_MESSAGE_MAP(CPropertiesPage, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CPropertiesPage::CPropertiesPage(
    UINT templateId, std::vector<TopEdge> topEdges, std::vector<std::pair<UINT, UINT>> rules)
    : m_templateId(templateId),
      m_topEdges(std::move(topEdges)),
      m_rules(std::move(rules))
{
    // The brush is a member because OnCtlColor hands it to the system, which paints with it after
    // the handler has returned.
    m_backBrush.CreateSolidBrush(kCaptionDlgBackground);
}

BOOL CPropertiesPage::Create(CWnd* parent)
{
    return CDialog::Create(m_templateId, parent);
}

BOOL CPropertiesPage::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kCaptionDlgBackground);
    CPen border(PS_SOLID, 1, kBorderColour);
    CPen* oldPen = dc->SelectObject(&border);
    dc->MoveTo(client.left, client.top);
    dc->LineTo(client.left, client.bottom - 1);
    dc->LineTo(client.right - 1, client.bottom - 1);
    // LineTo leaves out its end point, so the line runs to top - 1 to include the pixel at the
    // top.
    dc->LineTo(client.right - 1, client.top - 1);
    for (const TopEdge& edge : m_topEdges) {
        dc->MoveTo(edge.from, client.top);
        dc->LineTo(edge.to == kRightEnd ? client.right : edge.to, client.top);
    }
    // The pen must leave the device context before it is destroyed at the end of the method.
    dc->SelectObject(oldPen);
    for (const auto& [above, below] : m_rules) {
        CWnd* upper = GetDlgItem(static_cast<int>(above));
        CWnd* lower = GetDlgItem(static_cast<int>(below));
        if (!upper || !lower)
            continue;
        CRect upperRect;
        CRect lowerRect;
        upper->GetWindowRect(&upperRect);
        lower->GetWindowRect(&lowerRect);
        ScreenToClient(&upperRect);
        ScreenToClient(&lowerRect);
        DrawDialogRule(dc, client.left + 8, client.right - 8, (upperRect.bottom + lowerRect.top) / 2);
    }
    // TRUE tells the system that the background is done, so it does not erase again.
    return TRUE;
}

HBRUSH CPropertiesPage::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    dc->SetBkMode(TRANSPARENT);
    // Read-only edits would grey their text; the page's values all read alike.
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(kCaptionDlgBackground);
    return m_backBrush;
}
