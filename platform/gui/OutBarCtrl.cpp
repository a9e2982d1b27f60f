/*
 * Lays out, paints and switches a stack of folder headers with one visible page. Header positions
 * are not stored: they are worked out from the client area, the font and the selected folder
 * whenever painting, hit testing or layout needs them. A change of folders, selection, size or
 * font therefore ends in Layout, which moves the page to match. The mouse handlers keep two more
 * indexes, the header under the mouse and the one pressed, with -1 for none.
 */
#include "OutBarCtrl.h"

#include "DC.h"
#include "MessageMap.h"

#include <algorithm>

namespace {

// Room above and below a header's line of text.
constexpr int kFolderTextPadding = 12;

} // namespace

IMPLEMENT_DYNAMIC(CXTOutBarCtrl, CWnd)

BEGIN_MESSAGE_MAP(CXTOutBarCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_SETFONT, &CXTOutBarCtrl::OnSetFont)
END_MESSAGE_MAP()

BOOL CXTOutBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, DWORD /*flags*/)
{
    // The bar always lives inside a parent, so WS_CHILD is added whatever the caller passes.
    return CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id);
}

int CXTOutBarCtrl::AddFolderBar(LPCTSTR name, CWnd* child, DWORD_PTR /*data*/)
{
    m_folders.push_back(Folder{name, child});
    // Only the first folder selects itself; later ones leave the selection alone.
    if (m_selectedFolder < 0)
        m_selectedFolder = 0;
    Layout();
    Invalidate();
    return GetFolderCount() - 1;
}

void CXTOutBarCtrl::SetSelFolder(int index)
{
    // Selecting the current folder again is also a no-op, which saves a layout and a repaint.
    if (index < 0 || index >= GetFolderCount() || index == m_selectedFolder)
        return;
    m_selectedFolder = index;
    Layout();
    Invalidate();
}

void CXTOutBarCtrl::SetBackColor(COLORREF colour)
{
    m_backColor = colour;
    Invalidate();
}

COLORREF CXTOutBarCtrl::GetFolderBackColor() const
{
    return GetSysColor(COLOR_3DFACE);
}

int CXTOutBarCtrl::HitTestEx(const CPoint& point, int& index) const
{
    // PtInRect leaves out the right and bottom edges, so a point on the border of two stacked
    // headers belongs to the lower one.
    for (int i = 0; i < GetFolderCount(); ++i) {
        CRect header;
        if (GetFolderRect(i, header) && header.PtInRect(point)) {
            index = i;
            return htFolder;
        }
    }
    index = -1;
    return htNothing;
}

BOOL CXTOutBarCtrl::GetFolderRect(int index, CRect& rect) const
{
    if (index < 0 || index >= GetFolderCount())
        return FALSE;
    CRect client;
    GetClientRect(&client);
    // With a client height of 400, four folders of height 30 and folder 1 selected, the tops are
    // 0, 30, 340 and 370.
    const int height = GetFolderHeight();
    // Headers after the selected one are stacked from the bottom up.
    const int top
        = index <= m_selectedFolder ? client.top + index * height : client.bottom - (GetFolderCount() - index) * height;
    rect.SetRect(client.left, top, client.right, top + height);
    return TRUE;
}

std::vector<TestControlItem> CXTOutBarCtrl::GetTestControlItems(bool selectedOnly) const
{
    std::vector<TestControlItem> items;
    for (int index = 0; index < GetFolderCount(); ++index) {
        const bool selected = index == m_selectedFolder;
        if (selectedOnly && !selected)
            continue;
        CRect header;
        GetFolderRect(index, header);
        items.push_back({m_folders[index].name, header, selected});
    }
    return items;
}

int CXTOutBarCtrl::GetFolderHeight() const
{
    // The device context wants a non-const window, though measuring changes nothing in the bar.
    CClientDC dc(const_cast<CXTOutBarCtrl*>(this));
    CFont* font = GetFont();
    // The metrics must come from the font the headers are drawn with; a text height of 16 then
    // gives headers of 28.
    if (font)
        dc.SelectObject(font);
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    return metrics.tmHeight + kFolderTextPadding;
}

