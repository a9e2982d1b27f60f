/*
 * Runs the full-screen show as a small state machine over a list of pictures. Keys, the wheel and
 * the play timer move m_position through ShowPrevious and StepForward; both end in ShowAt, which
 * takes the picture from the prefetch, hands it to m_entity and asks for the neighbours. StartPlay
 * and StopPlay switch between playing, with bar and pointer hidden, and paused, with both shown.
 * The bar's window may be missing, so code that touches it first tests its handle. Open must
 * succeed before the other show methods are used, and OnDestroy undoes what a show set up so that
 * the object can be opened again.
 */
#include "SlideShowWnd.h"

#include "DC.h"
#include "FileSystem.h"
#include "Gdi.h"
#include "MessageMap.h"
#include "OffscreenDC.h"
#include "VirtualKeys.h"
#include "WinApp.h"
#include "WindowStyles.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr UINT_PTR kPlayTimer = 0;
constexpr UINT kMillisecondsPerSecond = 1000;
constexpr UINT kPlayingMarkBitmap = 74;
constexpr int kPlayingMarkRightGap = 50;
constexpr int kPlayingMarkBottomGap = 24;
constexpr UINT kContextMenu = 451;
// The pointer must move this far from where play started before it can bring the bar back.
constexpr int kPointerStillDistance = 20;

// SetTimer with an id already in use replaces that timer, so starting again while playing changes
// the interval and does not add a second tick.
class CWindowPlayTimer : public ISlideShowTimer {
public:
    void Start(CWnd& viewer, UINT milliseconds) override { viewer.SetTimer(kPlayTimer, milliseconds); }
    void Stop(CWnd& viewer) override { viewer.KillTimer(kPlayTimer); }
};

} // namespace

