/*
 * Draws a static's text in the link colour over its parent's background and opens a target on a
 * left click. The target is looked up at the first click that needs it and then kept in the link
 * object, whose Navigate reports the outcome as a shell-style number. The font is copied once, at
 * the first colour request.
 */
#include "StaticLink.h"

#include "DC.h"
#include "DesktopOpen.h"
#include "StringTable.h"

namespace {

// ShellExecute's answers: above 32 is success.
constexpr INT_PTR kShellOpened = 33;
constexpr INT_PTR kShellFailed = 2;
constexpr INT_PTR kShellLastError = 32;

// Every link shares the hand cursor, loaded once.
HCURSOR g_linkCursor = nullptr;
// Kept apart from the handle so that a failed load is not tried again.
bool g_linkCursorTried = false;

} // namespace

IMPLEMENT_DYNAMIC(CStaticLink, CStatic)

BEGIN_MESSAGE_MAP(CStaticLink, CStatic)
ON_WM_NCHITTEST()
ON_WM_CTLCOLOR_REFLECT()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CStaticLink::CStaticLink(LPCTSTR link, BOOL deleteOnDestroy) : m_deleteOnDestroy(deleteOnDestroy)
{
    if (link)
        m_link.m_target = link;
}

INT_PTR CStaticLink::CLinkTarget::Navigate()
{
    if (m_target.IsEmpty())
        return 0;
    // The yes-or-no answer becomes 33 or 2, either side of the limit of 32 that OnLButtonDown
    // tests.
    return OpenWithDesktop(m_target) ? kShellOpened : kShellFailed;
}

void CStaticLink::PostNcDestroy()
{
    if (m_deleteOnDestroy)
        delete this; // NOLINT(cppcoreguidelines-owning-memory): made with new by an owner that lets it go
}

LRESULT CStaticLink::OnNcHitTest(CPoint)
{
    // Mouse messages reach the link without SS_NOTIFY.
    return HTCLIENT;
}

HBRUSH CStaticLink::CtlColor(CDC* dc, UINT)
{
    // Styles above SS_RIGHT are not the plain left, centred or right text; null leaves them their
    // default drawing.
    if ((GetStyle() & 0xFF) > SS_RIGHT)
        return nullptr;
    if (!m_font.GetSafeHandle()) {
        if (CFont* own = CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))) {
            LOGFONT logFont{};
            own->GetLogFont(&logFont);
            m_font.CreateFontIndirect(&logFont);
        }
    }
    if (m_font.GetSafeHandle())
        dc->SelectObject(&m_font);
    dc->SetTextColor(m_textColor);
    dc->SetBkMode(TRANSPARENT);
    // The hollow brush and transparent mode let the parent's background show behind the text.
    return reinterpret_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

void CStaticLink::OnLButtonDown(UINT, CPoint)
{
    if (m_link.m_target.IsEmpty()) {
        m_link.m_target = LoadStringResource(GetDlgCtrlID());
        // A found text is stored, so later clicks skip the lookup; if all sources are empty, the
        // click does nothing.
        if (m_link.m_target.IsEmpty())
            GetWindowText(m_link.m_target);
        if (m_link.m_target.IsEmpty())
            return;
    }
    if (m_link.Navigate() <= kShellLastError) {
        MessageBeep(0);
        return;
    }
    m_textColor = kVisitedColor;
    Invalidate(TRUE);
}

BOOL CStaticLink::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!g_linkCursorTried) {
        g_linkCursor = LoadCursor(nullptr, IDC_HAND);
        g_linkCursorTried = true;
    }
    // FALSE lets the default handling choose a cursor.
    if (!g_linkCursor)
        return FALSE;
    SetCursor(g_linkCursor);
    return TRUE;
}