void CXTOutBarCtrl::Layout()
{
    // Folders may be added before the window exists; there is nothing to place until then.
    if (!GetSafeHwnd() || m_folders.empty())
        return;
    CRect client;
    GetClientRect(&client);
    const int height = GetFolderHeight();
    // The page fills the gap between the two stacks of headers: in the example of GetFolderRect it
    // runs from 60 to 340.
    const int pageTop = client.top + (m_selectedFolder + 1) * height;
    const int pageBottom = client.bottom - (GetFolderCount() - 1 - m_selectedFolder) * height;
    for (int i = 0; i < GetFolderCount(); ++i) {
        CWnd* child = m_folders[i].child;
        // A folder may have no window; its page then shows just the bar's background.
        if (!child || !child->GetSafeHwnd())
            continue;
        if (i == m_selectedFolder) {
            // In a bar too low for its headers the gap turns negative, so the height is held at 0.
            child->SetWindowPos(nullptr, client.left, pageTop, client.Width(), std::max(0, pageBottom - pageTop),
                SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        } else {
            child->ShowWindow(SW_HIDE);
        }
    }
}

void CXTOutBarCtrl::SetHotFolder(int index)
{
    // Called for every mouse move, so it repaints only when the header under the mouse changes.
    if (index == m_hotFolder)
        return;
    m_hotFolder = index;
    Invalidate();
}

void CXTOutBarCtrl::PaintFolderHeader(CDC* dc, int index, CRect rect, XTMouseState state)
{
    dc->FillSolidRect(&rect, state == xtMouseHover ? GetSysColor(COLOR_3DHILIGHT) : GetFolderBackColor());
    dc->Draw3dRect(&rect, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
    // The font, text colour and background mode are put back afterwards, so they do not carry over
    // to the next header drawn in the same context.
    const int saved = dc->SaveDC();
    if (CFont* font = GetFont())
        dc->SelectObject(font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->DrawText(m_folders[index].name, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc->RestoreDC(saved);
}

void CXTOutBarCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The background goes first, since the headers are painted over it.
    dc.FillSolidRect(&client, m_backColor);
    for (int i = 0; i < GetFolderCount(); ++i) {
        CRect header;
        GetFolderRect(i, header);
        PaintFolderHeader(&dc, i, header, i == m_hotFolder ? xtMouseHover : xtMouseNormal);
    }
}

BOOL CXTOutBarCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE; // OnPaint covers the whole client area
}

void CXTOutBarCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Layout();
}

void CXTOutBarCtrl::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
    int index = -1;
    HitTestEx(point, index);
    // A request for WM_MOUSELEAVE is used up once the message arrives. That message resets the hot
    // folder to -1, so entering a header again renews the request, while moving from header to
    // header does not.
    if (index >= 0 && m_hotFolder < 0) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
        TrackMouseEvent(&track);
    }
    SetHotFolder(index);
}

void CXTOutBarCtrl::OnMouseLeave()
{
    SetHotFolder(-1);
}

void CXTOutBarCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    int index = -1;
    HitTestEx(point, index);
    // A press beside the headers stores -1, which no header hit on release can equal.
    m_pressedFolder = index;
}

void CXTOutBarCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    int index = -1;
    // Pressing on one header and releasing on another selects nothing, so a press can be taken
    // back by moving away.
    if (HitTestEx(point, index) == htFolder && index == m_pressedFolder)
        SetSelFolder(index);
    m_pressedFolder = -1;
}

LRESULT CXTOutBarCtrl::OnSetFont(WPARAM, LPARAM)
{
    // The default handling must run first: it stores the new font, from which Layout then takes
    // the header height.
    const LRESULT result = Default();
    Layout();
    return result;
}
