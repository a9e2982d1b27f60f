/*
 * Runs a picture search and collects the folders it finds. A request left in m_searchPath,
 * m_searchKeyword and m_searchMode is carried into the form by ApplySearchRequest; AddResultFolder
 * then moves found folder ids from g_pendingViewNodeIds into the tree, and the checked folders go
 * on to the favourites. The header bar's top is the one free measure of the layout: LimitHeaderTop
 * bounds it, and PlaceAroundHeader derives the form, the tree and the add button from it.
 * OnInitDialog must have attached the controls and made the form before a request is applied.
 */
#include "SearchPane.h"

#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "ComputerDrives.h"
#include "FileSystem.h"
#include "FolderTreePane.h"
#include "PaneDrawing.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "UiFont.h"
#include "WorkQueues.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

constexpr int kCloseButtonId = 1734;
constexpr int kAddFavouritesButtonId = 1546;
constexpr int kHeaderBarId = 1057;
constexpr int kResultTreeId = 1553;

constexpr UINT kSearchCaptionBitmap = 192;
constexpr UINT kCloseBitmap = 781;
constexpr UINT kAddBitmap = 777;
constexpr UINT kCloseTipText = 41303;
constexpr UINT kPaneTitleText = 30136;
constexpr UINT kHeaderTitleText = 42342;
// The folder among the pictures of the pane trees.
constexpr int kFolderImage = 5;
// An item's data: its check box is checked.
constexpr DWORD_PTR kCheckedItem = 1;

constexpr int kSearchCaptionHeight = 20;
constexpr int kSearchCaptionTextLeft = 4;
constexpr int kSearchCaptionTextWidth = 100;
constexpr COLORREF kSearchCaptionShadow = RGB(247, 247, 247);
constexpr COLORREF kSearchCaptionInk = RGB(51, 51, 51);
constexpr COLORREF kPaneBack = RGB(255, 255, 255);
// The header bar's place: 288 pixels below the pane's top with the form's further options hidden, 518 with
// them shown, and never closer than 90 pixels to the pane's bottom.
constexpr int kHeaderTop = 288;
constexpr int kHeaderTopWithOptions = 518;
constexpr int kHeaderBottomRoom = 90;
constexpr int kHeaderHeight = 20;
constexpr int kFormTop = 24;
constexpr int kFormRightGap = 4;
constexpr int kFormBottomGap = 4;
constexpr int kTreeBottomRoom = 50;
constexpr int kAddButtonRightGap = 8;
constexpr int kAddButtonBottomRoom = 35;

// The computer's folder as the menus name it, and the name the location box gives it.
constexpr const char16_t* kComputerName = u"我的电脑";

// GetWindowRect answers in screen coordinates, while MoveWindow on a child wants the parent's
// client coordinates, so the rectangle is converted before it is used for placing.
CRect PlaceInPane(const CWnd& pane, const CWnd& control)
{
    CRect place;
    control.GetWindowRect(&place);
    pane.ScreenToClient(&place);
    return place;
}

} // namespace

BEGIN_MESSAGE_MAP(CSearchPane, CDialog)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(kCloseButtonId, &CSearchPane::OnCloseButton)
ON_BN_CLICKED(kAddFavouritesButtonId, &CSearchPane::OnAddToFavourites)
END_MESSAGE_MAP()

CSearchPane::CSearchPane() = default;

BOOL CSearchPane::PreCreateWindow(CREATESTRUCT& cs)
{
    // For a child window the hMenu field carries the control id, not a menu.
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(IDD));
    return CDialog::PreCreateWindow(cs);
}

void CSearchPane::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kCloseButtonId, m_closeButton);
    DDX_Control(dx, kAddFavouritesButtonId, m_addButton);
    DDX_Control(dx, kHeaderBarId, m_headerBar);
    DDX_Control(dx, kResultTreeId, m_resultTree);
}

BOOL CSearchPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_whiteBrush.CreateSolidBrush(kPaneBack);
    // The form is a child dialog of its own. If it can't be made the pane still opens, which is
    // why later steps ask for its window handle first.
    if (m_searchView.Create(CSuperSearchView::IDD, this))
        m_searchView.SetPane(this);
    m_headerBar.SetTitleId(kHeaderTitleText);
    m_headerBar.SetDragLimits(1);
    m_closeButton.LoadStateBitmap(kCloseBitmap, 3);
    m_closeButton.SetToolTipText(LoadStringResource(kCloseTipText), TRUE);
    m_addButton.LoadStateBitmap(kAddBitmap, 4);
    if (m_treeImages)
        m_resultTree.SetImageList(m_treeImages, TVSIL_NORMAL);
    if (m_searchView.GetSafeHwnd()) {
        FillTypeBox();
        AddAllDrivesEntry();
    }
    // Stays disabled until AddResultFolder puts the first folder into the tree.
    m_addButton.EnableWindow(FALSE);
    return FALSE;
}

