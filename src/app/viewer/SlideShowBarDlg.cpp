/*
 * Turns clicks, keys, wheel steps and menu choices on the slideshow bar into commands, and the
 * commands into actions of the viewer. Leaving and stepping are posted to the viewer as key
 * messages, so they take the same path as keys typed there; playing and turning call the viewer
 * directly. Most handlers then give the focus back to the viewer. The interval lives in the dialog
 * object, not in its window, and reaches the timer only when OnPlay hands it over.
 */
#include "SlideShowBarDlg.h"

#include "MessageMap.h"
#include "OffscreenDC.h"
#include "RoundedCorners.h"
#include "SlideShowWnd.h"
#include "StringTable.h"
#include "VirtualKeys.h"
#include "WindowStyles.h"

#include <algorithm>

namespace {

constexpr COLORREF kBarBackground = RGB(173, 175, 181);
// Out of 255, so the bar is about 63 percent opaque.
constexpr BYTE kBarOpacity = 160;
constexpr int kBarCornerSize = 12;
constexpr UINT kIntervalLabelId = 1209;
constexpr UINT kIntervalTextId = 1168;
constexpr UINT kSecondsUnitText = 41253;
constexpr UINT kIntervalLabelText = 41254;
constexpr UINT kButtonCursor = 137;
constexpr int kButtonFrames = 3;
// A typed lower-case letter also chooses an upper-case mnemonic.
constexpr UINT kLetterCaseDistance = 32;

// The id is both the button's control id in the dialog template and the command it sends. Row i of
// the table describes m_buttons[i], so the rows and the array must keep the same length and order.
struct SlideShowBarButton {
    UINT id;
    UINT bitmap;
    UINT tooltip;
};

// In the order of the bar's button members.
constexpr std::array<SlideShowBarButton, 9> kSlideShowBarButtons{{
    {CSlideShowBarDlg::kTurnLeftCommand, 567, 41240},
    {CSlideShowBarDlg::kPlayCommand, 568, 41248},
    {CSlideShowBarDlg::kIntervalDownCommand, 569, 41252},
    {CSlideShowBarDlg::kIntervalUpCommand, 570, 41251},
    {CSlideShowBarDlg::kFlipCommand, 565, 41244},
    {CSlideShowBarDlg::kNextCommand, 522, 41250},
    {CSlideShowBarDlg::kPreviousCommand, 523, 41249},
    {CSlideShowBarDlg::kTurnRightCommand, 566, 41241},
    {CSlideShowBarDlg::kExitCommand, 564, 41247},
}};

} // namespace

BEGIN_MESSAGE_MAP(CSlideShowBarDlg, CDialog)
ON_COMMAND(kExitCommand, &CSlideShowBarDlg::OnExit)
ON_COMMAND(kPlayCommand, &CSlideShowBarDlg::OnPlay)
ON_COMMAND(kPreviousCommand, &CSlideShowBarDlg::OnPrevious)
ON_COMMAND(kNextCommand, &CSlideShowBarDlg::OnNext)
ON_COMMAND(kTurnLeftCommand, &CSlideShowBarDlg::OnTurnLeft)
ON_COMMAND(kFlipCommand, &CSlideShowBarDlg::OnFlip)
ON_COMMAND(kTurnRightCommand, &CSlideShowBarDlg::OnTurnRight)
ON_COMMAND(kIntervalDownCommand, &CSlideShowBarDlg::OnIntervalDown)
ON_COMMAND(kIntervalUpCommand, &CSlideShowBarDlg::OnIntervalUp)
ON_WM_ERASEBKGND()
ON_WM_NCHITTEST()
ON_WM_MENUCHAR()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CSlideShowBarDlg::CSlideShowBarDlg(CSlideShowWnd& viewer) : CDialog(kTemplateId, nullptr), m_viewer(viewer) {}

BOOL CSlideShowBarDlg::Create()
{
    return CDialog::Create(kTemplateId, &m_viewer);
}

// Binds the members to the template's controls; until this has run they have no window to act on.
void CSlideShowBarDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIntervalLabelId, m_intervalLabel);
    DDX_Control(dx, kIntervalTextId, m_intervalText);
    for (size_t i = 0; i < m_buttons.size(); ++i)
        DDX_Control(dx, static_cast<int>(kSlideShowBarButtons[i].id), m_buttons[i]);
}

BOOL CSlideShowBarDlg::OnInitDialog()
{
    // The base call comes first because, as in MFC, it runs DoDataExchange, and the steps below
    // need the controls bound.
    CDialog::OnInitDialog();
    // The layered style has to be set before the opacity, which the system refuses for a window
    // without it.
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(0, kBarOpacity, LWA_ALPHA);
    RoundClientCorners(*this, kBarCornerSize);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i].LoadStateBitmap(kSlideShowBarButtons[i].bitmap, kButtonFrames);
        const CString tooltip = LoadStringResource(kSlideShowBarButtons[i].tooltip);
        m_buttons[i].SetToolTipText(tooltip, TRUE);
        m_buttons[i].SetCursorId(kButtonCursor);
    }
    m_intervalLabel.SetText(LoadStringResource(kIntervalLabelText), 1);
    m_intervalLabel.SetBkColor(kBarBackground);
    m_intervalText.SetBkColor(kBarBackground);
    // The interval outlives the window, so a bar made for a later show opens with the value last
    // chosen.
    ShowInterval();
    return TRUE;
}

