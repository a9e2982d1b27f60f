/*
 * Runs a small popup that tells how many recognised faces the catalogue counts and opens the face
 * naming dialog in confirming mode. Create makes the window once and hides it.
 * ShowConfirmationCount then reads the count, stores it and shows the popup, and OnPaint draws the
 * stored number between two texts. Closing the caption or pressing the button hides the popup
 * again.
 */
#include "RecognitionProgressDlg.h"

#include "FaceList.h"
#include "FaceNamingDlg.h"
#include "PictureCatalog.h"
#include "StringTable.h"

// Constructed before the program's main function runs, but it has no window until Create is
// called.
CRecognitionProgressDlg g_recognitionProgressDlg;

namespace {

constexpr UINT kRecognitionCaption = 61204;
constexpr UINT kRecognisedLabel = 61208;
constexpr UINT kRecognisedTrailing = 61209;
constexpr UINT kRecognitionPicture = 809;
constexpr UINT kOpenStrip = 828;
// The hidden static whose rectangle places the result line.
constexpr int kResultAnchorId = 1334;
constexpr int kPictureSide = 56;
constexpr CPoint kPictureAt{10, 33};
constexpr int kResultLineDrop = 6;
constexpr int kResultGap = 3;
constexpr COLORREF kRecognisedCountColour = RGB(255, 0, 0);

} // namespace

BEGIN_MESSAGE_MAP(CStretchedBitmapStatic, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CStretchedBitmapStatic::OnPaint()
{
    // Constructed before the bitmap is loaded: it validates the paint area, so a failed load does
    // not bring the paint message back again and again.
    CPaintDC dc(this);
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(m_bitmapId))
        return;
    const CSize size = bitmap.GetBitmapDimension();
    CRect client;
    GetClientRect(&client);
    CDC bitmapDc;
    bitmapDc.CreateCompatibleDC(&dc);
    CBitmap* old = bitmapDc.SelectObject(&bitmap);
    dc.StretchBlt(0, 0, client.Width(), client.Height(), &bitmapDc, 0, 0, size.cx, size.cy, SRCCOPY);
    bitmapDc.SelectObject(old);
}

BOOL CStretchedBitmapStatic::OnEraseBkgnd(CDC*)
{
    // The stretched picture covers the whole client area, so no background is needed.
    return TRUE;
}

BEGIN_MESSAGE_MAP(CRecognitionProgressDlg, CCaptionDlg)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(kOpenButtonId, &CRecognitionProgressDlg::OnOpenConfirmation)
END_MESSAGE_MAP()

CRecognitionProgressDlg::CRecognitionProgressDlg()
    : CCaptionDlg(kTemplateId),
      m_runNamingDialog([] {
          // A new dialog is built for each run and destroyed when its modal loop ends.
          CFaceNamingDlg dialog(nullptr);
          return dialog.DoModal();
      }),
      m_picture(kRecognitionPicture)
{}

BOOL CRecognitionProgressDlg::Create(CWnd* mainFrame)
{
    // The captioned base makes its windows visible.
    if (!CDialog::Create(kTemplateId, mainFrame))
        return FALSE;
    // Stays hidden until ShowConfirmationCount finds at least one face.
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CRecognitionProgressDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kPictureId, m_picture);
    DDX_Control(dx, kOpenButtonId, m_openButton);
}

BOOL CRecognitionProgressDlg::OnInitDialog()
{
    // The base comes first because in MFC it runs the data exchange that attaches m_picture and
    // m_openButton to their windows, which are used below.
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kRecognitionCaption));
    CRect client;
    GetClientRect(&client);
    m_picture.SetWindowPos(nullptr, client.left + kPictureAt.x, client.top + kPictureAt.y, kPictureSide, kPictureSide,
        SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_openButton.LoadStateBitmap(kOpenStrip, 3);
    // Placed once: a main window moved or resized later leaves it where it is, and the user may drag it.
    PlaceAtMainWindowCorner(*this);
    return TRUE;
}

// Returns 0 while the naming dialog is open in confirming mode, without touching the catalogue,
// and 1 otherwise, even when there was nothing to show.
int CRecognitionProgressDlg::ShowConfirmationCount()
{
    if (g_faceNamingDialogOpen == kFaceConfirmingMode)
        return 0;
    int recognised = 0;
    {
        // This thread's own connection, closed before the window is asked to show.
        CPictureCatalog catalog;
        recognised = catalog.CountRecognizedFaces();
    }
    // No faces, or a catalogue error (-1), leaves the popup as it was.
    if (recognised > 0) {
        // Stored before the window is shown, so the paint that follows draws the new number.
        SetCount(recognised);
        // Shown without activation, so the window the user is working in keeps the focus.
        ShowWindow(SW_SHOWNOACTIVATE);
        // A popup that is already visible is not repainted by ShowWindow and would keep the old
        // number.
        Invalidate();
    }
    return 1;
}

void CRecognitionProgressDlg::SetCount(int count)
{
    m_count = count;
}

void CRecognitionProgressDlg::OnPaint()
{
    CPaintDC dc(this);
    DrawResultText(dc);
}

void CRecognitionProgressDlg::DrawResultText(CDC& dc)
{
    CWnd* anchor = GetDlgItem(kResultAnchorId);
    if (!anchor)
        return;
    CRect place;
    anchor->GetWindowRect(&place);
    // The anchor's rectangle comes in screen coordinates, while the text is drawn in client
    // coordinates.
    ScreenToClient(&place);
    CFont font;
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"宋体");
    // Selected before any width is measured, since the positions of number and trailing text
    // depend on this font.
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    const int top = place.top + kResultLineDrop;
    const CString label = LoadStringResource(kRecognisedLabel);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(place.left, top, label);
    CString number;
    number.Format(u"%d", m_count.load());
    // Each part starts 3 pixels after the one before: with the left edge at 80, a label 60 wide
    // and a number 12 wide, the number starts at 143 and the trailing text at 158.
    const int numberLeft = place.left + dc.GetTextExtent(label).cx + kResultGap;
    dc.SetTextColor(kRecognisedCountColour);
    dc.TextOut(numberLeft, top, number);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(numberLeft + dc.GetTextExtent(number).cx + kResultGap, top, LoadStringResource(kRecognisedTrailing));
    // The font must be out of the DC before its destructor deletes it.
    dc.SelectObject(oldFont);
}

void CRecognitionProgressDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // Dragged by any point outside its controls, the caption included.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CCaptionDlg::OnLButtonDown(flags, point);
}

void CRecognitionProgressDlg::OnCaptionClose()
{
    CCaptionDlg::OnCaptionClose();
    ShowWindow(SW_HIDE);
}

void CRecognitionProgressDlg::OnOpenConfirmation()
{
    ShowWindow(SW_HIDE);
    // Set before the dialog is constructed inside the call below, which returns only when the user
    // closes it.
    g_faceNamingMode = kFaceConfirmingMode;
    m_runNamingDialog();
}