// The two spellings of JPEG share one entry, so both are left out of the loop, whatever their
// letter case. A list of .jpg, .jpeg, .png and .bmp gives four entries: the text for every type,
// ".jpg(.jpeg)", ".png" and ".bmp".
void CSearchPane::FillTypeBox()
{
    CComboBox& types = m_searchView.GetTypeBox();
    types.AddString(LoadStringResource(CSuperSearchView::kAllTypesText));
    types.AddString(u".jpg(.jpeg)");
    for (const CString& extension : g_pictureExtensions) {
        if (extension.CompareNoCase(u".jpg") != 0 && extension.CompareNoCase(u".jpeg") != 0)
            types.AddString(extension);
    }
}

// Each root is added with a semicolon before it and the first semicolon is then cut off: "/" and
// "/data" give ";/;/data", and the entry ends in "(/;/data)". Without a fixed drive no entry is
// made.
void CSearchPane::AddAllDrivesEntry()
{
    CString roots;
    for (const CString& root : ListFixedDriveRoots())
        roots += u";" + root;
    if (roots.IsEmpty())
        return;
    roots.Delete(0, 1);
    m_searchView.GetLocationBox().AddString(LoadStringResource(CSuperSearchView::kAllDrivesText) + u"(" + roots + u")");
}

void CSearchPane::ApplySearchRequest()
{
    m_searchView.SetSearchPath(m_searchPath);
    CComboBox& locations = m_searchView.GetLocationBox();
    // From the menus the form is only prepared and the user starts the search; an empty path
    // returns before this method selects a location.
    if (m_searchMode == kFromMenus) {
        m_searchView.SetKeywordText(u"");
        if (m_searchPath.IsEmpty())
            return;
        if (m_searchPath == kComputerName) {
            // The computer is the all-drives entry, always the last.
            locations.SetCurSel(locations.GetCount() - 1);
            return;
        }
        PutFolderInLocationBox(locations, m_searchPath);
        return;
    }
    // The old results go and the form is reset before the keyword and the location are written, so
    // the reset can't undo them. The header returns to its place for hidden options.
    if (!m_searchKeyword.IsEmpty()) {
        ClearResultFolders();
        m_searchView.ResetForm();
        LayoutControls(FALSE);
    }
    m_searchView.SetKeywordText(m_searchKeyword);
    locations.SetCurSel(locations.GetCount() - 1);
    // The search starts last, when the form holds both the keyword and the location. An empty
    // keyword starts nothing.
    if (!m_searchKeyword.IsEmpty())
        m_searchView.OnSearch();
}

// One call takes at most one id from the queue, so it has to be called once for each folder found.
// An empty queue or a folder without a path leaves the tree as it was.
void CSearchPane::AddResultFolder()
{
    int folderId = 0;
    if (!g_pendingViewNodeIds.Take(folderId))
        return;
    // The folder's path without its trailing separator; the root folder keeps its only one.
    const CString path = GetFolderPath(folderId);
    const CString shown = PathWithoutTrailingSeparator(path);
    if (shown.IsEmpty())
        return;
    // Folders are inserted side by side at the top level, which OnAddToFavourites relies on when
    // it walks the root's siblings. They arrive checked, so the user removes the unwanted ones.
    const HTREEITEM item = m_resultTree.InsertItem(shown, kFolderImage, kFolderImage);
    m_resultTree.SetItemData(item, kCheckedItem);
    m_addButton.EnableWindow(TRUE);
}

void CSearchPane::ClearResultFolders()
{
    m_resultTree.DeleteAllItems();
    m_addButton.EnableWindow(FALSE);
}

void CSearchPane::ResetSearchForm()
{
    if (m_searchView.GetSafeHwnd())
        m_searchView.OnStopSearch();
}

void CSearchPane::OnAddToFavourites()
{
    // Every checked folder, the ones scrolled out of sight too.
    std::vector<CString> paths;
    for (HTREEITEM item = m_resultTree.GetRootItem(); item; item = m_resultTree.GetNextSiblingItem(item)) {
        if (m_resultTree.IsChecked(item))
            paths.push_back(m_resultTree.GetItemText(item));
    }
    for (const CString& path : paths) {
        if (path.IsEmpty())
            break;
        // Without an open catalogue the id is 0, and the folder pane is told of nothing; ids above
        // 0 are the ones passed on.
        const int favouriteId = g_mainCatalog ? g_mainCatalog->AddScRecord(PathWithTrailingSeparator(path)) : 0;
        if (favouriteId > 0 && m_folderPane)
            m_folderPane->AddFavourite(favouriteId);
    }
}

void CSearchPane::OnCloseButton()
{
    Close();
}

// The mode and the pending mark are put back before the search is stopped. SendMessage returns
// after the parent has handled the command, and by then the pane is already hidden.
void CSearchPane::Close()
{
    m_searchMode = kFromMenus;
    m_resultsPending = -1;
    ResetSearchForm();
    ShowWindow(SW_HIDE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, command_ids::kShowThumbnailsCommand, 0);
}