void CSlideShowBarDlg::ShowInterval()
{
    CString text;
    // The temporary string lives until the end of this full expression, so the pointer taken from
    // it is valid throughout Format.
    text.Format(u"%d %s", m_intervalSeconds, static_cast<LPCTSTR>(LoadStringResource(kSecondsUnitText)));
    m_intervalText.SetText(text, 1);
    m_intervalText.Invalidate();
}

BOOL CSlideShowBarDlg::PreTranslateMessage(MSG* msg)
{
    // These keys are caught before the dialog's own handling, which would use the arrows to move
    // between the buttons. They are sent as the button commands, and TRUE keeps the message from
    // going further.
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_ESCAPE:
            SendMessage(WM_COMMAND, kExitCommand);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
            SendMessage(WM_COMMAND, kPreviousCommand);
            return TRUE;
        case VK_RIGHT:
        case VK_DOWN:
            SendMessage(WM_COMMAND, kNextCommand);
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL CSlideShowBarDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    COffscreenDC offscreen(dc, client);
    // The fill starts at the origin and takes only the client's size.
    offscreen.FillSolidRect(CRect(CPoint(), client.Size()), kBarBackground);
    return TRUE;
}

LRESULT CSlideShowBarDlg::OnNcHitTest(CPoint)
{
    // The bar is dragged by any point outside its buttons.
    return HTCAPTION;
}

LRESULT CSlideShowBarDlg::OnMenuChar(UINT character, UINT, CMenu*)
{
    // A stored 'P' (80) is chosen by a typed 'P' or by 'p' (112 = 80 + 32).
    const auto found = std::find_if(m_mnemonics.begin(), m_mnemonics.end(), [character](const auto& mnemonic) {
        return mnemonic.first == character || mnemonic.first + kLetterCaseDistance == character;
    });
    if (found == m_mnemonics.end())
        return 0;
    // The answer below only closes the menu and chooses no item, so the command has to be posted
    // separately. Zero, returned when nothing matches, leaves the menu open.
    PostMessage(WM_COMMAND, found->second, 0);
    return MAKELONG(0, MNC_CLOSE);
}

BOOL CSlideShowBarDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Rolling toward the user gives a negative delta, such as -120, and steps forward, the same
    // direction as in the viewer's own wheel handler.
    SendMessage(WM_COMMAND, delta <= 0 ? kNextCommand : kPreviousCommand);
    return CDialog::OnMouseWheel(flags, delta, point);
}

void CSlideShowBarDlg::PostKeyToViewer(UINT key)
{
    // The messages are posted, not sent, so the viewer handles them after the current handler has
    // returned. This matters for Escape, where the viewer destroys this bar's window. Posting
    // keeps their order: press, character, release.
    m_viewer.PostMessage(WM_KEYDOWN, key, 0);
    // Escape types a character too, which is what closes the viewer.
    if (key == VK_ESCAPE)
        m_viewer.PostMessage(WM_CHAR, VK_ESCAPE, 0);
    m_viewer.PostMessage(WM_KEYUP, key, 0);
}

void CSlideShowBarDlg::FocusViewer()
{
    m_viewer.SetFocus();
}

void CSlideShowBarDlg::TurnViewer(int degrees)
{
    // The result is ignored: when there is nothing to turn, only the focus moves.
    m_viewer.RotateView(degrees);
    FocusViewer();
}

void CSlideShowBarDlg::OnExit()
{
    PostKeyToViewer(VK_ESCAPE);
}

void CSlideShowBarDlg::OnPlay()
{
    // StartPlay also hides this bar, so the focus must go to the viewer for the next keys to be
    // heard.
    m_viewer.StartPlay(m_intervalSeconds);
    FocusViewer();
}

void CSlideShowBarDlg::OnPrevious()
{
    PostKeyToViewer(VK_LEFT);
    FocusViewer();
}

void CSlideShowBarDlg::OnNext()
{
    PostKeyToViewer(VK_RIGHT);
    FocusViewer();
}

void CSlideShowBarDlg::OnTurnLeft()
{
    TurnViewer(-90);
}

void CSlideShowBarDlg::OnFlip()
{
    TurnViewer(180);
}

void CSlideShowBarDlg::OnTurnRight()
{
    TurnViewer(90);
}

void CSlideShowBarDlg::OnIntervalDown()
{
    // The focus goes back before the limit is tested, so it returns even when the interval can't
    // change.
    FocusViewer();
    // From 2 the interval still drops to 1; at 1 the test 1 < 2 holds and it stays. A change does
    // not touch a running timer; it counts from the next OnPlay.
    if (m_intervalSeconds < kShortestInterval + 1)
        return;
    --m_intervalSeconds;
    ShowInterval();
}

void CSlideShowBarDlg::OnIntervalUp()
{
    FocusViewer();
    // The upper limit can itself be reached: 19 becomes 20, and 20 stays.
    if (m_intervalSeconds >= kLongestInterval)
        return;
    ++m_intervalSeconds;
    ShowInterval();
}
