/*
 * Runs the modal dialog in which faces are named or confirmed, and carries the user's changes from
 * the grid view to the catalogue. OnCreate makes the name list and the view, and OnInitDialog then
 * fits the view into the template and sets up the controls of the mode. Both kinds of drag run
 * through the dialog, which captures the mouse, forwards the movement and delivers the drop.
 * Ending the naming or confirming a page follows one order: commit the open name edit, write
 * deletions and actions, then wake the face data job.
 */
#include "FaceNamingDlg.h"

#include "CatalogWindows.h"
#include "DC.h"
#include "FaceList.h"
#include "MLTTrainView.h"
#include "PaneDrawing.h"
#include "PictureCatalog.h"
#include "StringTable.h"
#include "WinApp.h"
#include "WindowMessages.h"

#include <algorithm>

std::atomic<int> g_faceNamingDialogOpen{0};

namespace {

// Both values stay unset until SetFaceDataJobWindow is called, and TellFaceDataJob posts nothing
// while the window is null.
HWND s_faceDataJobWindow = nullptr;
UINT s_faceDataJobStartMessage = 0;

constexpr int kNameListId = 0xFFFF;
constexpr int kHelpAnchorId = 1159;
constexpr int kPlaceholderId = 1124;
constexpr int kPictureButtonId = 1736;
constexpr int kPageCountId = 1147;
constexpr int kRemainingId = 1149;
constexpr int kSelectedCountId = 1125;
constexpr int kNameEntryLimit = 63;
// Left, top, right and bottom in dialog client pixels: 200 wide and 434 high from (5, 157), so the
// list ends at x 205 and y 591.
constexpr CRect kNameListPlace(5, 157, 5 + 200, 157 + 434);

constexpr UINT kNamingCaption = 41345;
constexpr UINT kConfirmingCaption = 41344;
constexpr UINT kEndNamingTip = 41295;
constexpr UINT kConfirmPageTip = 41296;
constexpr UINT kEndConfirmingTip = 41350;
constexpr UINT kAddNameTip = 41297;
constexpr UINT kNamingRule = 41298;
constexpr UINT kSelectedLabel = 42394;
constexpr UINT kSelectedHelp = 42395;
constexpr UINT kNamingHelp = 42396;
constexpr UINT kAddNameCaption = 42397;
constexpr UINT kNameListCaption = 42398;
constexpr UINT kConfirmationHelp = 42399;
constexpr UINT kConfirmationHint = 42400;

constexpr UINT kEndNamingStrip = 640;
constexpr UINT kConfirmPageStrip = 641;
constexpr UINT kEndConfirmingStrip = 699;
constexpr UINT kAddNameStrip = 636;
constexpr UINT kScrollUpStrip = 694;
constexpr UINT kScrollDownStrip = 696;
constexpr UINT kNamingPicture = 689;
constexpr UINT kConfirmingPicture = 809;
constexpr UINT kPaneCaptionBitmap = 192;
constexpr UINT kCaptionMiddleBitmap = 579;
constexpr UINT kDragCursor = 447;
constexpr UINT kDragOutsideCursor = 448;

constexpr COLORREF kBackground = RGB(249, 249, 249);
constexpr COLORREF kDarkSeparator = RGB(178, 178, 178);
constexpr COLORREF kLightSeparator = RGB(230, 230, 230);
constexpr COLORREF kCountColour = RGB(255, 0, 0);
constexpr COLORREF kBlueCount = RGB(0, 0, 255);
constexpr int kMaxTipWidth = 400;
constexpr int kSeparatorWidth = 7;

// A bitmap that does not load counts as 0 x 0, so the bands computed from it shrink instead of the
// drawing failing.
CSize BitmapSize(UINT id)
{
    CBitmap bitmap;
    return bitmap.LoadBitmap(id) ? bitmap.GetBitmapDimension() : CSize(0, 0);
}

HCURSOR ProgramCursor(UINT id)
{
    return LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

void ShowArrow()
{
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

CString Decimal(int value)
{
    CString text;
    text.Format(u"%d", value);
    return text;
}

void MakeLabelFont(CFont& font)
{
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"宋体");
}

} // namespace

// The handle is only stored, not owned. Passing null turns the notifications off again.
void SetFaceDataJobWindow(HWND window, UINT startMessage)
{
    s_faceDataJobWindow = window;
    s_faceDataJobStartMessage = startMessage;
}

BEGIN_MESSAGE_MAP(CFaceNamingDlg, CCaptionDlg)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_WM_CLOSE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_FACE_SELECTION_COUNT, &CFaceNamingDlg::OnSelectionCount)
ON_MESSAGE(WM_NAME_CLICKED, &CFaceNamingDlg::OnNameClicked)
ON_MESSAGE(WM_FACE_DRAG_START, &CFaceNamingDlg::OnFaceDragStart)
ON_COMMAND(CFaceNamingDlg::kEndNamingId, &CFaceNamingDlg::OnEndNaming)
ON_COMMAND(CFaceNamingDlg::kAddNameId, &CFaceNamingDlg::OnAddName)
ON_COMMAND(CFaceNamingDlg::kScrollDownId, &CFaceNamingDlg::OnScrollDown)
ON_COMMAND(CFaceNamingDlg::kScrollUpId, &CFaceNamingDlg::OnScrollUp)
ON_COMMAND(CFaceNamingDlg::kConfirmPageId, &CFaceNamingDlg::OnConfirmPage)
ON_COMMAND(CFaceNamingDlg::kEndConfirmingId, &CFaceNamingDlg::OnEndConfirming)
ON_COMMAND(kPictureButtonId, &CFaceNamingDlg::OnPictureButton)
END_MESSAGE_MAP()