// The bottom limit is applied last and so wins over the top one. In a pane 700 pixels high the top
// may lie from 288 to 610; in one 300 high it becomes 210, although that is above 288.
int CSearchPane::LimitHeaderTop(int top) const
{
    CRect client;
    GetClientRect(&client);
    top = std::max(top, client.top + kHeaderTop);
    if (client.bottom - kHeaderBottomRoom < top && client.bottom != kHeaderBottomRoom)
        top = client.bottom - kHeaderBottomRoom;
    return top;
}

void CSearchPane::LayoutControls(BOOL moreOptions)
{
    CRect client;
    GetClientRect(&client);
    // The wished place still passes the limits: with the options shown, a pane 700 pixels high
    // puts the header at 518, but one 560 high puts it at 470.
    PlaceAroundHeader(LimitHeaderTop(client.top + (moreOptions ? kHeaderTopWithOptions : kHeaderTop)));
}

// Expects a top already limited. With the header at 288 in a pane 700 pixels high, the form runs
// from 24 to 284, the tree from 308 to 650, and the add button starts at 665. Sizes that would
// turn negative in a small pane are held at 0.
void CSearchPane::PlaceAroundHeader(int headerTop)
{
    CRect client;
    GetClientRect(&client);
    // The bar spans the pane, which the user may widen.
    m_headerBar.MoveWindow(client.left, headerTop, client.Width(), kHeaderHeight);
    m_searchView.MoveWindow(client.left, client.top + kFormTop, std::max(client.Width() - kFormRightGap, 0),
        std::max(headerTop - client.top - kFormTop - kFormBottomGap, 0));
    const int treeTop = headerTop + kHeaderHeight;
    m_resultTree.MoveWindow(
        client.left, treeTop, client.Width(), std::max(client.bottom - kTreeBottomRoom - treeTop, 0));
    // The button keeps its own size and is moved with the lower right corner.
    const CRect add = PlaceInPane(*this, m_addButton);
    m_addButton.MoveWindow(client.right - kAddButtonRightGap - add.Width(), client.bottom - kAddButtonBottomRoom,
        add.Width(), add.Height());
}

void CSearchPane::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the dialog is still being made, before the controls are attached
    // and the form exists; moving them then would fail.
    if (!m_closeButton.GetSafeHwnd() || !m_addButton.GetSafeHwnd() || !m_headerBar.GetSafeHwnd()
        || !m_resultTree.GetSafeHwnd() || !m_searchView.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const CRect close = PlaceInPane(*this, m_closeButton);
    m_closeButton.MoveWindow(client.right - close.Width(), client.top, close.Width(), close.Height());
    // The header's present top is limited again, not reset, so a place the user dragged it to
    // survives a resize. A top of 500 becomes 310 when the pane shrinks to 400, and stays 310 when
    // it grows again.
    PlaceAroundHeader(LimitHeaderTop(PlaceInPane(*this, m_headerBar).top));
    for (CWnd* child : std::initializer_list<CWnd*>{&m_headerBar, &m_searchView, &m_resultTree}) {
        child->ShowWindow(SW_SHOW);
        child->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

// Paints the whole background itself: the caption band, then white below it. The caption is drawn
// twice, the light copy one pixel right and down and the dark one over it. TRUE tells Windows that
// no further erasing is needed.
BOOL CSearchPane::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    CRect band(client.left, client.top, client.right, client.top + kSearchCaptionHeight);
    DrawStretchedBitmap(dc, &band, kSearchCaptionBitmap);
    const CString caption = u"//" + LoadStringResource(kPaneTitleText);
    CFont* oldFont = dc->SelectObject(&g_uiFont);
    dc->SetBkMode(TRANSPARENT);
    constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    CRect text(band.left + kSearchCaptionTextLeft, band.top,
        band.left + kSearchCaptionTextLeft + kSearchCaptionTextWidth, band.bottom);
    CRect shadow = text;
    shadow.OffsetRect(1, 1);
    dc->SetTextColor(kSearchCaptionShadow);
    dc->DrawText(caption, &shadow, kFormat);
    dc->SetTextColor(kSearchCaptionInk);
    dc->DrawText(caption, &text, kFormat);
    // The shared font must not stay selected in a device context that belongs to the caller.
    dc->SelectObject(oldFont);
    dc->FillSolidRect(CRect(client.left, band.bottom, client.right, client.bottom), kPaneBack);
    return TRUE;
}

// Static controls draw their text without a background on the pane's white; other kinds keep the
// default brush. The brush is a member because the control uses it after this call has returned.
HBRUSH CSearchPane::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    const HBRUSH brush = CDialog::OnCtlColor(dc, window, ctlColor);
    if (ctlColor != CTLCOLOR_STATIC)
        return brush;
    dc->SetBkMode(TRANSPARENT);
    return m_whiteBrush;
}