BEGIN_MESSAGE_MAP(CSlideShowWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSlideShowWnd::CSlideShowWnd() : m_playTimer(std::make_unique<CWindowPlayTimer>()) {}

CSlideShowWnd::~CSlideShowWnd()
{
    // The window must go here, while the members still exist: OnDestroy uses the bar, the timer
    // and the prefetch.
    if (GetSafeHwnd())
        DestroyWindow();
}

void CSlideShowWnd::SetPlayTimer(std::unique_ptr<ISlideShowTimer> timer)
{
    // The former timer is dropped without being stopped, so change it only while no show is
    // playing. The new one must not be null, as StartPlay and StopPlay call it unchecked.
    m_playTimer = std::move(timer);
}

BOOL CSlideShowWnd::Open(std::vector<SlideShowPicture> pictures, int start)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const LPCTSTR windowClass = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), nullptr);
    if (!CreateEx(WS_EX_TOPMOST, windowClass, u"mirelto", WS_POPUP, CRect(0, 0, width, height), nullptr, 0))
        return FALSE;
    m_pictures = std::move(pictures);
    const int count = static_cast<int>(m_pictures.size());
    // With five pictures a start of 9 becomes 4. The inner max keeps the upper bound at 0 for an
    // empty list, since clamp needs bounds in order.
    m_position = std::clamp(start, 0, std::max(count - 1, 0));
    m_startPosition = m_position;
    if (count == 0 || m_pictures[static_cast<size_t>(m_position)].path.IsEmpty()) {
        // The window already exists at this point, so a refused show has to take it down again.
        DestroyWindow();
        return FALSE;
    }
    // Set before ShowAt, which makes the first request to the prefetch. The inset is taken off on
    // both sides.
    m_prefetch.SetArea(SIZE{width - 2 * CMltImageEntity::kAreaInset, height - 2 * CMltImageEntity::kAreaInset});
    ShowAt(m_position);
    // A start picture that cannot be read opens the show without its bar.
    if (m_entity.IsValid() && m_bar.Create()) {
        CRect bar;
        m_bar.GetClientRect(&bar);
        // The bar is centred and sits one bar height above the bottom edge: on a screen 1080 high,
        // a bar of 60 starts at 960 and ends at 1020.
        m_bar.SetWindowPos(&CWnd::wndNoTopMost, (width - bar.Width()) / 2, height - 2 * bar.Height(), 0, 0,
            SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    // Comes after the bar is made, since StartPlay hides the bar and the pointer only if there is
    // a bar. The first play uses the fixed opening interval, not the one kept in the bar.
    StartPlay(kOpeningInterval);
    // The object is reused, so the mark may still be set from an earlier show.
    m_wrapped = FALSE;
    return TRUE;
}

BOOL CSlideShowWnd::ShowAt(int position)
{
    m_position = position;
    const SlideShowPicture& picture = m_pictures[static_cast<size_t>(position)];
    // The position has already moved by now, while the old picture stays on the screen. The FALSE
    // stops play when the step came from the timer.
    if (picture.path.IsEmpty())
        return FALSE;
    const CViewerPrefetch::Picture read = m_prefetch.Get(picture.path);
    if (read->IsValid()) {
        m_entity.SetImage(read.get());
        m_entity.m_path = picture.path;
        m_entity.m_pictureId = picture.pictureId;
    } else {
        // An unreadable file still counts as a step: the screen goes black, the result is TRUE and
        // play goes on.
        m_entity.Clear();
    }
    PrefetchAround(position);
    Invalidate(TRUE);
    return TRUE;
}

void CSlideShowWnd::PrefetchAround(int position)
{
    const int count = static_cast<int>(m_pictures.size());
    const auto pathAt = [this](int index) { return m_pictures[static_cast<size_t>(index)].path; };
    // The forward step after the last picture starts again at the first.
    std::vector<CString> wanted{pathAt(position), pathAt(position + 1 < count ? position + 1 : 0)};
    // There is no step back from the first picture, so nothing is read for it. With five pictures,
    // position 4 asks for 4, 0 and 3, and position 0 for 0 and 1.
    if (position > 0)
        wanted.push_back(pathAt(position - 1));
    m_prefetch.Want(wanted);
}

std::vector<TestControlItem> CSlideShowWnd::GetTestControlItems(bool selectedOnly) const
{
    std::vector<TestControlItem> items;
    for (const SlideShowPicture& picture : m_pictures) {
        // Compared by path and not by m_position, which is -1 after a finished pass while the last
        // picture is still shown. A file listed twice is marked in both places.
        const bool shown = m_entity.IsValid() && picture.path == m_entity.m_path;
        if (selectedOnly && !shown)
            continue;
        items.push_back({PathFileName(picture.path), shown ? CRect(m_entity.m_drawRect) : CRect(), shown});
    }
    return items;
}

BOOL CSlideShowWnd::ShowPrevious()
{
    // A show that ran through to its end keeps its last picture on the screen while its position waits before
    // the first: back goes from the picture the user sees.
    if (m_position < 0 && m_wrapped) {
        // With five pictures the position goes from -1 to 4, and the step below then shows picture
        // 3.
        m_position = static_cast<int>(m_pictures.size()) - 1;
        m_wrapped = FALSE;
    }
    if (m_position <= 0)
        return FALSE;
    return ShowAt(m_position - 1);
}

BOOL CSlideShowWnd::ShowNext()
{
    return StepForward();
}

BOOL CSlideShowWnd::StepForward()
{
    // With five pictures and a start at 2, the steps show 3 and 4, wrap to 0, then 1 and 2; the
    // next call finds the wrapped show back at its start and returns FALSE.
    const int count = static_cast<int>(m_pictures.size());
    if (m_position >= count - 1) {
        // One before the first picture, so that the common step at the end lands on 0.
        m_position = -1;
        m_wrapped = TRUE;
        // A show that began at the first picture has shown them all by now: it ends here, with the
        // last one left on the screen.
        if (m_startPosition <= 0)
            return FALSE;
    } else if (m_wrapped && m_position >= m_startPosition) {
        m_wrapped = FALSE;
        return FALSE;
    }
    return ShowAt(m_position + 1);
}

BOOL CSlideShowWnd::RotateView(int degrees)
{
    if (!m_entity.Rotate(degrees))
        return FALSE;
    // Only a turn that took place needs a repaint.
    Invalidate(TRUE);
    return TRUE;
}

BOOL CSlideShowWnd::IsBarShown()
{
    return m_bar.GetSafeHwnd() && m_bar.IsWindowVisible();
}

BOOL CSlideShowWnd::StartPlay(int seconds)
{
    m_playTimer->Start(*this, static_cast<UINT>(seconds) * kMillisecondsPerSecond);
    m_playing = TRUE;
    if (m_bar.GetSafeHwnd()) {
        // Remembered so that OnMouseMove can tell a real movement from the small or repeated moves
        // that follow the bar's hiding.
        GetCursorPos(&m_playCursor);
        m_bar.ShowWindow(SW_HIDE);
        // ShowCursor keeps a count, so hiding twice would need showing twice. The flag holds it to
        // one hide for each show, even if StartPlay is called again while playing.
        if (!m_cursorHidden) {
            ShowCursor(FALSE);
            m_cursorHidden = TRUE;
        }
        Invalidate(TRUE);
    }
    return TRUE;
}

BOOL CSlideShowWnd::StopPlay()
{
    m_playTimer->Stop(*this);
    m_playing = FALSE;
    if (m_bar.GetSafeHwnd()) {
        m_bar.ShowWindow(SW_SHOW);
        if (m_cursorHidden) {
            ShowCursor(TRUE);
            m_cursorHidden = FALSE;
        }
        // Showing the bar can activate it, so the focus is taken back for the viewer's keys to
        // keep working.
        SetFocus();
        Invalidate(TRUE);
    }
    return TRUE;
}

BOOL CSlideShowWnd::OnEraseBkgnd(CDC*)
{
    // The paint covers every pixel.
    return TRUE;
}

void CSlideShowWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    COffscreenDC offscreen(&dc, client);
    const CRect area(CPoint(), client.Size());
    // The black comes first because the picture may leave margins, and after a failed read there
    // is no picture at all.
    offscreen.FillSolidRect(&area, RGB(0, 0, 0));
    m_entity.DrawFitted(offscreen.GetSafeHdc(), &area, TRUE);
    // The mark stands in for the hidden bar. A show without a bar window gets no mark, even while
    // it plays.
    if (m_bar.GetSafeHwnd() && !m_bar.IsWindowVisible())
        PaintPlayingMark(offscreen, area);
}