CFaceNamingDlg::CFaceNamingDlg(CWnd* parent) : CCaptionDlg(kTemplateId, parent) {}

CFaceNamingDlg::~CFaceNamingDlg()
{
    // However the dialog ended (Escape ends it without the end of naming), it is not open any more.
    g_faceNamingDialogOpen = 0;
}

void CFaceNamingDlg::DoDataExchange(CDataExchange* dx)
{
    CCaptionDlg::DoDataExchange(dx);
    DDX_Control(dx, kPictureButtonId, m_pictureButton);
    DDX_Control(dx, kHelpAnchorId, m_helpAnchor);
    DDX_Control(dx, kPlaceholderId, m_gridPlaceholder);
    DDX_Control(dx, kNameEntryId, m_nameEntry);
    DDX_Control(dx, kEndNamingId, m_endNamingButton);
    DDX_Control(dx, kAddNameId, m_addNameButton);
    DDX_Control(dx, kScrollUpId, m_scrollUpButton);
    DDX_Control(dx, kScrollDownId, m_scrollDownButton);
    DDX_Control(dx, kConfirmPageId, m_confirmPageButton);
    DDX_Control(dx, kEndConfirmingId, m_endConfirmingButton);
}

int CFaceNamingDlg::OnCreate(LPCREATESTRUCT createStruct)
{
    // A return of -1 from here makes the window creation fail, so the later handlers can count on
    // both the name list and the view.
    if (CCaptionDlg::OnCreate(createStruct) == -1)
        return -1;
    if (!m_nameList.Create(u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, kNameListPlace, this, kNameListId))
        return -1;
    m_nameList.SetRemovalListener(this);
    auto view = std::make_unique<CMLTTrainView>();
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kViewId))
        return -1;
    // From here the view's window owns it.
    m_view = view.release();
    // The view gets the list and the list reports to the dialog, which passes ClearNameEdit on to
    // the view. The view stays hidden, with an empty rectangle, until OnInitDialog knows its
    // place.
    m_view->SetNameList(&m_nameList);
    m_view->ShowWindow(SW_HIDE);
    return 0;
}

