#include "FaceSearchProgressDlg.h"

#include "CaptionDlg.h"
#include "FaceList.h"
#include "FaceNamingDlg.h"
#include "FaceSearchState.h"
#include "PictureScanner.h"
#include "StringTable.h"
#include "Sync.h"

CFaceSearchProgressDlg g_faceSearchProgressDlg;

namespace {

constexpr UINT kFaceSearchTitle = 41268;
constexpr UINT kPicturesLabel = 42356;
constexpr UINT kPicturesTrailing = 42357;
constexpr UINT kFacesLabel = 42358;
constexpr UINT kFacesTrailing = 42359;
constexpr UINT kExitTip = 41303;
constexpr UINT kNameFacesStrip = 127;
constexpr UINT kStopStrip = 663;
constexpr UINT kExitStrip = 673;
constexpr UINT kFaceAreaPlaceholder = 721;
constexpr COLORREF kFaceAreaGround = RGB(82, 86, 98);
constexpr COLORREF kFaceSearchCountColour = RGB(255, 0, 0);
// How far the rounded region reaches below the window, so that only its top corners show.
constexpr int kCornerOverhang = 60;
// The picture scan's status line, which this window's count lines take the place of.
constexpr int kScanStatusLineId = 1115;
constexpr int kFaceAreaSide = 56;
constexpr CPoint kFaceAreaAt{10, 33};
constexpr CPoint kPicturesLineAt{79, 33};
constexpr CPoint kFacesLineAt{79, 49};
// The gaps of a count line: label to number, number to trailing text, and how far their grounds reach right,
// so that a shorter number leaves nothing of a longer one.
constexpr int kNumberGap = 3;
constexpr int kTrailingGap = 5;
constexpr int kNumberGroundReach = 5;
constexpr int kTrailingGroundReach = 80;
// The buttons' places: the bottom line 11 pixels above the bottom edge; the exit button at the top right.
constexpr int kButtonBottomGap = 11;
constexpr int kNameFacesLeft = 78;
constexpr int kStopGapAfterNameFaces = 89;
constexpr int kExitRightGap = 12;
constexpr int kExitTop = 6;
// Time for a queueing loop of the face search to see its stop flag before the search itself is stopped.
constexpr DWORD kQueueStopGrace = 100;

void CreateCountFont(CFont& font, int weight)
{
    font.CreateFont(12, 0, 0, 0, weight, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"宋体");
}

} // namespace

// --- The kept crop.

void CKeptFaceCrop::Keep(const BYTE* data, int length)
{
    if (!data || length <= 0)
        return;
    const std::lock_guard lock(m_lock);
    m_bytes.assign(data, data + length);
    ++m_version;
}

void CKeptFaceCrop::Discard()
{
    const std::lock_guard lock(m_lock);
    if (m_bytes.empty())
        return;
    m_bytes.clear();
    ++m_version;
}

int CKeptFaceCrop::GetLength() const
{
    const std::lock_guard lock(m_lock);
    return static_cast<int>(m_bytes.size());
}

bool CKeptFaceCrop::CopyIfChanged(unsigned& version, std::vector<BYTE>& bytes) const
{
    const std::lock_guard lock(m_lock);
    if (version == m_version)
        return false;
    version = m_version;
    bytes = m_bytes;
    return true;
}

// --- The face area.

BEGIN_MESSAGE_MAP(CFaceCropArea, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CFaceCropArea::OnPaint()
{
    CPaintDC dc(this);
    // Decoded here, on the user-interface thread, so the search's thread never touches the picture.
    std::vector<BYTE> bytes;
    if (m_crop.CopyIfChanged(m_pictureVersion, bytes)) {
        if (bytes.empty())
            m_picture.FreeBits();
        else
            m_picture.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()));
    }
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kFaceAreaGround);
    if (m_crop.GetLength() > 0) {
        // A crop that does not decode leaves the ground alone.
        if (m_picture.IsLoaded())
            m_picture.Draw(dc.GetSafeHdc(), &client, FALSE);
        return;
    }
    CBitmap placeholder;
    if (!placeholder.LoadBitmap(kFaceAreaPlaceholder))
        return;
    const CSize size = placeholder.GetBitmapDimension();
    CDC bitmapDc;
    bitmapDc.CreateCompatibleDC(&dc);
    CBitmap* old = bitmapDc.SelectObject(&placeholder);
    dc.BitBlt(0, 0, std::min<int>(size.cx, client.Width()), std::min<int>(size.cy, client.Height()), &bitmapDc, 0, 0,
        SRCCOPY);
    bitmapDc.SelectObject(old);
}

