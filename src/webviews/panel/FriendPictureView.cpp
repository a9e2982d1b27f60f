/*
 * Runs a view that shows one service page of a friend's pictures as a thumbnail grid, with a link
 * header above it and a page chooser between them. The owner and the pager must be attached before
 * a page can load; until then the null checks turn most handlers into no-ops. A load empties the
 * owner's page, fetches on a worker, then fills that page, resets the pager and lays out the view
 * again. Painting, keys, drags and the photo page commands all read that same page through the
 * pager's first element plus a cell number. Derived views supply the fetch, the header and its
 * clicks.
 */
#include "FriendPictureView.h"

#include "Clipboard.h"
#include "ConnectionLostMessage.h"
#include "DC.h"
#include "DesktopOpen.h"
#include "Dialog.h"
#include "FriendViewOwner.h"
#include "Gdi.h"
#include "MenuEx.h"
#include "PageChooserRows.h"
#include "ProgramCommandIds.h"
#include "ServiceAddress.h"
#include "StringTable.h"
#include "UiFont.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WebPhotoPage.h"
#include "WebPicDownloader.h"
#include "WebServiceClient.h"
#include "WebServiceEndpoints.h"
#include "WebThumbPager.h"
#include "WebViewLook.h"
#include "WinUser.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr UINT kHeaderStripBitmap = 63;
constexpr UINT kHeaderArrowBitmap = 64;
constexpr UINT kViewHandCursor = 137;
constexpr UINT kDropAcceptedCursor = 447;
constexpr UINT kDropRefusedCursor = 448;
constexpr UINT kViewPictureMenu = 495;
constexpr UINT kFriendsCrumbText = 42254; // "好友的相册": its first two characters are the first link
constexpr UINT kShownTotalRow = 41442; // "允许查看  %d张图片"
// The picture menu's items that a friend's picture does not offer: download, add to a web album, delete.
constexpr std::array<UINT, 3> kOwnPictureCommands{32813, 41904, 32821};
// The distance must exceed this: a move of 8 pixels on an axis is still a click, 9 makes it a
// drag.
constexpr int kDragThreshold = 8;
constexpr COLORREF kCrumbLinkColor = RGB(234, 237, 244);
constexpr COLORREF kCrumbHoverColor = RGB(255, 255, 255);
// The first link's area: up to the arrow's tip.
constexpr std::array<POINT, 5> kFriendsCrumbPolygon{{{0, 0}, {36, 0}, {48, 9}, {36, 18}, {0, 18}}};

// Copies the bitmap resource at its own size, or stretched over the width given.
void DrawHeaderBitmap(CDC& dc, UINT bitmapId, int x, int stretchWidth)
{
    // A resource that fails to load is skipped without a sign, so the header is still painted,
    // just without that piece.
    CBitmap bitmap;
    BITMAP info{};
    CDC bitmapDc;
    if (!bitmap.LoadBitmap(bitmapId) || !bitmap.GetBitmap(&info) || !bitmapDc.CreateCompatibleDC(&dc))
        return;
    CBitmap* const old = bitmapDc.SelectObject(&bitmap);
    if (stretchWidth > 0)
        dc.StretchBlt(x, 0, stretchWidth, CFriendPictureView::kHeaderHeight, &bitmapDc, 0, 0, info.bmWidth,
            info.bmHeight, SRCCOPY);
    else
        dc.BitBlt(x, 0, info.bmWidth, info.bmHeight, &bitmapDc, 0, 0, SRCCOPY);
    bitmapDc.SelectObject(old);
}

bool PutTextOnClipboard(const CString& text)
{
    // Empty text returns before the clipboard is opened, so copying with nothing selected leaves
    // the user's earlier clipboard content in place.
    if (text.IsEmpty() || !OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const bool stored = SetClipboardText(text) != FALSE;
    CloseClipboard();
    return stored;
}

} // namespace

IMPLEMENT_DYNAMIC(CFriendPictureView, CFormView)

BEGIN_MESSAGE_MAP(CFriendPictureView, CFormView)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_MENUCHAR()
ON_COMMAND(command_ids::kOpenWebPageCommand, &CFriendPictureView::OnOpenPhotoPage)
ON_COMMAND(command_ids::kCopyWebLinkCommand, &CFriendPictureView::OnCopyPhotoLink)
END_MESSAGE_MAP()