BOOL CFaceNamingDlg::OnInitDialog()
{
    CCaptionDlg::OnInitDialog();
    m_nameEntry.LimitText(kNameEntryLimit);
    // m_mode is a copy that picks the caption, the open flag and what OnPaint draws, while
    // InitModeControls and several handlers read g_faceNamingMode itself. The global must
    // therefore keep its value while the dialog is open.
    m_mode = g_faceNamingMode;
    g_faceNamingDialogOpen = m_mode == kFaceNamingMode ? kFaceNamingMode : kFaceConfirmingMode;
    SetCaption(LoadStringResource(m_mode == kFaceNamingMode ? kNamingCaption : kConfirmingCaption));
    m_nameEntry.SetFocus();
    InitModeControls();
    // The placeholder control of the template marks where the grid goes. GetWindowRect gives
    // screen coordinates, while MoveWindow on a child wants those of its parent's client area.
    CRect place;
    m_gridPlaceholder.GetWindowRect(&place);
    ScreenToClient(&place);
    m_view->MoveWindow(&place);
    m_view->ShowWindow(SW_SHOW);
    m_view->OnInitialUpdate();
    m_nameEntry.SetBorderColor(RGB(187, 187, 187));
    CenterWindow(AfxGetMainWnd());
    // FALSE tells the dialog manager that the focus was already set, so it stays in the name entry
    // instead of moving to the first control.
    return FALSE;
}

// Loads the button bitmaps and hides the buttons that the other mode uses. The counters are filled
// in confirming mode alone, starting with the view's face count as remaining and an empty page.
// The background brush and the tooltip are made once here, so this must not run twice for one
// dialog.
void CFaceNamingDlg::InitModeControls()
{
    if (g_faceNamingMode == kFaceNamingMode) {
        m_endNamingButton.LoadStateBitmap(kEndNamingStrip, 3);
        m_endNamingButton.SetToolTipText(LoadStringResource(kEndNamingTip), TRUE);
        m_confirmPageButton.ShowWindow(SW_HIDE);
        m_endConfirmingButton.ShowWindow(SW_HIDE);
        m_pictureButton.LoadStateBitmap(kNamingPicture, 1);
    } else {
        m_remainingCount = m_view->GetFaceCount();
        m_pageCount = 0;
        GetDlgItem(kRemainingId)->SetWindowText(Decimal(m_remainingCount));
        GetDlgItem(kPageCountId)->SetWindowText(Decimal(m_pageCount));
        m_endNamingButton.ShowWindow(SW_HIDE);
        m_confirmPageButton.LoadStateBitmap(kConfirmPageStrip, 3);
        m_confirmPageButton.SetToolTipText(LoadStringResource(kConfirmPageTip), TRUE);
        m_endConfirmingButton.LoadStateBitmap(kEndConfirmingStrip, 3);
        m_endConfirmingButton.SetToolTipText(LoadStringResource(kEndConfirmingTip), TRUE);
        m_confirmPageButton.ShowWindow(SW_SHOW);
        m_endConfirmingButton.ShowWindow(SW_SHOW);
        m_pictureButton.LoadStateBitmap(kConfirmingPicture, 1);
    }
    m_addNameButton.LoadStateBitmap(kAddNameStrip, 3);
    m_addNameButton.SetToolTipText(LoadStringResource(kAddNameTip), TRUE);
    m_scrollDownButton.LoadStateBitmap(kScrollDownStrip, 3);
    m_scrollUpButton.LoadStateBitmap(kScrollUpStrip, 3);
    m_backBrush.CreateSolidBrush(kBackground);
    m_toolTip.Create(this);
    m_toolTip.SetMaxTipWidth(kMaxTipWidth);
    CRect entry;
    m_nameEntry.GetClientRect(&entry);
    // The tool's rectangle is in the client coordinates of the name entry, because the entry
    // itself is the tool's window.
    m_toolTip.AddTool(&m_nameEntry, LoadStringResource(kNamingRule), &entry, kNameEntryId);
    m_toolTip.Activate(TRUE);
}

BOOL CFaceNamingDlg::PreTranslateMessage(MSG* msg)
{
    // The tooltip control sees mouse messages only when they are relayed to it, and messages can
    // pass through here before InitModeControls has created it.
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(msg);
    // Enter that no child window has consumed on its way up adds the name. Returning TRUE keeps it
    // from the dialog manager, which would otherwise press the default button or send IDOK and end
    // the dialog.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        OnAddName();
        return TRUE;
    }
    return CCaptionDlg::PreTranslateMessage(msg);
}

