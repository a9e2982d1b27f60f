/*
 * Supplies the mouse state, tooltip and geometry that derived bars build their dragging on. A left
 * press captures the mouse and sets the pressed flag, and the release undoes both, so moves in
 * between reach the bar even outside its rectangle. Painting, erasing and cursor choice are
 * silenced here and left to the derived bar.
 */
#include "SplitterStatic.h"

namespace {

constexpr UINT kProgramCursorId = 137;
constexpr UINT_PTR kToolId = 2;
constexpr int kToolHalfHeight = 20;

} // namespace

BEGIN_MESSAGE_MAP(CSplitterStatic, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSplitterStatic::~CSplitterStatic()
{
    if (m_programCursor)
        DestroyCursor(m_programCursor);
}

BOOL CSplitterStatic::Create(CWnd* parent, COLORREF barColour, BOOL fixed)
{
    m_barColour = barColour;
    m_fixed = fixed;
    return CStatic::Create(u"", WS_CHILD | WS_VISIBLE, CRect(), parent, 0xFFFF);
}

void CSplitterStatic::SetLocked(BOOL fixed)
{
    m_fixed = fixed;
}

void CSplitterStatic::EnsureToolTip()
{
    // The tooltip needs the bar's window, so it is made on first use, switched off until
    // SetToolTipText activates it.
    if (m_toolTip.GetSafeHwnd())
        return;
    m_toolTip.Create(this, 0);
    m_toolTip.Activate(FALSE);
}

void CSplitterStatic::SetToolTipText(const CString& text, BOOL activate)
{
    if (text.IsEmpty())
        return;
    EnsureToolTip();
    CRect client;
    GetClientRect(&client);
    // A bar 100 pixels high gets the band 30 to 70. It is measured now, so a later resize needs
    // another call.
    const int mid = client.Height() / 2;
    const CRect band(client.left, mid - kToolHalfHeight, client.right, mid + kToolHalfHeight);
    // The old tool goes first, so that one tool with the new band remains.
    if (m_toolTip.GetToolCount() > 0)
        m_toolTip.DelTool(this, kToolId);
    m_toolTip.AddTool(this, text, &band, kToolId);
    m_toolTip.UpdateTipText(text, this, kToolId);
    m_toolTip.Activate(activate);
}

BOOL CSplitterStatic::PreTranslateMessage(MSG* msg)
{
    EnsureToolTip();
    // The tooltip sees the bar's mouse messages only through this relay.
    m_toolTip.RelayEvent(msg);
    return CStatic::PreTranslateMessage(msg);
}

HCURSOR CSplitterStatic::ProgramCursor()
{
    if (!m_programCursor)
        m_programCursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kProgramCursorId));
    return m_programCursor;
}

CRect CSplitterStatic::RectInParent() const
{
    CRect rect;
    GetWindowRect(&rect);
    GetParent()->ScreenToClient(&rect);
    return rect;
}

CRect CSplitterStatic::ParentClientRect() const
{
    CRect rect;
    GetParent()->GetClientRect(&rect);
    return rect;
}

void CSplitterStatic::MoveAndRelayout(int x, int y)
{
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Sent, not posted: the parent has handled the message before this returns.
    GetParent()->SendMessage(WM_SIZE, 0, 0);
}

void CSplitterStatic::OnPaint()
{
    // Validating without drawing stops Windows from sending WM_PAINT again and again.
    ValidateRect(nullptr);
}

BOOL CSplitterStatic::OnEraseBkgnd(CDC*)
{
    return FALSE;
}

BOOL CSplitterStatic::OnSetCursor(CWnd*, UINT, UINT)
{
    // TRUE ends the cursor handling, so a cursor set during the hit test stays.
    return TRUE;
}

void CSplitterStatic::OnLButtonDown(UINT flags, CPoint point)
{
    SetCapture();
    m_pressed = TRUE;
    CStatic::OnLButtonDown(flags, point);
}

void CSplitterStatic::OnLButtonUp(UINT flags, CPoint point)
{
    ReleaseCapture();
    m_pressed = FALSE;
    CStatic::OnLButtonUp(flags, point);
}