CFriendPictureView::CFriendPictureView(UINT templateId, UINT comboId, UINT focusButtonId)
    : CFormView(templateId),
      m_comboId(comboId),
      m_focusButtonId(focusButtonId)
{}

void CFriendPictureView::PostNcDestroy()
{
    // The call's end is carried to this window: it stops before the view goes.
    m_call.Stop();
    // The base class deletes the view object here, so no member may be touched after this call.
    CFormView::PostNcDestroy();
}

// Keeps plain pointers to both objects, which the caller owns and must keep alive as long as the
// view uses them. The grid is made here and not in the constructor because it needs the pager,
// which is why the other methods test m_grid first.
void CFriendPictureView::AttachPager(CWebPicDownloader& downloader, CWebThumbPager& pager)
{
    m_downloader = &downloader;
    m_pager = &pager;
    m_grid = std::make_unique<CWebThumbGrid>(pager, kGridTop);
}

void CFriendPictureView::DoDataExchange(CDataExchange* dx)
{
    CFormView::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(m_comboId), m_pageCombo);
    DDX_Control(dx, static_cast<int>(m_focusButtonId), m_focusButton);
}

void CFriendPictureView::OnInitialUpdate()
{
    // The base call runs the data exchange that binds the chooser and the focus button to their
    // windows, so the font and the focus can be set only after it. A resize can arrive earlier,
    // hence the GetSafeHwnd checks elsewhere.
    CFormView::OnInitialUpdate();
    m_pageCombo.SetFont(&g_uiFont);
    FocusGrid();
    SetScrollSizes(MM_TEXT, CSize(1, 100), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
}

void CFriendPictureView::FocusGrid()
{
    if (m_focusButton.GetSafeHwnd())
        m_focusButton.SetFocus();
}

// --- Layout and painting.

void CFriendPictureView::Relayout()
{
    // Without pictures nothing is laid out, and the chooser is not hidden from here either: that
    // takes a direct call of PlacePageChooser.
    if (!m_grid || !ShowsPictures())
        return;
    CRect client;
    GetClientRect(&client);
    m_grid->SetClientSize(client.Width(), client.Height());
    // The content is one pixel wide, so no horizontal scroll bar appears. The position is read
    // back afterwards because a shorter page can pull the scroll position up, and the grid has to
    // hit-test and paint at the position really in force.
    SetScrollSizes(MM_TEXT, CSize(1, m_grid->ScrollHeight()), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
    m_grid->SetScrollY(GetScrollPosition().y);
    PlacePageChooser();
    Invalidate(FALSE);
}

void CFriendPictureView::PlacePageChooser()
{
    if (!m_pageCombo.GetSafeHwnd())
        return;
    if (!ShowsPictures()) {
        m_pageCombo.ShowWindow(SW_HIDE);
        return;
    }
    CRect client;
    GetClientRect(&client);
    m_pageCombo.MoveWindow(client.left, kHeaderHeight, client.Width(), kChooserHeight);
    m_pageCombo.ShowWindow(SW_SHOW);
}

void CFriendPictureView::RebuildPageChooser(int shownTotal)
{
    if (!m_pageCombo.GetSafeHwnd())
        return;
    // Only the number of page rows is capped; the total itself is passed on whole, so row 0 still
    // tells the service's figure.
    const int pages = PagesHolding(shownTotal, CWebThumbPager::kPageSize);
    RebuildPageChooserRows(m_pageCombo, shownTotal, std::min(pages, kMostChooserPages), kShownTotalRow);
}

void CFriendPictureView::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    Relayout();
}

BOOL CFriendPictureView::OnScrollBy(CSize scroll, BOOL doScroll)
{
    const BOOL moved = CFormView::OnScrollBy(scroll, doScroll);
    // Scrolling moves the child windows with the content: the chooser goes back under the header.
    if (m_grid)
        m_grid->SetScrollY(GetScrollPosition().y);
    PlacePageChooser();
    Invalidate(FALSE);
    return moved;
}

BOOL CFriendPictureView::OnEraseBkgnd(CDC*)
{
    // Claims the background is already erased. OnDraw covers the whole client area from its
    // buffer, and an erase before that would flicker.
    return TRUE;
}

std::vector<CString> CFriendPictureView::PageWebIds() const
{
    std::vector<CString> webIds;
    if (!m_owner || !m_pager)
        return webIds;
    // After a failed load the pager may still count the previous page while the owner's list is empty.
    const std::vector<WebPictureInfo>& records = m_owner->PicturePage().records;
    // With First 0, End 20 and 7 records, the ids of elements 0 to 6 are returned; with no records
    // the loop does not run.
    const int end = std::min(m_pager->End(), static_cast<int>(records.size()));
    for (int i = m_pager->First(); i < end; ++i)
        webIds.push_back(records[static_cast<std::size_t>(i)].webId);
    return webIds;
}

// Draws everything into a bitmap of the client's size and copies it to the window in one step. The
// buffer works in client coordinates, so the grid is told the scroll position instead of the DC
// being shifted.
void CFriendPictureView::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC buffer;
    CBitmap picture;
    if (!buffer.CreateCompatibleDC(dc) || !picture.CreateCompatibleBitmap(dc, client.Width(), client.Height()))
        return;
    CBitmap* const old = buffer.SelectObject(&picture);
    buffer.FillSolidRect(&client, CWebThumbGrid::kBackground);
    if (ShowsPictures() && m_grid && m_downloader) {
        m_grid->SetClientSize(client.Width(), client.Height());
        m_grid->SetScrollY(GetScrollPosition().y);
        // Paint hands back the ids whose thumbnails need fetching again. Those still found in the
        // owner's page are requested anew and the downloader is started; ids no longer there are
        // dropped.
        const std::vector<CString> refetch = m_grid->Paint(buffer, PageWebIds(), *m_downloader, nullptr);
        std::vector<WebPictureInfo> again;
        for (const CString& webId : refetch)
            if (const WebPictureInfo* found = m_owner->PicturePage().Find(webId))
                again.push_back(*found);
        if (!again.empty()) {
            m_downloader->RefreshThumbnails(again);
            m_downloader->Start();
        }
    }
    // Comes after the grid so that rows scrolled up under the header are covered by it.
    DrawHeader(buffer);
    // The view's DC is in content coordinates.
    const CPoint scroll = GetScrollPosition();
    dc->BitBlt(scroll.x, scroll.y, client.Width(), client.Height(), &buffer, 0, 0, SRCCOPY);
    // Locals are destroyed in reverse order, so the bitmap goes before the DC. GDI does not delete
    // a bitmap that is still selected, so the old one has to go back in first.
    buffer.SelectObject(old);
}