void CFaceNamingDlg::OnAddName()
{
    CString name;
    m_nameEntry.GetWindowText(name);
    name.Trim();
    // The entry's tooltip states the rule; a name that breaks it just goes.
    if (name.IsEmpty() || CPictureCatalog::IsValidFileName(name)) {
        if (!name.IsEmpty())
            m_nameList.AddName(name);
    }
    m_nameEntry.SetWindowText(u"");
    m_nameEntry.SetFocus();
}

// Commits the text of the view's name edit to the pressed face. With no face pressed the index is
// -1, FaceIdAt returns -1 as well, and nothing happens. With onlyWhenChanged set, text equal to
// the name the edit started with is left alone, so confirming a page does not rewrite an untouched
// name.
void CFaceNamingDlg::CommitPendingEdit(bool onlyWhenChanged)
{
    const int faceId = m_view->FaceIdAt(m_view->GetPressedIndex());
    if (faceId == -1)
        return;
    const CString text = m_view->GetNameEditText();
    if (onlyWhenChanged && text == m_view->GetEditOriginName())
        return;
    PersonRecord person;
    person.name = text;
    // The name is looked up before the commit, so only a valid name that no person has yet is
    // added to the list. CommitGroupName gets the text in either case.
    if (CPictureCatalog::IsValidFileName(text) && CPictureCatalog::PersonNameExists(person) == 0)
        m_nameList.AddName(text);
    m_view->CommitGroupName(faceId, text, false);
}

// anyDeleted reports whether any face was marked. With no marks the catalogue is not called at
// all.
void CFaceNamingDlg::DeleteMarkedFaces(bool& anyDeleted)
{
    const std::vector<int> marked = m_view->GetMarkedFaceIds();
    anyDeleted = !marked.empty();
    if (!anyDeleted)
        return;
    std::vector<FaceRecord> faces;
    for (const int faceId : marked)
        faces.push_back({faceId, 0, 0});
    g_mainCatalog->DeleteFaces(faces);
}

void CFaceNamingDlg::WritePendingActions()
{
    const std::vector<CFaceActionList::Pair> actions = m_view->GetActions().Pending();
    if (!actions.empty())
        g_mainCatalog->SetFacesAction(actions);
}

// Posts instead of sending, so the dialog does not wait for the job. Nothing is posted without a
// change, without a registered window or while the user is not logged in.
void CFaceNamingDlg::TellFaceDataJob(bool changed)
{
    if (!changed || !s_faceDataJobWindow)
        return;
    ICatalogMainWindow* mainWindow = GetCatalogMainWindow();
    if (mainWindow && mainWindow->IsLoggedIn())
        ::PostMessage(s_faceDataJobWindow, s_faceDataJobStartMessage, 0, 0);
}

void CFaceNamingDlg::OnEndNaming()
{
    UpdateData(TRUE);
    // The order matters: the edit is committed first so that what it adds is part of this round,
    // and the job is told last, when the deletions and actions have been handed to the catalogue.
    CommitPendingEdit(false);
    bool anyDeleted = false;
    DeleteMarkedFaces(anyDeleted);
    WritePendingActions();
    TellFaceDataJob(!m_view->GetActions().Pending().empty() || anyDeleted);
    EndDialog(IDOK);
    SendMessage(WM_CLOSE);
}