BOOL CFaceCropArea::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// --- The window.

BEGIN_MESSAGE_MAP(CFaceSearchProgressDlg, CCornerProgressDlg)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(WM_SHOWWINDOW, &CFaceSearchProgressDlg::OnShowWindowMessage)
ON_WM_DESTROY()
ON_BN_CLICKED(kStopButtonId, &CFaceSearchProgressDlg::OnStop)
ON_BN_CLICKED(kNameFacesButtonId, &CFaceSearchProgressDlg::OnNameFaces)
ON_BN_CLICKED(kExitButtonId, &CFaceSearchProgressDlg::OnExit)
END_MESSAGE_MAP()

CFaceSearchProgressDlg::CFaceSearchProgressDlg()
    : CCornerProgressDlg(kCaptionDlgBackground, kCornerOverhang),
      m_runNamingDialog([] {
          CFaceNamingDlg dialog(nullptr);
          return dialog.DoModal();
      })
{}

void CFaceSearchProgressDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kStopButtonId, m_stopButton);
    DDX_Control(dx, kNameFacesButtonId, m_nameFacesButton);
    DDX_Control(dx, kExitButtonId, m_exitButton);
    DDX_Control(dx, kFaceAreaId, m_faceArea);
}

BOOL CFaceSearchProgressDlg::OnInitDialog()
{
    CCornerProgressDlg::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    m_nameFacesButton.LoadStateBitmap(kNameFacesStrip, 3);
    m_stopButton.LoadStateBitmap(kStopStrip, 3);
    m_exitButton.LoadStateBitmap(kExitStrip, 3);
    m_exitButton.SetToolTipText(LoadStringResource(kExitTip), TRUE);
    CRect exitPlace;
    m_exitButton.GetWindowRect(&exitPlace);
    // The template, shared with the picture scan's window, leaves the exit button hidden.
    m_exitButton.SetWindowPos(nullptr, client.right - kExitRightGap - exitPlace.Width(), client.top + kExitTop, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (CWnd* scanStatus = GetDlgItem(kScanStatusLineId))
        scanStatus->ShowWindow(SW_HIDE);
    LayoutControls();
    CreateCountFont(m_regularFont, FW_NORMAL);
    CreateCountFont(m_boldFont, FW_BOLD);
    m_windowUp = true;
    return TRUE;
}

void CFaceSearchProgressDlg::LayoutControls()
{
    CRect client;
    GetClientRect(&client);
    m_faceArea.SetWindowPos(nullptr, client.left + kFaceAreaAt.x, client.top + kFaceAreaAt.y, kFaceAreaSide,
        kFaceAreaSide, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The buttons have the size of one frame of their strips since those were loaded.
    CRect nameFaces;
    m_nameFacesButton.GetWindowRect(&nameFaces);
    CRect stop;
    m_stopButton.GetWindowRect(&stop);
    const int buttonTop = client.Height() - nameFaces.Height() - kButtonBottomGap;
    m_nameFacesButton.SetWindowPos(
        nullptr, client.left + kNameFacesLeft, buttonTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_stopButton.SetWindowPos(nullptr, client.left + nameFaces.Width() + kStopGapAfterNameFaces, buttonTop, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFaceSearchProgressDlg::SetPictureCount(int count)
{
    m_pictureCount = count;
    RepaintCounts();
}

void CFaceSearchProgressDlg::SetFaceCount(int count)
{
    m_faceCount = count;
    RepaintCounts();
}

void CFaceSearchProgressDlg::ShowFaceImage(const BYTE* data, int length)
{
    if (!data || length <= 0 || !m_windowUp)
        return;
    m_crop.Keep(data, length);
    m_faceArea.Invalidate(FALSE);
}

void CFaceSearchProgressDlg::RepaintCounts()
{
    if (m_windowUp)
        Invalidate();
}

BOOL CFaceSearchProgressDlg::ShowSearching()
{
    m_searching = true;
    ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

BOOL CFaceSearchProgressDlg::HideAndReset()
{
    m_searching = false;
    ShowWindow(SW_HIDE);
    m_crop.Discard();
    return TRUE;
}

void CFaceSearchProgressDlg::OnPaint()
{
    CPaintDC dc(this);
    // A window asked to paint after its search has ended hides instead.
    if (!m_searching) {
        HideInsteadOfPainting();
        return;
    }
    DrawCountLine(dc, kPicturesLineAt, kPicturesLabel, m_pictureCount, kPicturesTrailing);
    DrawCountLine(dc, kFacesLineAt, kFacesLabel, m_faceCount, kFacesTrailing);
}

void CFaceSearchProgressDlg::DrawCountLine(CDC& dc, CPoint at, UINT label, int count, UINT trailing)
{
    const CString labelText = LoadStringResource(label);
    CString number;
    number.Format(u"%d", count);
    const CString trailingText = LoadStringResource(trailing);
    dc.SetBkMode(TRANSPARENT);

    CFont* oldFont = dc.SelectObject(&m_regularFont);
    const CSize labelSize = dc.GetTextExtent(labelText);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(at.x, at.y, labelText);

    dc.SelectObject(&m_boldFont);
    const int numberLeft = at.x + labelSize.cx + kNumberGap;
    const CSize numberSize = dc.GetTextExtent(number);
    dc.FillSolidRect(numberLeft, at.y, numberSize.cx + kNumberGroundReach, numberSize.cy, kCaptionDlgBackground);
    dc.SetTextColor(kFaceSearchCountColour);
    dc.TextOut(numberLeft, at.y, number);

    dc.SelectObject(&m_regularFont);
    const int trailingLeft = numberLeft + numberSize.cx + kTrailingGap;
    const CSize trailingSize = dc.GetTextExtent(trailingText);
    dc.FillSolidRect(
        trailingLeft, at.y, trailingSize.cx + kTrailingGroundReach, trailingSize.cy, kCaptionDlgBackground);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(trailingLeft, at.y, trailingText);
    dc.SelectObject(oldFont);
}

// The captioned dialogs' ground, caption strip and three-tone border, with the face search's title.
BOOL CFaceSearchProgressDlg::OnEraseBkgnd(CDC* dc)
{
    PaintCaptionedBackground(*this, dc, LoadStringResource(kFaceSearchTitle));
    return TRUE;
}

void CFaceSearchProgressDlg::OnLButtonDblClk(UINT, CPoint)
{
    // A double click neither drags nor does anything else.
}

LRESULT CFaceSearchProgressDlg::OnShowWindowMessage(WPARAM, LPARAM)
{
    // Every show and hide starts the face area afresh; the counts stay until the search writes new ones.
    m_crop.Discard();
    return Default();
}

void CFaceSearchProgressDlg::OnDestroy()
{
    m_windowUp = false;
    CCornerProgressDlg::OnDestroy();
}

void CFaceSearchProgressDlg::OnStop()
{
    // Held before its next picture at once, so that the grace below costs no further picture.
    g_pictureScanner.PauseFaceSearch();
    g_faceQueueStopPictures = 1;
    g_faceQueueStopFolders = 1;
    Sleep(kQueueStopGrace);
    int running = 1;
    g_faceSearchRunning.compare_exchange_strong(running, 0);
    // The search ends after the picture it is on; its end message hides the window for good.
    g_pictureScanner.StopFaceSearch();
    ShowWindow(SW_HIDE);
    m_crop.Discard();
}

void CFaceSearchProgressDlg::OnNameFaces()
{
    g_pictureScanner.PauseFaceSearch();
    g_faceListLastSearchOnly = 1;
    // The search goes on whatever the dialog ends with: a dialog that failed to open must not leave it paused.
    m_runNamingDialog();
    g_faceListLastSearchOnly = 0;
    g_pictureScanner.ResumeFaceSearch();
}

void CFaceSearchProgressDlg::OnExit()
{
    OnStop();
    OnCancel();
}
