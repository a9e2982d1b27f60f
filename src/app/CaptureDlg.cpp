/*
 * Runs a dialog around the live window of a capture driver. OnInitDialog connects the driver
 * first, because LayoutControls takes the size of the dialog from the driver's picture. The
 * snapshot button switches between the live and the frozen picture, with m_previewing telling
 * which one is shown. Both ways of closing handled here disconnect the driver before the dialog
 * ends.
 */
#include "CaptureDlg.h"

#include "CaptureDeviceDlg.h"
#include "DialogResults.h"
#include "FileDialog.h"
#include "FileSystem.h"
#include "ImageTypes.h"
#include "MessageDlg.h"
#include "PictureFileTransfer.h"
#include "RoundedCorners.h"
#include "StringTable.h"

namespace {

constexpr UINT kCaptureCaptionText = 41373;
constexpr UINT kNoCaptureDeviceText = 41374;
constexpr UINT kCaptureDeviceFailedText = 41375;
constexpr UINT kSnapshotNotSavedText = 30485;
constexpr UINT kCaptureFormatTip = 41369;
constexpr UINT kCaptureSourceTip = 41370;
constexpr UINT kCaptureSnapshotTip = 41371;
constexpr UINT kCaptureCancelTip = 41294;

constexpr UINT kCaptureFormatBitmap = 717;
constexpr UINT kCaptureSourceBitmap = 718;
constexpr UINT kCaptureSnapshotBitmap = 719;
constexpr UINT kCaptureCancelBitmap = 589;
constexpr int kCaptureButtonFrames = 3;

} // namespace

BEGIN_MESSAGE_MAP(CCaptureDlg, CCaptionDlg)
ON_WM_SIZE()
ON_WM_NCHITTEST()
ON_BN_CLICKED(kVideoFormatButtonId, &CCaptureDlg::OnVideoFormat)
ON_BN_CLICKED(kVideoSourceButtonId, &CCaptureDlg::OnVideoSource)
ON_BN_CLICKED(kSnapshotButtonId, &CCaptureDlg::OnSnapshot)
ON_BN_CLICKED(kCloseButtonId, &CCaptureDlg::OnCloseButton)
END_MESSAGE_MAP()

CCaptureDlg::CCaptureDlg(CWnd* parent) : CCaptionDlg(kTemplateId, parent) {}

void CCaptureDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kPreviewFrameId, m_previewFrame);
    DDX_Control(dx, kCloseButtonId, m_closeButton);
    DDX_Control(dx, kVideoFormatButtonId, m_videoFormatButton);
    DDX_Control(dx, kVideoSourceButtonId, m_videoSourceButton);
    DDX_Control(dx, kSnapshotButtonId, m_snapshotButton);
}

BOOL CCaptureDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kCaptureCaptionText));
    // ConnectCapture has already told the user and ended the dialog, so the buttons need no
    // set-up.
    if (!ConnectCapture())
        return TRUE;
    struct ButtonLook {
        CHoverButton& button;
        UINT bitmap;
        UINT tip;
    };
    const ButtonLook looks[] = {
        {m_videoFormatButton, kCaptureFormatBitmap, kCaptureFormatTip},
        {m_videoSourceButton, kCaptureSourceBitmap, kCaptureSourceTip},
        {m_snapshotButton, kCaptureSnapshotBitmap, kCaptureSnapshotTip},
        {m_closeButton, kCaptureCancelBitmap, kCaptureCancelTip},
    };
    for (const ButtonLook& look : looks) {
        look.button.LoadStateBitmap(look.bitmap, kCaptureButtonFrames);
        look.button.SetToolTipText(LoadStringResource(look.tip), TRUE);
    }
    LayoutControls();
    Invalidate(FALSE);
    return TRUE;
}