int CFriendPictureView::HeaderTextWidth(const CString& text)
{
    CClientDC dc(this);
    CFont* const old = dc.SelectObject(&g_uiFont);
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return width;
}

// The order is back to front: the strip over the full width, a 36 by 18 tab taken from the
// polygon's corners, the link text, then the arrow, which begins at x 36 where the tab ends.
void CFriendPictureView::DrawHeaderStart(CDC& dc, int width, bool hoverFriends) const
{
    DrawHeaderBitmap(dc, kHeaderStripBitmap, 0, width);
    dc.FillSolidRect(0, 0, kFriendsCrumbPolygon[1].x, kFriendsCrumbPolygon[3].y, kWebHeaderTabColor);
    CFont* const old = dc.SelectObject(&g_uiFont);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(hoverFriends ? kCrumbHoverColor : kCrumbLinkColor);
    dc.TextOut(6, 3, LoadStringResource(kFriendsCrumbText).Left(2));
    dc.SelectObject(old);
    DrawArrow(dc, 36);
}

void CFriendPictureView::DrawArrow(CDC& dc, int x) const
{
    DrawHeaderBitmap(dc, kHeaderArrowBitmap, x, 0);
}

// Takes client coordinates and ignores scrolling, as the header stays in place. The slanted edge
// counts: (40, 9) is inside the arrow's tip, while (46, 2) is above it and outside.
bool CFriendPictureView::InFriendsCrumb(CPoint point) const
{
    CRgn crumb;
    return crumb.CreatePolygonRgn(kFriendsCrumbPolygon.data(), static_cast<int>(kFriendsCrumbPolygon.size()), WINDING)
        && crumb.PtInRegion(point.x, point.y);
}

// --- Loading.

