/*
 * Shows one picture enlarged in a modal dialog. The picture is loaded, fitted and turned before
 * the dialog opens; the frame control holds references to the dialog's picture and rectangle, so
 * it paints whatever they contain at that moment.
 */
#include "PicturePreviewDlg.h"

#include "DC.h"
#include "ThumbPicture.h"
#include "Unicode.h"

namespace {

constexpr int kBoxWidth = 340;
constexpr int kBoxHeight = 400;
constexpr int kMargin = 20;
constexpr int kPreviewTitleLength = 100;
constexpr int kFrameId = 260;

} // namespace

BEGIN_MESSAGE_MAP(CPreviewFrame, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CPreviewFrame::OnPaint()
{
    // The control paints itself first and validates its area; the picture then goes on top through
    // a client DC.
    Default();
    if (!m_picture.IsValid())
        return;
    // The rectangle is in the dialog's client pixels, so it goes by way of the screen into the
    // frame's own.
    CRect place = m_pictureRect;
    GetParent()->ClientToScreen(&place);
    ScreenToClient(&place);
    CClientDC dc(this);
    m_picture.Stretch(dc.GetSafeHdc(), place);
}

CPicturePreviewDlg::CPicturePreviewDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CPicturePreviewDlg::LoadPicture(const CString& path)
{
    m_path = path;
    const DWORD type = ImageTypeFromPath(path);
    if (type == kImageTypeNone || !m_picture.Load(WideToUtf8(path).c_str(), type) || !m_picture.IsValid()) {
        m_picture.Destroy();
        return;
    }
    FitPicture();
    // Has to be worked out before the resize, which changes the size compared here.
    const bool shrinks = m_pictureRect.Width() < static_cast<int>(m_picture.GetWidth())
        || m_pictureRect.Height() < static_cast<int>(m_picture.GetHeight());
    if (m_picture.GetBpp() < 24)
        m_picture.IncreaseBpp(24);
    m_picture.IppResize(
        m_pictureRect.Width(), m_pictureRect.Height(), shrinks ? kResampleSuperSampling : kResampleLinear);
}

void CPicturePreviewDlg::FitPicture()
{
    const double width = m_picture.GetWidth();
    const double height = m_picture.GetHeight();
    if (width <= 0 || height <= 0) {
        m_pictureRect.SetRectEmpty();
        return;
    }
    // A 1000 × 2000 picture has aspect 2, above 400 / 340, so the height fills the box: width 400
    // / 2 = 200, left (340 - 200) / 2 = 70, and with the margin the rectangle is (90, 20, 290,
    // 420). A 4000 × 3000 one fills the width and is 255 high.
    const double aspect = height / width;
    int fittedWidth = kBoxWidth;
    int fittedHeight = kBoxHeight;
    int left = 0;
    int top = 0;
    if (aspect > static_cast<double>(kBoxHeight) / kBoxWidth) {
        fittedWidth = static_cast<int>(kBoxHeight / aspect);
        left = (kBoxWidth - fittedWidth) / 2;
    } else {
        fittedHeight = static_cast<int>(aspect * kBoxWidth);
        top = (kBoxHeight - fittedHeight) / 2;
    }
    m_pictureRect.SetRect(left + kMargin, top + kMargin, left + fittedWidth + kMargin, top + fittedHeight + kMargin);
}

void CPicturePreviewDlg::Rotate(int rotation)
{
    if (!m_picture.IsValid())
        return;
    switch (rotation) {
    case 1:
        m_picture.IppRotateRight(kInterpolationBilinear);
        break;
    case 2:
        m_picture.IppRotateLeft(kInterpolationBilinear);
        m_picture.IppRotateLeft(kInterpolationBilinear);
        break;
    case 3:
        m_picture.IppRotateLeft(kInterpolationBilinear);
        break;
    default:
        return;
    }
    // A quarter turn swaps width and height, so the old rectangle would distort the picture.
    FitPicture();
}

void CPicturePreviewDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kFrameId, m_frame);
}

BOOL CPicturePreviewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_title.Left(kPreviewTitleLength));
    return TRUE;
}
