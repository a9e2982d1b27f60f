/*
 * Drives the small corner window that stands for a running disk scan. Show and Hide record the
 * wanted visibility in m_shown, move the window to match and then share one reset of the animation
 * and the status text; OnPaint reads the same flag to turn away a window that ought to be hidden.
 * Caption, fill and border are all drawn while the background is erased. The two buttons act
 * straight on g_pictureScanner, and both Show and Hide need the window to have been created.
 */
#include "PictureScanProgressDlg.h"

#include "CaptionDlg.h"
#include "OffscreenDC.h"
#include "PictureScanner.h"
#include "ScanFolderSettingsDlg.h"
#include "StringTable.h"

CPictureScanProgressDlg g_pictureScanProgressDlg;
int g_wholeDiskScanOn = 0;

namespace {

constexpr int kAnimationId = 1114;
constexpr int kStatusTextId = 1115;
constexpr int kStopButtonId = 1382;
constexpr int kSettingsButtonId = 1335;
constexpr UINT kStopStrip = 663;
constexpr UINT kSettingsStrip = 664;
constexpr UINT kScanAnimation = 644;
constexpr UINT kScanTitle = 41269;
constexpr COLORREF kScanWindowBack = RGB(249, 249, 249);
constexpr COLORREF kScanWindowBorder = RGB(20, 24, 33);
// How far the rounded region reaches below the window, so that only its top corners show.
constexpr int kCornerOverhang = 12;
// The animation's frames, and its distance from the caption and the window's edge.
constexpr int kAnimationSide = 48;
constexpr int kAnimationGap = 6;
const CaptionStripLook kScanCaptionStrip{665, 666, 667, 13, 600, CPoint(10, 8)};

} // namespace

BEGIN_MESSAGE_MAP(CPictureScanProgressDlg, CCornerProgressDlg)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_BN_CLICKED(kStopButtonId, &CPictureScanProgressDlg::OnStop)
ON_BN_CLICKED(kSettingsButtonId, &CPictureScanProgressDlg::OnSettings)
END_MESSAGE_MAP()

CPictureScanProgressDlg::CPictureScanProgressDlg()
    : CCornerProgressDlg(kScanWindowBack, kCornerOverhang),
      m_runSettingsDialog([] {
          // Each run gets a fresh dialog object, so choices left pending by a cancelled run are
          // not carried into the next one.
          CScanFolderSettingsDlg dialog;
          return dialog.DoModal();
      })
{}

void CPictureScanProgressDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kStopButtonId, m_stopButton);
    DDX_Control(dx, kSettingsButtonId, m_settingsButton);
    DDX_Control(dx, kStatusTextId, m_statusText);
    DDX_Control(dx, kAnimationId, m_animation);
}

BOOL CPictureScanProgressDlg::OnInitDialog()
{
    CCornerProgressDlg::OnInitDialog();
    m_settingsButton.LoadStateBitmap(kSettingsStrip, 3);
    m_stopButton.LoadStateBitmap(kStopStrip, 3);
    m_statusText.SetBkColor(kScanWindowBack);
    // Without its animation the window still works.
    if (m_animation.LoadGif(kScanAnimation)) {
        PlaceAnimationBelowCaption();
        m_animation.StartTimer();
    }
    return TRUE;
}

void CPictureScanProgressDlg::PlaceAnimationBelowCaption()
{
    // The template's place would cover the caption's title with the animation's square.
    CBitmap captionEnd;
    captionEnd.LoadBitmap(kScanCaptionStrip.leftBitmap);
    CRect place;
    m_animation.GetWindowRect(&place);
    // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its parent's
    // client coordinates.
    ScreenToClient(&place);
    const int top = captionEnd.GetBitmapDimension().cy + kAnimationGap;
    m_animation.MoveWindow(place.left + kAnimationGap, top, kAnimationSide, kAnimationSide);
}

BOOL CPictureScanProgressDlg::Show()
{
    // Set before the window appears: a paint arriving while the flag is still false would make
    // OnPaint hide the window again.
    m_shown = true;
    ShowWindow(SW_SHOWNOACTIVATE);
    OnShownOrHidden();
    return TRUE;
}

BOOL CPictureScanProgressDlg::Hide()
{
    m_shown = false;
    ShowWindow(SW_HIDE);
    OnShownOrHidden();
    return TRUE;
}

void CPictureScanProgressDlg::OnShownOrHidden()
{
    // Hide comes through here as well, so the animation is kept playing while the window is
    // hidden; one already playing is not started over.
    if (!m_animation.IsPlaying())
        m_animation.StartTimer();
    m_statusText.SetText(CString(), 1);
    m_statusText.Invalidate();
}

void CPictureScanProgressDlg::OnPaint()
{
    // A window meant to be hidden that is asked to paint hides again.
    if (!m_shown) {
        // Constructing the paint DC validates the update region; without it Windows would go on
        // sending WM_PAINT for the same area.
        CPaintDC dc(this);
        HideInsteadOfPainting();
        return;
    }
    CDialog::OnPaint();
}

BOOL CPictureScanProgressDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    COffscreenDC offscreen(dc, client);
    offscreen.FillSolidRect(&client, kScanWindowBack);
    PaintCaptionStrip(offscreen, client.Width(), kScanCaptionStrip, LoadStringResource(kScanTitle));
    CPen border(PS_SOLID, 1, kScanWindowBorder);
    CPen* oldPen = offscreen.SelectObject(&border);
    offscreen.MoveTo(0, 0);
    // LineTo leaves out its end point, which the next segment then draws. For a client area of 200
    // by 100 the corners are (0,0), (198,0), (198,99) and (0,99).
    offscreen.LineTo(client.right - 2, 0);
    offscreen.LineTo(client.right - 2, client.bottom - 1);
    offscreen.LineTo(0, client.bottom - 1);
    offscreen.LineTo(0, 0);
    // The pen must leave the DC before its destructor runs, because GDI does not delete an object
    // that is still selected.
    offscreen.SelectObject(oldPen);
    return TRUE;
}

void CPictureScanProgressDlg::OnDestroy()
{
    CCornerProgressDlg::OnDestroy();
    m_animation.Stop();
}

void CPictureScanProgressDlg::OnStop()
{
    // Hidden, but still meant to be shown: the next scan's show request brings it back.
    ShowWindow(SW_HIDE);
    if (g_wholeDiskScanOn == 1)
        g_wholeDiskScanOn = 0;
    g_pictureScanner.Stop();
}

void CPictureScanProgressDlg::OnSettings()
{
    g_pictureScanner.Pause();
    if (m_runSettingsDialog() == IDCANCEL)
        g_pictureScanner.Resume();
}