void CFaceNamingDlg::OnConfirmPage()
{
    CommitPendingEdit(true);
    // The page is taken before anything is deleted or marked as trained, so the count shown and
    // the ids confirmed come from the same set of faces.
    const std::vector<int> page = m_view->GetVisibleFaceIds();
    m_pageCount = static_cast<int>(page.size());
    {
        // The read lock covers just the size and is released before the catalogue calls below.
        // With 30 faces in the list and 12 on the page, 18 remain.
        const CFaceListReadLock lock;
        m_remainingCount = static_cast<int>(g_faceList.size()) - m_pageCount;
    }
    GetDlgItem(kPageCountId)->SetWindowText(Decimal(m_pageCount));
    GetDlgItem(kRemainingId)->SetWindowText(Decimal(m_remainingCount));
    bool anyDeleted = false;
    DeleteMarkedFaces(anyDeleted);
    g_mainCatalog->MarkFacesTrained(page);
    WritePendingActions();
    TellFaceDataJob(!m_view->GetActions().Pending().empty() || !page.empty());
    // After the last page there is nothing left to lay out, so the dialog closes and the grid is
    // not reset.
    if (m_remainingCount < 1) {
        OnCaptionClose();
        return;
    }
    m_view->ResetCellState();
    // The scroll range and the position both shrink by one page, neither going below 0. With three
    // rows of 180 pixels a page is 540: a total height of 1350 becomes 810, and a position of 200
    // becomes 0.
    const int pageHeight = m_view->GetVisibleRowCount() * m_view->GetRowHeight();
    const CSize total = m_view->GetTotalSize();
    m_view->SetScrollSizes(MM_TEXT, CSize(total.cx, std::max(0, total.cy - pageHeight)));
    m_view->ScrollToPosition(CPoint(0, std::max(0, m_view->GetScrollPosition().y - pageHeight)));
    m_view->HideNameEdit();
    m_view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    m_nameList.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CFaceNamingDlg::OnCaptionClose()
{
    if (g_faceNamingMode == kFaceNamingMode)
        OnEndNaming();
    else
        SendMessage(WM_CLOSE);
}

void CFaceNamingDlg::OnEndConfirming()
{
    OnCaptionClose();
}

// Escape comes here and skips the commit, the deletions and the pending actions. The flag is
// cleared as soon as the dialog ends, without waiting for the object to be destroyed.
void CFaceNamingDlg::OnCancel()
{
    CCaptionDlg::OnCancel();
    g_faceNamingDialogOpen = 0;
}

void CFaceNamingDlg::OnClose()
{
    CCaptionDlg::OnClose();
    EndDialog(IDCANCEL);
    g_faceNamingDialogOpen = 0;
}

void CFaceNamingDlg::OnScrollDown()
{
    m_nameList.ScrollDown();
    // Moves the focus off the clicked arrow button; OnScrollUp does the same.
    SetFocus();
}

void CFaceNamingDlg::OnScrollUp()
{
    m_nameList.ScrollUp();
    SetFocus();
}

void CFaceNamingDlg::OnPictureButton() {}

void CFaceNamingDlg::NotifyPersonRemoved(const PersonRecord&)
{
    // The catalogue tells the trees of the main window itself once the person is gone.
}

void CFaceNamingDlg::ClearNameEdit(const CString&)
{
    // The list gets its listener in OnCreate before the view exists, so the view can still be null
    // here.
    if (m_view)
        m_view->ClearNameEdit();
}

LRESULT CFaceNamingDlg::OnSelectionCount(WPARAM, LPARAM lParam)
{
    SetSelectedCount(static_cast<int>(lParam));
    // In naming mode the count is also painted as part of the help text, which no control
    // repaints, so it is drawn again at once.
    if (g_faceNamingMode == kFaceNamingMode) {
        CClientDC dc(this);
        DrawNamingHelp(dc);
    }
    return 0;
}

void CFaceNamingDlg::SetSelectedCount(int count)
{
    m_selectedCount = std::max(count, 0);
    GetDlgItem(kSelectedCountId)->SetWindowText(Decimal(m_selectedCount));
}

// Starts dragging a name out of the list. The capture brings the mouse moves and the button
// release to the dialog even over its child windows, with points in dialog client coordinates. The
// name behind wParam belongs to the sender and is copied, because the drag outlasts this message.
LRESULT CFaceNamingDlg::OnNameClicked(WPARAM wParam, LPARAM)
{
    m_dragCursor = ProgramCursor(kDragCursor);
    ::SetCursor(m_dragCursor);
    m_nameDrag = true;
    SetCapture();
    m_draggedName = *reinterpret_cast<const CString*>(wParam);
    return 0;
}

// Starts the opposite drag, faces onto a name. Neither parameter is used, since OnLButtonUp
// applies the name to whatever the view has selected.
LRESULT CFaceNamingDlg::OnFaceDragStart(WPARAM, LPARAM)
{
    m_faceDrag = true;
    m_dragCursor = ProgramCursor(kDragCursor);
    ::SetCursor(m_dragCursor);
    SetCapture();
    return 0;
}

CPoint CFaceNamingDlg::ViewOrigin() const
{
    CRect place;
    m_view->GetWindowRect(&place);
    ScreenToClient(&place);
    return place.TopLeft();
}

// Without a drag this just restores the arrow. During one, the cursor shows whether the pointer is
// still inside the dialog, and the possible target is told: the view for a name, the list for
// faces.
void CFaceNamingDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_nameDrag && !m_faceDrag) {
        ShowArrow();
    } else {
        CRect client;
        GetClientRect(&client);
        ::SetCursor(ProgramCursor(client.PtInRect(point) ? kDragCursor : kDragOutsideCursor));
        if (m_nameDrag)
            m_view->SendMessage(
                WM_NAME_DRAG_OVER, reinterpret_cast<WPARAM>(&m_draggedName), reinterpret_cast<LPARAM>(&point));
        else
            m_nameList.HighlightAt(point.x, point.y);
    }
    CCaptionDlg::OnMouseMove(flags, point);
}