void CFriendPictureView::LoadPage(int page, std::function<void()> afterLoad)
{
    if (!m_owner || !m_pager || !m_downloader)
        return;
    // The old page is emptied at once, so during the load the view shows no pictures, and after a
    // failed load it stays empty.
    m_owner->PicturePage().Clear();
    m_pager->ClearCache();
    Invalidate(FALSE);
    // The worker writes into these shared holders and not into the owner's page, which the view's
    // thread may be painting from. The callback moves the result over only when the call is done.
    auto pictures = std::make_shared<std::vector<WebPictureInfo>>();
    auto total = std::make_shared<std::int32_t>(0);
    m_call.Start(
        GetSafeHwnd(),
        [fetch = MakePageFetch(), page, pictures, total](
            CWebServiceClient& client) { return fetch(client, page, *pictures, *total); },
        [this, pictures, total, afterLoad = std::move(afterLoad)](int result) {
            ReportCallResult(result);
            if (result != kCallDone)
                return;
            // The pager is given the owner's records, so they have to be filled before it is
            // pointed at them. The layout follows the pager's reset, and afterLoad comes last so
            // it finds the chooser already rebuilt.
            m_owner->PicturePage().Fill(std::move(*pictures), *total);
            m_pager->PageFriendPictures(m_owner->PicturePage().records, *m_downloader);
            m_grid->PageChanged();
            // The owner rebuilds the chooser from the new total before the thumbnails are queued.
            m_pager->Reset(1);
            Relayout();
            if (afterLoad)
                afterLoad();
        });
}

// Only kCallFailed is passed on; other results end quietly. The message is posted, so its handler
// runs after the call's callback has returned.
void CFriendPictureView::ReportCallResult(int result)
{
    // A fault was logged by the client; a service without answer signs the user out with a message.
    if (result == kCallFailed && m_owner)
        if (const HWND window = m_owner->ConnectionLostWindow())
            ::PostMessage(window, WM_WEB_CONNECTION_LOST, 0, -1);
}

void CFriendPictureView::LeaveToFriendList()
{
    // Stopped first, since the end of a running load would otherwise fill the page shared with the
    // other view after this one has been left.
    m_call.Stop();
    ShowWindow(SW_HIDE);
    if (m_owner)
        m_owner->ShowFriendList();
}

void CFriendPictureView::OnPageSelChange()
{
    // Rows match service pages one to one: row 3 loads page 3. Row 0 holds the total and -1 means
    // no selection, so neither loads anything.
    const int row = m_pageCombo.GetCurSel();
    if (row < 1)
        return;
    // Loading rebuilds the chooser: the chosen page is selected again once it is shown.
    LoadPage(row, [this, row] { m_pageCombo.SetCurSel(row); });
}

void CFriendPictureView::OnPageCloseUp()
{
    FocusGrid();
}

// --- Mouse.

void CFriendPictureView::SetCursorResource(UINT id)
{
    if (const HCURSOR cursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id)))
        ::SetCursor(cursor);
}

// The header gets the press first, and the grid sees it only if the header declines. A press on
// empty ground starts a selection band and captures the mouse at once; one on a cell merely arms a
// drag, with the capture left to the first move. With Ctrl held no drag is armed.
void CFriendPictureView::OnLButtonDown(UINT flags, CPoint point)
{
    m_pressPoint = point;
    m_dragging = false;
    if (OnHeaderPress(point) || !ShowsPictures() || !m_grid)
        return;
    const CWebThumbGrid::PressResult pressed = m_grid->Press(point, flags);
    if (pressed.bandStarted) {
        SetCapture();
        FocusGrid();
    } else if (pressed.cell >= 0 && !(flags & MK_CONTROL)) {
        m_dragArmed = true;
        SetCursorResource(kViewHandCursor);
    }
    if (pressed.repaint)
        Invalidate(FALSE);
}

void CFriendPictureView::OnMouseMove(UINT, CPoint point)
{
    // An armed drag takes every move, so hover highlights and the band do not change until the
    // button is released.
    if (m_dragArmed) {
        TrackDrag(point);
        return;
    }
    const bool hoverFriends = InFriendsCrumb(point);
    bool repaint = hoverFriends != m_hoverFriendsCrumb;
    m_hoverFriendsCrumb = hoverFriends;
    if (ShowsPictures() && m_grid) {
        if (m_grid->Move(point))
            repaint = true;
        if (m_grid->HoveredCell() >= 0)
            SetCursorResource(kViewHandCursor);
    }
    if (hoverFriends)
        SetCursorResource(kViewHandCursor);
    if (repaint)
        Invalidate(FALSE);
}

