/*
 * Hosts the face grid in a captioned dialog and sends the selected face to the editor from the
 * import button or a drop outside. OnCreate makes the grid, and OnInitDialog then places and fills
 * it. A drag begins with WM_FACE_DRAG_START, which sets m_dragging and captures the mouse, and
 * ends in OnLButtonUp.
 */
#include "ImportFaceDlg.h"

#include "DC.h"
#include "FaceView.h"
#include "MessageDlg.h"
#include "StringTable.h"
#include "WinApp.h"

#include <memory>

namespace {

constexpr UINT kCaption = 42326;
constexpr UINT kImportTip = 42257;
constexpr UINT kCloseTip = 41355;
constexpr UINT kHint = 42311;
constexpr UINT kNoFaceSelected = 42258;
constexpr UINT kImportStrip = 71;
constexpr UINT kCloseStrip = 720;
constexpr UINT kImportDragCursor = 447;
constexpr UINT kImportMessageBoxOk = 0;
constexpr CPoint kViewCorner(20, 40);
constexpr COLORREF kHintBackground = RGB(249, 249, 249);

void MakeBitmapButton(CHoverButton& button, UINT strip, UINT tip)
{
    button.SetToolTipText(LoadStringResource(tip), TRUE);
    button.LoadStateBitmap(strip, 3);
}

} // namespace

BEGIN_MESSAGE_MAP(CImportFaceDlg, CCaptionDlg)
ON_WM_CREATE()
ON_WM_CTLCOLOR()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_FACE_DRAG_START, &CImportFaceDlg::OnFaceDragStart)
END_MESSAGE_MAP()

CImportFaceDlg::CImportFaceDlg(CWnd* parent) : CCaptionDlg(kTemplateId, parent) {}

void CImportFaceDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDOK, m_okButton);
}

int CImportFaceDlg::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CCaptionDlg::OnCreate(createStruct) == -1)
        return -1;
    auto view = std::make_unique<CFaceView>();
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, kViewId))
        return -1;
    // The window owns the view from here, so the smart pointer lets go; otherwise the view would
    // be deleted at the end of this method.
    m_view = view.release();
    m_view->ShowWindow(SW_SHOW);
    return 0;
}

BOOL CImportFaceDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    SetCaption(LoadStringResource(kCaption));
    MakeBitmapButton(m_okButton, kImportStrip, kImportTip);
    MakeBitmapButton(m_cancelButton, kCloseStrip, kCloseTip);
    GetDlgItem(kHintId)->SetWindowText(LoadStringResource(kHint));
    CRect client;
    GetClientRect(&client);
    // The grid was created with an empty rectangle; this gives it its real one before it is
    // filled.
    OnSize(0, client.Width(), client.Height());
    m_view->OnInitialUpdate();
    m_okButton.SetFocus();
    // FALSE keeps the focus set above; TRUE would let Windows choose the control.
    return FALSE;
}

void CImportFaceDlg::OnSize(UINT type, int cx, int cy)
{
    CCaptionDlg::OnSize(type, cx, cy);
    if (!m_view || !m_view->GetSafeHwnd())
        return;
    // The size follows the cells, not cx and cy: three rows of 148, for example, give a height of
    // 457.
    m_view->MoveWindow(kViewCorner.x, kViewCorner.y, m_view->GetColumnCount() * m_view->GetCellWidth() + 24,
        m_view->GetVisibleRowCount() * m_view->GetRowHeight() + 13);
}

HBRUSH CImportFaceDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    if (!window || window->GetDlgCtrlID() != kHintId)
        return CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    // Made on first use and kept in a member, because Windows paints with the returned brush after
    // this handler is done.
    if (!m_hintBrush.GetSafeHandle())
        m_hintBrush.CreateSolidBrush(kHintBackground);
    dc->SetBkMode(TRANSPARENT);
    return m_hintBrush;
}

void CImportFaceDlg::OnOK()
{
    const int faceId = m_view->GetSelectedFaceId();
    // Neither path calls the base OnOK, which would close the dialog.
    if (faceId == -1) {
        ShowMessageBox(LoadStringResource(kNoFaceSelected), kImportMessageBoxOk, false);
        return;
    }
    ImportFaceIntoEditor(faceId);
}

LRESULT CImportFaceDlg::OnFaceDragStart(WPARAM, LPARAM)
{
    m_dragging = 1;
    ::SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kImportDragCursor)));
    // With the mouse captured, the moves and the release reach this dialog even when the pointer
    // is outside it.
    SetCapture();
    return 0;
}

// Windows sends no WM_SETCURSOR while the mouse is captured, so the drag cursor is set on each
// move.
void CImportFaceDlg::OnMouseMove(UINT flags, CPoint point)
{
    ::SetCursor(m_dragging ? LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kImportDragCursor))
                           : LoadCursor(nullptr, IDC_ARROW));
    CCaptionDlg::OnMouseMove(flags, point);
}

// A face dropped outside the dialog goes into the edited picture, wherever it was dropped.
void CImportFaceDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_dragging) {
        CRect client;
        GetClientRect(&client);
        // Under capture the client coordinates may be negative or past the edges. In a client area
        // 300 wide, x = 299 is inside and 300 is outside.
        if (!client.PtInRect(point) && m_view->GetSelectedFaceId() != -1)
            ImportFaceIntoEditor(m_view->GetSelectedFaceId());
        ::ReleaseCapture();
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
        m_dragging = 0;
    }
    CCaptionDlg::OnLButtonUp(flags, point);
}