// Gives up the capture and the drag cursor. The caller clears its own drag flag.
void CFaceNamingDlg::EndDrag()
{
    ::ReleaseCapture();
    ShowArrow();
}

void CFaceNamingDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_nameDrag) {
        EndDrag();
        m_nameDrag = false;
        m_draggedName.Empty();
        // The drop message carries no name, just the view's corner and the drop point, both in
        // dialog coordinates. Their difference is the place in the view: a corner at (215, 120)
        // and a drop at (300, 200) give (85, 80).
        CPoint origin = ViewOrigin();
        POINT drop = point;
        m_view->SendMessage(WM_NAME_DROP, reinterpret_cast<WPARAM>(&origin), reinterpret_cast<LPARAM>(&drop));
    } else if (m_faceDrag) {
        EndDrag();
        m_faceDrag = false;
        const CString name = m_nameList.GetNameAt(point.x, point.y);
        m_view->ApplyNameToSelection(name);
    }
    CCaptionDlg::OnLButtonUp(flags, point);
}

BOOL CFaceNamingDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_nameDrag)
        ::SetCursor(m_dragCursor);
    else
        ShowArrow();
    // TRUE ends the cursor handling. Child windows that leave WM_SETCURSOR to the default
    // procedure ask their parent first, so they do not replace the cursor set here.
    return TRUE;
}

HBRUSH CFaceNamingDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const int id = window ? window->GetDlgCtrlID() : 0;
    switch (id) {
    case kSelectedCountId:
    case 0xFFFF:
    case 1151:
    case 1153:
    case 1158:
    case 1156:
    case kHelpAnchorId:
    case 1351:
        dc->SetBkMode(TRANSPARENT);
        dc->SetBkColor(kBackground);
        // The returned brush must outlive the painting of the control, so it is a member and not a
        // local.
        return m_backBrush;
    case kPageCountId:
    case kRemainingId:
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kBlueCount);
        return m_backBrush;
    default:
        return CCaptionDlg::OnCtlColor(dc, window, ctlColor);
    }
}

void CFaceNamingDlg::OnPaint()
{
    // Constructing the paint DC validates the update region; without it Windows would keep sending
    // WM_PAINT. The drawing goes through a client DC, which is not clipped to that region, so the
    // whole decoration is drawn each time.
    CPaintDC paint(this);
    CClientDC dc(this);
    DrawSeparators(dc);
    if (m_mode == kFaceNamingMode)
        DrawNamingHelp(dc);
    else
        DrawConfirmationHelp(dc);
    DrawPaneCaptions(dc);
}