bool CCaptureDlg::ConnectCapture()
{
    // The rectangle only serves until LayoutControls places the window over the preview frame.
    // Whether the window came into being is checked before the driver is connected.
    m_captureWnd.Create(u"My Capture Window", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 102), this, kCaptureWindowId);
    const size_t driverCount = std::min(GetCaptureDriverDescriptions().size(), CCaptureDeviceDlg::kMostDrivers);
    if (driverCount == 0) {
        ShowMessageBox(LoadStringResource(kNoCaptureDeviceText), MB_OK, false);
        EndDialog(IDOK);
        return false;
    }
    // A single driver is taken without asking. With several, cancelling the choice leaves index 0,
    // so the first one is connected.
    int driver = 0;
    if (driverCount > 1) {
        CCaptureDeviceDlg choice;
        if (choice.DoModal() == IDOK)
            driver = choice.m_selectedDriver;
    }
    if (!m_captureWnd.GetSafeHwnd() || !m_captureWnd.DriverConnect(driver)) {
        ShowMessageBox(LoadStringResource(kCaptureDeviceFailedText), MB_OK, false);
        EndDialog(IDOK);
        return false;
    }
    m_captureWnd.SetPreview(TRUE);
    return true;
}

void CCaptureDlg::DisconnectCapture()
{
    // Closing can come when no capture window was ever created.
    if (!m_captureWnd.GetSafeHwnd())
        return;
    m_captureWnd.SetPreview(FALSE);
    m_captureWnd.DriverDisconnect();
}

void CCaptureDlg::LayoutControls()
{
    const CSize image = m_captureWnd.GetImageSize();
    // A size message can arrive before the controls exist or the driver has told its picture size;
    // the layout then waits for a later call.
    if (!m_captureWnd.GetSafeHwnd() || image.cx <= 0 || image.cy <= 0 || !m_videoFormatButton.GetSafeHwnd()
        || !m_videoSourceButton.GetSafeHwnd() || !m_snapshotButton.GetSafeHwnd())
        return;
    CBitmap strip;
    strip.LoadBitmap(kCaptureFormatBitmap);
    const CSize stripSize = strip.GetBitmapDimension();
    // The strip holds the button's states side by side, so 180 pixels of width make a button 60
    // wide. The other buttons take the size of this one.
    const int buttonWidth = stripSize.cx / kCaptureButtonFrames;
    const int buttonHeight = stripSize.cy;

    CPoint origin(0, 0);
    ClientToScreen(&origin);
    // The added margins match those of the picture rectangle below. If the client area fills the
    // window, an image of 640 by 480 with buttons 40 high gives a dialog of 670 by 643, and the
    // picture gets 670 - 30 = 640 by 643 - 80 - 83 = 480, unscaled. A nested call through OnSize
    // asks for the same size again.
    MoveWindow(origin.x, origin.y, image.cx + 30, image.cy + 2 * buttonHeight + 83, TRUE);

    RoundClientCorners(*this, 12, 60);
    CRect client;
    GetClientRect(&client);

    const int width = client.Width();
    const int height = client.Height();
    // Three buttons leave four equal gaps: at width 670 with buttons 60 wide the gap is (670 -
    // 180) / 4 = 122, and they start at 122, 304 and 486.
    const int gap = (width - 3 * buttonWidth) / 4;
    m_videoFormatButton.MoveWindow(gap, 40, buttonWidth, buttonHeight);
    m_videoSourceButton.MoveWindow(2 * gap + buttonWidth, 40, buttonWidth, buttonHeight);
    m_snapshotButton.MoveWindow(3 * gap + 2 * buttonWidth, 40, buttonWidth, buttonHeight);
    const CRect picture(CPoint(15, buttonHeight + 51), CSize(width - 30, height - 2 * buttonHeight - 83));
    m_previewFrame.MoveWindow(&picture);
    m_captureWnd.MoveWindow(&picture);
    m_closeButton.MoveWindow(width - 15 - buttonWidth, height - 16 - buttonHeight, buttonWidth, buttonHeight);

    CHoverButton& captionClose = GetCloseButton();
    if (captionClose.GetSafeHwnd()) {
        CRect closeRect;
        captionClose.GetWindowRect(&closeRect);
        // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives
        // screen ones. The button keeps its top and size and ends 12 pixels from the right edge.
        ScreenToClient(&closeRect);
        captionClose.MoveWindow(width - 12 - closeRect.Width(), closeRect.top, closeRect.Width(), closeRect.Height());
    }
    Invalidate(TRUE);
}

