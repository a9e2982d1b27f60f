/*
 * Collects mouse strokes drawn over a shown cut-out and feeds them to its source segmenter. A
 * button press opens a stroke, moves extend it, and a release hands the points to the worker,
 * whose result comes back to redraw the views from the new cut. Both buttons share one point list.
 * A new stroke or closing first stops the worker, because it refines the same source segmenter the
 * views are made from.
 */
#include "ForegroundEditDlg.h"

#include "DC.h"
#include "EditTool.h"
#include "MessageDlg.h"
#include "OffscreenDC.h"

namespace {

constexpr COLORREF kForegroundStroke = RGB(255, 0, 0);
constexpr COLORREF kBackgroundStroke = RGB(0, 0, 255);

int TruncatedPixel(float value)
{
    return static_cast<int>(value);
}

} // namespace

BEGIN_MESSAGE_MAP(CForegroundEditDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CForegroundEditDlg::CForegroundEditDlg(CForegroundObject* object, const CRect& screenFrame, CWnd* parent)
    : CDialog(IDD, parent),
      m_object(object),
      m_screenFrame(screenFrame)
{}

// Dividing by the scale gives a pixel of the cut-out at its current size; the ratio of initial to
// current size then takes it to the source. With client x 150, scale 1.5, width 200 and initial
// width 400: 150 / 1.5 = 100, then 100 * 400 / 200 = 200. Scale, width and height are divisors and
// must not be zero.
POINT CForegroundEditDlg::ToSourcePixel(
    CPoint client, float scale, int width, int height, int initialWidth, int initialHeight)
{
    const float x = static_cast<float>(client.x) / scale * static_cast<float>(initialWidth) / static_cast<float>(width);
    const float y
        = static_cast<float>(client.y) / scale * static_cast<float>(initialHeight) / static_cast<float>(height);
    return POINT{TruncatedPixel(x), TruncatedPixel(y)};
}

POINT CForegroundEditDlg::ToSource(CPoint client) const
{
    return ToSourcePixel(client, m_object->Scale(), m_object->Width(), m_object->Height(), m_object->InitialWidth(),
        m_object->InitialHeight());
}

BOOL CForegroundEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A first placement with the nominal caption height, from which the real borders are measured.
    SetWindowPos(nullptr, m_screenFrame.left, m_screenFrame.top - kCaptionHeight, m_screenFrame.Width(),
        m_screenFrame.Height() + kCaptionHeight, SWP_NOZORDER);
    // The caption and borders this window really has: the client area must cover the cut-out exactly, or the
    // strokes would land beside what they are drawn over.
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    CRect window;
    GetWindowRect(&window);
    // Each edge moves by as much as its client edge is off: with the frame's left at 100 and the
    // client's at 108, the window's left goes 8 pixels further left.
    window.left += m_screenFrame.left - client.left;
    window.top += m_screenFrame.top - client.top;
    window.right += m_screenFrame.right - client.right;
    window.bottom += m_screenFrame.bottom - client.bottom;
    SetWindowPos(nullptr, window.left, window.top, window.Width(), window.Height(), SWP_NOZORDER);
    if (!m_object || !m_object->HasCutOut() || !m_object->Source().Engine()) {
        ShowMessageBox(CString(u"Debug Errors!"), kEditorBoxOk, false);
        EndDialog(0);
        return TRUE;
    }
    m_leftStroke = m_rightStroke = false;
    m_points.clear();
    return TRUE;
}

void CForegroundEditDlg::OnPaint()
{
    // Constructed before the early return because it validates the window; otherwise WM_PAINT
    // would keep coming.
    CPaintDC paint(this);
    if (!m_object || !m_object->HasCutOut())
        return;
    const int width = TruncatedPixel(m_object->Scale() * static_cast<float>(m_object->Width()));
    const int height = TruncatedPixel(m_object->Scale() * static_cast<float>(m_object->Height()));
    COffscreenDC offscreen(&paint, CRect(0, 0, width, height));
    m_object->Display().Draw(offscreen.GetSafeHdc(), 0, 0, width, height);
    m_object->DrawOutline(offscreen, POINT{0, 0}, false);
}

void CForegroundEditDlg::OnCancel()
{
    // A refinement stopped late may have changed the cut already: what the canvas shows must follow it.
    if (m_refiner.Cancel())
        ShowCut();
    CDialog::OnCancel();
}

void CForegroundEditDlg::BeginStroke(CPoint point, bool background)
{
    // Its marks are in the cut already, so the next refinement takes them in.
    if (m_refiner.Cancel())
        ShowCut();
    (background ? m_rightStroke : m_leftStroke) = true;
    // Keeps moves and the release coming while the pointer is outside the window, so that the
    // stroke gets its end.
    SetCapture();
    m_lastPoint = point;
    m_points.push_back(ToSource(point));
}

void CForegroundEditDlg::OnLButtonDown(UINT flags, CPoint point)
{
    BeginStroke(point, false);
    CDialog::OnLButtonDown(flags, point);
}

void CForegroundEditDlg::OnRButtonDown(UINT flags, CPoint point)
{
    BeginStroke(point, true);
    CDialog::OnRButtonDown(flags, point);
}

void CForegroundEditDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (m_leftStroke || m_rightStroke) {
        CClientDC dc(this);
        CPen pen(PS_SOLID, 1, m_leftStroke ? kForegroundStroke : kBackgroundStroke);
        CPen* old = dc.SelectObject(&pen);
        // Drawn straight onto the window, so a repaint wipes the line while its points stay in
        // m_points.
        dc.MoveTo(m_lastPoint);
        dc.LineTo(point);
        dc.SelectObject(old);
        m_lastPoint = point;
        m_points.push_back(ToSource(point));
    }
    CDialog::OnMouseMove(flags, point);
}

void CForegroundEditDlg::OnLButtonUp(UINT flags, CPoint point)
{
    ApplyStrokes(false);
    CDialog::OnLButtonUp(flags, point);
}

void CForegroundEditDlg::OnRButtonUp(UINT flags, CPoint point)
{
    ApplyStrokes(true);
    CDialog::OnRButtonUp(flags, point);
}

void CForegroundEditDlg::ApplyStrokes(bool background)
{
    // Both buttons held: the first release applies the points of both strokes and ends both.
    m_leftStroke = m_rightStroke = false;
    if (GetCapture() == this)
        ReleaseCapture();
    // A release with no points, such as the second button's after the first ended both strokes,
    // starts no refinement.
    if (m_object && m_object->HasCutOut() && !m_points.empty()) {
        CForegroundSegmenter& source = m_object->Source();
        m_refiner.Start(
            source,
            [&source, points = std::move(m_points), background] {
                // The refinement's own preview has the source's size; the dialog shows the cut-out's current size.
                CxImage sourceSized;
                return source.Refine(&sourceSized, points, background);
            },
            [this](CutResult result) {
                if (result == CutResult::OutOfMemory)
                    ShowMessageBox(CString(kCutOutOfMemoryText), kEditorBoxOk, false);
                if (result == CutResult::Done)
                    ShowCut();
            });
    }
    // A moved-from vector has no guaranteed content, so it is emptied explicitly for the next
    // stroke.
    m_points.clear();
    Invalidate(TRUE);
}

// The preview comes first, because RebuildCutout takes its size from the display picture.
void CForegroundEditDlg::ShowCut()
{
    m_object->Source().RenderWashed(&m_object->Display(), m_object->Width(), m_object->Height());
    m_object->RebuildCutout();
    m_object->TraceOutline();
    if (GetSafeHwnd())
        Invalidate(TRUE);
}