void CSlideShowWnd::PaintPlayingMark(CDC& dc, const CRect& client)
{
    CBitmap mark;
    if (!mark.LoadBitmap(kPlayingMarkBitmap))
        return;
    const CSize size = mark.GetBitmapDimension();
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* const old = source.SelectObject(&mark);
    // Black is the transparent colour, so the picture shows through the mark's black pixels. The
    // gaps are measured from the client's right and bottom edges to the mark's own.
    dc.TransparentBlt(client.right - kPlayingMarkRightGap - size.cx, client.bottom - kPlayingMarkBottomGap - size.cy,
        size.cx, size.cy, &source, 0, 0, size.cx, size.cy, RGB(0, 0, 0));
    // GDI can't delete a bitmap that is still selected, so the old one goes back before mark is
    // destroyed.
    source.SelectObject(old);
}

void CSlideShowWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        ShowPrevious();
        break;
    case VK_RIGHT:
    case VK_DOWN:
        ShowNext();
        break;
    default:
        // Keys other than the arrows pause the show, Escape's press included; its character
        // message then closes the window. The arrows step without stopping the timer.
        StopPlay();
        break;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

void CSlideShowWnd::OnChar(UINT character, UINT repeat, UINT flags)
{
    if (character == VK_ESCAPE) {
        if (m_bar.GetSafeHwnd())
            m_bar.DestroyWindow();
        DestroyWindow();
        // The window is gone by now, so the base handler is not called.
        return;
    }
    CWnd::OnChar(character, repeat, flags);
}

void CSlideShowWnd::OnTimer(UINT_PTR id)
{
    // A refused step ends play in the paused state, with the bar and pointer back and the last
    // picture still shown.
    if (!StepForward())
        StopPlay();
    CWnd::OnTimer(id);
}

BOOL CSlideShowWnd::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (delta <= 0)
        ShowNext();
    else
        ShowPrevious();
    return CWnd::OnMouseWheel(flags, delta, point);
}

void CSlideShowWnd::OnMouseMove(UINT flags, CPoint point)
{
    // Both axes must be under the limit to be ignored: from (500, 500), a move to (519, 519) is
    // dropped and one to (520, 500) goes on. The stored point is in screen coordinates and can be
    // compared directly because the borderless window starts at the screen's origin.
    if (std::abs(point.x - m_playCursor.x) < kPointerStillDistance
        && std::abs(point.y - m_playCursor.y) < kPointerStillDistance)
        return;
    if (m_bar.GetSafeHwnd() && !m_bar.IsWindowVisible()) {
        CRect bar;
        // A hidden window keeps its rectangle, so moving the pointer over the bar's place brings
        // it back. The rectangle is in screen coordinates, hence the conversion of the point.
        m_bar.GetWindowRect(&bar);
        CPoint screen = point;
        ClientToScreen(&screen);
        if (bar.PtInRect(screen))
            StopPlay();
    }
    CWnd::OnMouseMove(flags, point);
}

void CSlideShowWnd::OnRButtonUp(UINT flags, CPoint point)
{
    // Pausing first brings the pointer back, which the user needs for the menu.
    if (m_bar.GetSafeHwnd() && !m_bar.IsWindowVisible())
        StopPlay();
    CMenuEx menu;
    menu.LoadOwnerDrawMenu(kContextMenu);
    CMenuEx::MnemonicList mnemonics;
    menu.GetMnemonics(mnemonics);
    // Handed over before the menu opens, because the bar's OnMenuChar looks them up while
    // TrackPopupMenu is still running.
    m_bar.SetMenuMnemonics(std::move(mnemonics));
    if (CMenu* popup = menu.GetSubMenu(0); popup && m_bar.GetSafeHwnd()) {
        CPoint screen = point;
        ClientToScreen(&screen);
        // The bar owns the menu, so the chosen command goes to the bar's handlers. Without a bar
        // no menu opens.
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, &m_bar);
    }
    CWnd::OnRButtonUp(flags, point);
}

void CSlideShowWnd::OnDestroy()
{
    // With the bar gone, the StopPlay below only stops the timer and clears the playing flag; it
    // does not try to show the bar or focus a window being destroyed. That is also why the pointer
    // is given back separately.
    if (m_bar.GetSafeHwnd())
        m_bar.DestroyWindow();
    CWnd::OnDestroy();
    StopPlay();
    // A show closed while playing gives the pointer back.
    if (m_cursorHidden) {
        ShowCursor(TRUE);
        m_cursorHidden = FALSE;
    }
    // The pictures read ahead are let go; the worker waits for the next show.
    m_prefetch.Want({});
    m_entity.Clear();
    if (CWnd* mainWindow = AfxGetMainWnd(); mainWindow && mainWindow->GetSafeHwnd())
        mainWindow->SetFocus();
}