void CCaptureDlg::OnSize(UINT type, int cx, int cy)
{
    CCaptionDlg::OnSize(type, cx, cy);
    LayoutControls();
}

LRESULT CCaptureDlg::OnNcHitTest(CPoint)
{
    // Taken for a caption, every point of the dialog itself lets the system move the window; child
    // windows have their own hit test, so the buttons still get their clicks.
    return HTCAPTION;
}

void CCaptureDlg::OnVideoFormat()
{
    if (!m_captureWnd.GetSafeHwnd() || !m_captureWnd.DriverGetCaps().hasDlgVideoFormat)
        return;
    m_captureWnd.DlgVideoFormat();
    // The format dialog may change the picture's size, on which the whole layout depends.
    LayoutControls();
}

void CCaptureDlg::OnVideoSource()
{
    if (m_captureWnd.GetSafeHwnd() && m_captureWnd.DriverGetCaps().hasDlgVideoSource)
        m_captureWnd.DlgVideoSource();
}

void CCaptureDlg::OnSnapshot()
{
    // While the picture is frozen, a press only restarts it; saving takes another press.
    if (!m_previewing) {
        m_previewing = TRUE;
        if (m_captureWnd.GetSafeHwnd())
            m_captureWnd.SetPreview(TRUE);
        return;
    }
    CFileDialog dialog(
        FALSE, u"jpg", u"photo", OFN_OVERWRITEPROMPT, u"Picture Files(*.jpg)|*.jpg|Picture Files(*.bmp)|*.bmp||", this);
    if (dialog.DoModal() != IDOK)
        return;
    // Set only once a file is chosen, so a cancelled file dialog leaves the live picture running.
    m_previewing = FALSE;
    m_snapshotPath = dialog.GetPathName();
    // The extension of the file's name: a dot in a folder's name is none.
    CString extension = PathExtension(m_snapshotPath);
    // In capitals, "jpg", "Jpg" and "JPG" all choose the JPEG type.
    extension.MakeUpper();
    if (!m_captureWnd.GetSafeHwnd())
        return;
    // The frame is grabbed after the file dialog has closed, so it shows that moment and not the
    // press of the button. Preview is turned off next, before the save; a failed grab skips the
    // save and goes on to the message.
    const BOOL grabbed = m_captureWnd.GrabFrameNoStop();
    m_captureWnd.SetPreview(FALSE);
    if (grabbed && SaveSnapshot(extension == u"JPG" ? kImageTypeJpg : kImageTypeBmp))
        return;
    // The save writes a temporary file renamed into place, so a failed one left the chosen path as it was. No
    // frame is held for a snapshot that does not exist: the live picture runs on for the next try.
    CString message;
    message.Format(LoadStringResource(kSnapshotNotSavedText), m_snapshotPath.GetString());
    ShowMessageBox(message, MB_OK, false);
    m_previewing = TRUE;
    m_captureWnd.SetPreview(TRUE);
}

bool CCaptureDlg::SaveSnapshot(DWORD imageType) const
{
    // A file the name held, which the dialog asked the user to replace, goes to the trash only as the snapshot
    // takes its place.
    return WriteFileReplacing(m_snapshotPath, [this, imageType](const CString& temporary) {
        // The writer reports in error numbers, 0 for success, so a failed save becomes EIO.
        return m_captureWnd.SaveFrame(temporary, imageType) ? 0 : EIO;
    }) == 0;
}

void CCaptureDlg::OnCloseButton()
{
    // The driver must be let go while the capture window still exists.
    DisconnectCapture();
    EndDialog(IDOK);
}

void CCaptureDlg::OnCaptionClose()
{
    DisconnectCapture();
    CCaptionDlg::OnCaptionClose();
}