void CFriendPictureView::TrackDrag(CPoint client)
{
    if (GetCapture() != this)
        SetCapture();
    const bool moved
        = std::abs(client.x - m_pressPoint.x) > kDragThreshold || std::abs(client.y - m_pressPoint.y) > kDragThreshold;
    // Once set, this lasts until the release. After a press at (100, 50), a move to (109, 50) sets
    // it, and moving back to the start does not turn the drag into a click again.
    m_dragging = m_dragging || moved;
    CRect own;
    GetClientRect(&own);
    // Back over the view itself no target may stay marked, so the drop is ended. The cursor here
    // follows the present distance from the press point, not the lasting flag.
    if (own.PtInRect(client)) {
        if (IWebDropTargets* targets = DropTargets())
            targets->EndDrop();
        SetCursorResource(moved ? kDropAcceptedCursor : kViewHandCursor);
        return;
    }
    CPoint screen = client;
    ClientToScreen(&screen);
    IWebDropTargets* targets = DropTargets();
    const WebDropTarget target = targets ? targets->TrackDrop(screen) : WebDropTarget{};
    SetCursorResource(target.TakesPictures() ? kDropAcceptedCursor : kDropRefusedCursor);
}

// Called on every release, also after a plain click, with drop false. That case and a release
// inside the view only end the tracking; a release outside asks the targets what lies under the
// screen point.
void CFriendPictureView::EndDrag(bool drop, CPoint client)
{
    IWebDropTargets* targets = DropTargets();
    if (!targets)
        return;
    CRect own;
    GetClientRect(&own);
    if (!drop || own.PtInRect(client)) {
        targets->EndDrop();
        return;
    }
    CPoint screen = client;
    ClientToScreen(&screen);
    if (const WebDropTarget target = targets->Drop(screen); target.TakesPictures())
        DropOn(target);
}

IWebDropTargets* CFriendPictureView::DropTargets() const
{
    return m_owner ? m_owner->DropTargets() : nullptr;
}

void CFriendPictureView::OnLButtonUp(UINT flags, CPoint point)
{
    // Saved before the flags are cleared, because it decides both the drop and whether the header
    // hears of the release: the end of a drag must not also follow a header link.
    const bool wasDragging = m_dragArmed && m_dragging;
    m_dragArmed = false;
    if (GetCapture() == this)
        ReleaseCapture();
    EndDrag(wasDragging, point);
    if (ShowsPictures() && m_grid && m_grid->Release(point, flags))
        Invalidate(FALSE);
    if (!wasDragging)
        OnHeaderRelease(point);
    m_dragging = false;
    // Reset only after OnHeaderRelease, so a derived view can still compare the release with the
    // place of the press.
    m_pressPoint = CPoint(-1, -1);
}

void CFriendPictureView::OnLButtonDblClk(UINT, CPoint point)
{
    if (!ShowsPictures() || !m_grid)
        return;
    const int cell = m_grid->HitTest(point);
    if (cell < 0)
        return;
    SetCursorResource(kViewHandCursor);
    // The photo page command opens the first selected picture, so the cell under the mouse is made
    // the only selection beforehand.
    m_grid->SelectOnly(cell);
    OnOpenPhotoPage();
}

void CFriendPictureView::OnRButtonUp(UINT, CPoint point)
{
    if (!ShowsPictures() || !m_grid)
        return;
    const int cell = m_grid->HitTest(point);
    // A right click on one of several selected cells shows no menu and keeps the selection, as the
    // menu's commands work on a single picture. A click on an unselected cell selects it alone and
    // goes on.
    if (cell < 0 || (m_grid->IsSelected(cell) && m_grid->Selection().size() > 1))
        return;
    m_grid->SelectOnly(cell);
    // Paints the new selection immediately, before the menu opens and runs its own message loop.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ShowContextMenu(point);
}