void CFaceNamingDlg::DrawSeparators(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    CRect upButton;
    m_scrollUpButton.GetWindowRect(&upButton);
    ScreenToClient(&upButton);
    CRect grid;
    m_gridPlaceholder.GetWindowRect(&grid);
    ScreenToClient(&grid);
    const int bandTop = BitmapSize(kCaptionMiddleBitmap).cy + 1;
    // The dark strip runs down the right side of the name list and stops 5 pixels above the
    // bottom.
    dc.FillSolidRect(upButton.right, bandTop, kSeparatorWidth, client.Height() - bandTop - 5, kDarkSeparator);
    // The light strip starts where the dark one ends and leaves 7 pixels free at the right: with
    // the button ending at 210 in a client width of 800, it starts at 217, is 576 wide and ends at
    // 793.
    dc.FillSolidRect(upButton.right + kSeparatorWidth, grid.top - 16, client.Width() - upButton.right - 14,
        kSeparatorWidth, kLightSeparator);
}

// Draws label, count and help text in one line, each placed after the measured end of the one
// before, so translated strings of other lengths still fit together. It runs outside WM_PAINT too,
// whenever the selection changes.
void CFaceNamingDlg::DrawNamingHelp(CDC& dc)
{
    CFont font;
    MakeLabelFont(font);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    CRect anchor;
    m_helpAnchor.GetWindowRect(&anchor);
    ScreenToClient(&anchor);
    const CString label = LoadStringResource(kSelectedLabel);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(anchor.left, anchor.top, label);
    const int countLeft = anchor.left + dc.GetTextExtent(label).cx;
    CRect countBox(countLeft, anchor.top, countLeft + 30, anchor.top + 12);
    // Text is drawn transparently, so the old number has to be wiped first or the digits would
    // pile up.
    dc.FillSolidRect(&countBox, kBackground);
    dc.SetTextColor(kCountColour);
    dc.DrawText(Decimal(m_view ? m_view->GetSelectedCount() : 0), &countBox, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(countBox.right, anchor.top, LoadStringResource(kSelectedHelp));
    dc.TextOut(anchor.left, anchor.top + 20, LoadStringResource(kNamingHelp));
    // The font is a local object and must be out of the DC before it is destroyed.
    dc.SelectObject(oldFont);
}

void CFaceNamingDlg::DrawConfirmationHelp(CDC& dc)
{
    CFont font;
    MakeLabelFont(font);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    CRect area;
    m_helpAnchor.GetWindowRect(&area);
    ScreenToClient(&area);
    dc.FillSolidRect(&area, kBackground);
    dc.SetTextColor(RGB(0, 0, 0));
    const int drawn = dc.DrawText(LoadStringResource(kConfirmationHelp), &area, DT_LEFT | DT_TOP);
    // DrawText returns the height of the text it drew, so the hint follows 12 pixels below the
    // help: a text 24 high moves it down by 36.
    area.top += drawn + 12;
    dc.DrawText(LoadStringResource(kConfirmationHint), &area, DT_LEFT | DT_TOP);
    dc.SelectObject(oldFont);
}

void CFaceNamingDlg::DrawPaneCaptions(CDC& dc)
{
    // The strip holds three button states side by side, so a third of its width is one button: a
    // strip of 600 gives a band of 200. Both captions share this size; the lower one sits directly
    // on top of the scroll-up button.
    const CSize band(BitmapSize(kScrollUpStrip).cx / 3, BitmapSize(kPaneCaptionBitmap).cy);
    const int top = BitmapSize(kCaptionMiddleBitmap).cy + 1;
    CRect addBand(6, top, 6 + band.cx, top + band.cy);
    DrawStretchedBitmap(&dc, &addBand, kPaneCaptionBitmap);
    DrawPaneCaption(&dc, &addBand, kAddNameCaption);
    CRect upButton;
    m_scrollUpButton.GetWindowRect(&upButton);
    ScreenToClient(&upButton);
    CRect listBand(upButton.left, upButton.top - band.cy, upButton.left + band.cx, upButton.top);
    DrawStretchedBitmap(&dc, &listBand, kPaneCaptionBitmap);
    DrawPaneCaption(&dc, &listBand, kNameListCaption);
}
