/*
 * Runs the about box, where two timers and the mouse drive a water ripple over the banner.
 * OnInitDialog captures the banner into two bitmaps of one size: one stays the source picture, the
 * other is overwritten with each rendered frame. Frame ticks render and draw, while drop ticks and
 * pointer moves only disturb the water. While either bitmap is empty, frame ticks draw nothing.
 */
#include "AboutDlg.h"

#include "StringTable.h"

#include <cstdlib>

namespace {

constexpr UINT kAboutTemplate = 100;
constexpr int kTextId = 1356;
constexpr int kLinkId = 1255;
constexpr UINT kBannerBitmap = 5;
constexpr UINT kOkBitmap = 608;
constexpr UINT kCaptionText = 41387;
constexpr UINT kAboutText = 41388;
constexpr UINT kSiteAddress = 41359;
constexpr UINT kOkTooltip = 41293;
constexpr UINT kFrameMilliseconds = 30;
constexpr UINT kDropMilliseconds = 1000;
constexpr int kRandomDropRadius = 6;
constexpr int kRandomDropHeight = 50;
constexpr int kPointerDropRadius = 3;
constexpr int kPointerDropHeight = 30;

} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CCaptionDlg)
ON_WM_CTLCOLOR()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CCaptionDlg(kAboutTemplate, nullptr) {}

void CAboutDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kLinkId, m_link);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Text(dx, kTextId, m_aboutText);
}

BOOL CAboutDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kCaptionText));
    // Must be set before UpdateData(FALSE), which carries it into the text control.
    m_aboutText = LoadStringResource(kAboutText);
    m_backBrush.CreateSolidBrush(kCaptionDlgBackground);
    m_link.SetLink(LoadStringResource(kSiteAddress));
    m_okButton.LoadStateBitmap(kOkBitmap, 3);
    m_okButton.SetToolTipText(LoadStringResource(kOkTooltip), TRUE);
    UpdateData(FALSE);
    SetTimer(kFrameTimer, kFrameMilliseconds, nullptr);
    SetTimer(kDropTimer, kDropMilliseconds, nullptr);

    // The ripple and both bitmaps share one size, because Render later gets bare pixel pointers
    // and no dimensions.
    m_ripple.Create(kPictureWidth, kPictureHeight);
    CPictureHolder banner;
    if (banner.CreateFromBitmap(kBannerBitmap)) {
        m_pictureDib.CaptureWindow(&banner, kPictureWidth, kPictureHeight);
        m_rippleDib.CaptureWindow(&banner, kPictureWidth, kPictureHeight);
    }
    DropAtRandom();
    return FALSE;
}

void CAboutDlg::OnCaptionClose()
{
    // Both timers stop before the close message goes out, since SendMessage returns only once it
    // is handled.
    KillTimer(kFrameTimer);
    KillTimer(kDropTimer);
    SendMessage(WM_CLOSE);
}

HBRUSH CAboutDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    // The base lets the link choose its colour first.
    const HBRUSH brush = CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    const int id = window ? window->GetDlgCtrlID() : 0;
    if (id == kLinkId || id == kTextId) {
        dc->SetBkMode(TRANSPARENT);
        // The brush is a member because the returned handle is used for painting after this call
        // has ended.
        return m_backBrush;
    }
    return brush;
}

void CAboutDlg::OnTimer(UINT_PTR id)
{
    if (id == kFrameTimer && !m_pictureDib.IsEmpty() && !m_rippleDib.IsEmpty()) {
        m_ripple.Render(static_cast<const DWORD*>(m_pictureDib.GetBits()), static_cast<DWORD*>(m_rippleDib.GetBits()));
        CClientDC dc(this);
        m_rippleDib.Draw(&dc, kPictureLeft, kPictureTop);
    } else if (id == kDropTimer) {
        DropAtRandom();
    }
    CCaptionDlg::OnTimer(id);
}

void CAboutDlg::OnMouseMove(UINT flags, CPoint point)
{
    const CRect picture(
        kPictureLeft, kPictureTop, kPictureLeft + m_pictureDib.GetWidth(), kPictureTop + m_pictureDib.GetHeight());
    if (picture.PtInRect(point)) {
        // The user's drops take over from the random ones for good.
        KillTimer(kDropTimer);
        // The row is counted from the bottom: the point (60, 100) gives column 60 - 50 = 10 and
        // row 40 + 75 - 100 = 15.
        m_ripple.Drop(point.x - kPictureLeft, kPictureTop + kPictureHeight - point.y, kPointerDropRadius,
            kPointerDropHeight, m_ripple.GetCurrentBuffer());
    }
    CCaptionDlg::OnMouseMove(flags, point);
}

void CAboutDlg::DropAtRandom()
{
    // NOLINTNEXTLINE(cert-msc30-c,cert-msc50-cpp): scattered drops, no need of a good generator
    m_ripple.Drop(std::rand() % kPictureWidth, std::rand() % kPictureHeight, kRandomDropRadius, kRandomDropHeight,
        m_ripple.GetCurrentBuffer());
}