void CFriendPictureView::ShowContextMenu(CPoint client)
{
    CMenuEx menu;
    if (!menu.LoadOwnerDrawMenu(kViewPictureMenu))
        return;
    CMenu* pictureMenu = menu.GetSubMenu(0);
    if (!pictureMenu)
        return;
    for (const UINT command : kOwnPictureCommands)
        pictureMenu->RemoveMenu(command, MF_BYCOMMAND);
    // Built after the removals, so that keys exist only for the items left. The table is a member
    // because OnMenuChar needs it while TrackPopupMenu is still running.
    m_menuKeys.Build(*pictureMenu);
    CPoint screen = client;
    ClientToScreen(&screen);
    pictureMenu->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

LRESULT CFriendPictureView::OnMenuChar(UINT character, UINT, CMenu*)
{
    return m_menuKeys.Answer(*this, character);
}

// --- Keys.

BOOL CFriendPictureView::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN || !ShowsPictures() || !m_grid)
        return CFormView::PreTranslateMessage(msg);
    // Every key goes to the grid, the chooser's included.
    const CWebThumbGrid::KeyResult key = m_grid->KeyDown(static_cast<UINT>(msg->wParam), GetKeyState(VK_CONTROL) < 0);
    // The position is read back after scrolling, since the request may be cut to the scroll range.
    // The chooser moved along with the content and is put back.
    if (key.scrollTo) {
        ScrollToPosition(CPoint(0, *key.scrollTo));
        m_grid->SetScrollY(GetScrollPosition().y);
        PlacePageChooser();
        Invalidate(FALSE);
    }
    if (key.repaint)
        Invalidate(FALSE);
    // Key presses are consumed even when the grid does nothing with them, so the chooser and
    // accelerators do not see them while pictures are shown.
    return TRUE;
}

// --- The photo page.

CString CFriendPictureView::SelectedPhotoPageAddress() const
{
    if (!m_grid || !m_pager || !m_owner || m_grid->Selection().empty())
        return {};
    const int cell = m_grid->Selection().front();
    const std::vector<WebPictureInfo>& records = m_owner->PicturePage().records;
    // Cells count from the pager's first element: with First 20, cell 3 is record 23. A cell
    // beyond the last record yields an empty address, and the commands then do nothing.
    const int element = m_pager->First() + cell;
    if (cell < 0 || element >= static_cast<int>(records.size()))
        return {};
    const WebPictureInfo* picture = m_owner->PicturePage().Find(records[static_cast<std::size_t>(element)].webId);
    return picture ? WebPhotoPageAddress(*picture) : CString();
}

void CFriendPictureView::OnOpenPhotoPage()
{
    if (const CString address = SelectedPhotoPageAddress(); !address.IsEmpty())
        OpenWithDesktop(address);
}

void CFriendPictureView::OnCopyPhotoLink()
{
    PutTextOnClipboard(SelectedPhotoPageAddress());
}

// --- Drops.

std::vector<CString> CFriendPictureView::SelectedWebIds() const
{
    std::vector<CString> webIds;
    if (!m_grid || !m_pager || !m_owner)
        return webIds;
    const std::vector<WebPictureInfo>& records = m_owner->PicturePage().records;
    // Keeps the selection's order and leaves out cells that have no record behind them.
    for (const int cell : m_grid->Selection()) {
        const int element = m_pager->First() + cell;
        if (cell >= 0 && element < static_cast<int>(records.size()))
            webIds.push_back(records[static_cast<std::size_t>(element)].webId);
    }
    return webIds;
}

void CFriendPictureView::DropOn(const WebDropTarget& target)
{
    if (!m_owner)
        return;
    const std::vector<CString> webIds = SelectedWebIds();
    // The records are copied into a table by web id, so the jobs are made from copies and not from
    // pointers into the owner's page, which the next load clears.
    std::map<CString, WebPictureInfo> pictures;
    for (const CString& webId : webIds)
        if (const WebPictureInfo* picture = m_owner->PicturePage().Find(webId))
            pictures.emplace(webId, *picture);
    QueueDownloads(webIds, pictures, DropDestination(target));
}

void CFriendPictureView::QueueDownloads(const std::vector<CString>& webIds,
    const std::map<CString, WebPictureInfo>& pictures, const DownloadDestination& destination)
{
    if (m_owner && !webIds.empty())
        m_owner->QueueDownloads(MakeDownloadJobs(webIds, destination, pictures, DownloadedPictures::Friends));
}
