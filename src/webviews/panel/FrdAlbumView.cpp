/*
 * Shows a friend's albums in a tree and, after a click on one, that album's pictures page by page
 * in the same view. m_mode decides which of the two is on display; painting, sizing, header clicks
 * and drops branch on it. The album records live in the owner's shelf: tree items and m_album hold
 * only their addresses, so they are good only as long as the shelf keeps those records.
 * ShowAlbumList fills the shelf or reuses it, OpenAlbum switches to the pictures, and a dropped
 * album ends up in QueueAlbum. SetFriend has to come before ShowAlbumList, which reads the
 * friend's id.
 */
#include "FrdAlbumView.h"

#include "CommCtrl.h"
#include "DC.h"
#include "FriendViewOwner.h"
#include "MessageDlg.h"
#include "StringTable.h"
#include "UiFont.h"
#include "Unicode.h"
#include "WebServiceClient.h"
#include "WebThumbPager.h"
#include "WebViewLook.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace {

constexpr UINT kAlbumsCrumbText = 42254; // "好友的相册": from its third character on, the second link
constexpr UINT kNewWebAlbumName = 42318; // "新建网络相册": for an album whose name cannot name a folder
constexpr UINT kMessageBoxOkKind = 0;
constexpr COLORREF kAlbumPlaceColor = RGB(63, 66, 75);
constexpr COLORREF kAlbumLinkColor = RGB(234, 237, 244);
constexpr COLORREF kAlbumLinkHoverColor = RGB(255, 255, 255);
constexpr SHORT kAlbumItemHeight = 22;

CString FriendAlbumItemText(const WebAlbumInfo& album)
{
    // Format takes variable arguments, so the shortened name goes in as a plain string pointer. An
    // album "Trip" with 12 pictures becomes "Trip(12)".
    CString text;
    text.Format(u"%s(%d)", static_cast<LPCTSTR>(album.name.Left(WebAlbumInfo::kNameLength)), album.picCount);
    return text;
}

} // namespace

IMPLEMENT_DYNCREATE(CFrdAlbumView, CFriendPictureView)

BEGIN_MESSAGE_MAP(CFrdAlbumView, CFriendPictureView)
ON_WM_SIZE()
ON_WM_SETCURSOR()
ON_NOTIFY(NM_CLICK, CFrdAlbumView::kAlbumTreeId, &CFrdAlbumView::OnAlbumClick)
ON_NOTIFY(TVN_BEGINDRAG, CFrdAlbumView::kAlbumTreeId, &CFrdAlbumView::OnAlbumBeginDrag)
ON_CONTROL(CBN_SELCHANGE, CFrdAlbumView::kPageComboId, &CFrdAlbumView::OnPageSelChange)
ON_CONTROL(CBN_CLOSEUP, CFrdAlbumView::kPageComboId, &CFrdAlbumView::OnPageCloseUp)
END_MESSAGE_MAP()

CFrdAlbumView::CFrdAlbumView() : CFriendPictureView(IDD, kPageComboId, kFocusButtonId) {}

void CFrdAlbumView::DoDataExchange(CDataExchange* dx)
{
    CFriendPictureView::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(kAlbumTreeId), m_albumTree);
}

void CFrdAlbumView::OnInitialUpdate()
{
    CFriendPictureView::OnInitialUpdate();
    // The tree can be set up only after the base call, once DoDataExchange has bound m_albumTree
    // to its window.
    m_albumTree.SetItemHeight(kAlbumItemHeight);
    m_albumTree.SetFont(&g_uiFont);
    m_albumTree.ShowScrollBar(SB_HORZ, FALSE);
    SetMode(kAlbumListMode);
}

void CFrdAlbumView::OnSize(UINT type, int cx, int cy)
{
    CFriendPictureView::OnSize(type, cx, cy);
    // The album list scrolls inside the tree, so the view itself gets a 1 by 1 scroll area and
    // needs no scroll bars of its own.
    if (!ShowsPictures())
        SetScrollSizes(MM_TEXT, CSize(1, 1));
    PlaceAlbumTree();
}

void CFrdAlbumView::PlaceAlbumTree()
{
    // A size message can arrive before the tree is bound to its window.
    if (!m_albumTree.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // The tree takes everything below the header. The lower limit of 0 keeps the height from going
    // negative while the view is shorter than the header, as with the empty rectangle it is
    // created with.
    m_albumTree.MoveWindow(0, kHeaderHeight, client.Width(), std::max(0, client.Height() - kHeaderHeight));
}

// --- The album list.

void CFrdAlbumView::ShowAlbumList()
{
    ShowAlbumListMode();
    if (!m_owner)
        return;
    CFriendAlbumShelf& shelf = m_owner->AlbumShelf();
    // Albums already on the shelf are shown at once, without a service call.
    if (shelf.IsLoaded(m_friend.friendId)) {
        FillAlbumTree();
        return;
    }
    m_albumTree.DeleteAllItems();
    // The fetch fills this vector and the completion empties it; shared ownership keeps it alive
    // until both are done with it.
    auto albums = std::make_shared<std::vector<WebAlbumInfo>>();
    m_call.Start(
        GetSafeHwnd(),
        [friendId = m_friend.friendId, albums](
            CWebServiceClient& client) { return client.GetFriendAlbums(friendId, *albums); },
        [this, friendId = m_friend.friendId, albums](int result) {
            ReportCallResult(result);
            if (result != kCallDone)
                return;
            // The albums are stored under the friend they were requested for, even if the view
            // shows another friend by now.
            m_owner->AlbumShelf().Take(friendId, std::move(*albums));
            // The user may have moved to another friend or opened an album in the meantime; then
            // the tree is left alone.
            if (m_friend.friendId == friendId && m_mode == kAlbumListMode)
                FillAlbumTree();
        });
}

void CFrdAlbumView::FillAlbumTree()
{
    // Old items are removed first because each one carries the address of a shelf record, not a
    // copy.
    m_albumTree.DeleteAllItems();
    if (!m_owner)
        return;
    for (WebAlbumInfo* album : m_owner->AlbumShelf().AlbumsOf(m_friend.friendId)) {
        const HTREEITEM item = m_albumTree.InsertItem(FriendAlbumItemText(*album));
        m_albumTree.SetItemData(item, reinterpret_cast<DWORD_PTR>(album));
    }
    if (!m_albumTree.IsWindowEnabled())
        m_albumTree.EnableWindow(TRUE);
}

void CFrdAlbumView::ShowAlbumListMode()
{
    // A call still running in m_call is stopped before the album it may concern is forgotten;
    // ShowAlbumList then starts its own call on the same object.
    m_call.Stop();
    m_album = nullptr;
    SetMode(kAlbumListMode);
    SetScrollSizes(MM_TEXT, CSize(1, 1));
    m_pageCombo.ShowWindow(SW_HIDE);
    // Without the pictures' scroll bar the list takes the whole width again.
    PlaceAlbumTree();
    m_albumTree.ShowWindow(SW_SHOW);
    if (m_owner)
        m_owner->SetViewMode(IFriendViewOwner::kAlbumViewMode);
    Invalidate(FALSE);
}

WebAlbumInfo* CFrdAlbumView::SelectedAlbum() const
{
    // With no selection the result is null, which the drag and drop code takes as nothing to do.
    const HTREEITEM item = m_albumTree.GetSelectedItem();
    return item ? reinterpret_cast<WebAlbumInfo*>(m_albumTree.GetItemData(item)) : nullptr;
}

void CFrdAlbumView::OnAlbumClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // The handler makes no use of the notification header, so the click is located from the
    // cursor, turned into tree coordinates. A click beside the items hits nothing and is ignored.
    CPoint cursor;
    GetCursorPos(&cursor);
    m_albumTree.ScreenToClient(&cursor);
    const HTREEITEM hit = m_albumTree.HitTest(cursor);
    if (!hit || !m_albumTree.GetSelectedItem())
        return;
    if (auto* album = reinterpret_cast<WebAlbumInfo*>(m_albumTree.GetItemData(hit)))
        OpenAlbum(*album);
}

void CFrdAlbumView::OpenAlbum(WebAlbumInfo& album)
{
    // MakePageFetch reads the id from m_album, so the album is set before the first page is
    // loaded.
    m_album = &album;
    SetMode(kPictureMode);
    m_albumTree.ShowWindow(SW_HIDE);
    ScrollToPosition(CPoint(0, 0));
    PlacePageChooser();
    FocusGrid();
    LoadPage(1);
    Relayout();
}

CFriendPictureView::PageFetch CFrdAlbumView::MakePageFetch() const
{
    // The id is captured by value: the fetch does not touch m_album, which may be cleared or
    // changed while it runs. Without an album the id is empty.
    return [albumId = m_album ? m_album->id : CString()](
               CWebServiceClient& client, int page, std::vector<WebPictureInfo>& pictures, std::int32_t& total) {
        return client.GetFriendAlbumPictures(albumId, page, CWebThumbPager::kPageSize, total, pictures);
    };
}

// --- The header.

CString CFrdAlbumView::AlbumsCrumbText() const
{
    // Mid(2) drops the leading "好友" of the resource text and the friend's own name takes its
    // place, giving the name, a space and "的相册".
    return m_friend.name + u" " + LoadStringResource(kAlbumsCrumbText).Mid(2);
}

bool CFrdAlbumView::InAlbumsCrumb(CPoint point)
{
    const int width = HeaderTextWidth(AlbumsCrumbText());
    // The outline is a tab with a notch on the left and a point on the right. For a text 60 wide
    // it runs from x 36 to 104 along the top and bottom, with the notch at 48 and the tip at 116.
    const std::array<POINT, 6> polygon{
        {{36, 0}, {width + 44, 0}, {width + 56, 9}, {width + 44, 18}, {36, 18}, {48, 9}}};
    CRgn crumb;
    return crumb.CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), WINDING)
        && crumb.PtInRegion(point.x, point.y);
}

void CFrdAlbumView::DrawHeader(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    DrawHeaderStart(dc, client.Width(), m_hoverFriendsCrumb);
    CFont* const old = dc.SelectObject(&g_uiFont);
    const CString albums = AlbumsCrumbText();
    if (!ShowsPictures()) {
        dc.SetTextColor(kAlbumPlaceColor);
        dc.TextOut(54, 3, albums);
    } else {
        // The cursor is read at paint time, so the link's colour matches where the mouse is at
        // each redraw.
        CPoint cursor;
        GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        const int width = dc.GetTextExtent(albums).cx;
        // A link back to the albums: a tab like the first link's, which the arrow after it ends.
        dc.FillSolidRect(48, 0, width + 10, 18, kWebHeaderTabColor);
        dc.SetTextColor(InAlbumsCrumb(cursor) ? kAlbumLinkHoverColor : kAlbumLinkColor);
        dc.TextOut(54, 3, albums);
        // For a text 60 wide the tab covers x 48 to 118, and the arrow starts exactly there; the
        // album's name follows at 134.
        DrawArrow(dc, width + 58);
        dc.SetTextColor(kAlbumPlaceColor);
        if (m_album)
            dc.TextOut(width + 74, 3, m_album->name.Left(WebAlbumInfo::kNameLength));
    }
    // The caller gets its device context back with the font it had.
    dc.SelectObject(old);
}

void CFrdAlbumView::OnHeaderRelease(CPoint point)
{
    if (InFriendsCrumb(point)) {
        // Mode and album are reset before leaving, so the view no longer counts as showing
        // pictures. ShowAlbumList does the remaining work when the view is next used.
        m_album = nullptr;
        SetMode(kAlbumListMode);
        LeaveToFriendList();
        return;
    }
    if (ShowsPictures() && InAlbumsCrumb(point))
        ShowAlbumListMode();
}

// --- Whole albums.

void CFrdAlbumView::OnAlbumBeginDrag(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (!SelectedAlbum())
        return;
    CPoint cursor;
    GetCursorPos(&cursor);
    // The press point is kept in view coordinates, because the view and not the tree follows the
    // rest of the drag.
    ScreenToClient(&cursor);
    m_pressPoint = cursor;
    // The drag is only armed here, not yet under way. The capture sends the following mouse
    // messages to this view even when the cursor is over the tree or outside the window.
    m_dragArmed = true;
    m_dragging = false;
    SetCapture();
}

void CFrdAlbumView::DropOn(const WebDropTarget& target)
{
    if (ShowsPictures()) {
        CFriendPictureView::DropOn(target);
        return;
    }
    // The dragged album is not remembered separately; it is whichever one is selected at the drop.
    WebAlbumInfo* album = SelectedAlbum();
    if (!album)
        return;
    if (target.kind == WebDropTarget::Kind::Folder)
        DownloadAlbumToFolder(*album, target.path);
    else if (target.kind == WebDropTarget::Kind::LocalAlbum)
        DownloadAlbumToLocalAlbum(*album, target.path);
}

void CFrdAlbumView::DownloadAlbumToFolder(WebAlbumInfo& album, const CString& folder)
{
    // The name comes from the service: it names one new folder inside the target, never a path.
    const CString target = ChooseAlbumFolder(folder, album.name, LoadStringResource(kNewWebAlbumName));
    // A folder that could not be created is reported and nothing is queued.
    if (const auto error = CreateDownloadFolder(target)) {
        ShowMessageBox(Utf8ToCString(error->message()), kMessageBoxOkKind, false);
        return;
    }
    QueueAlbum(album, {target, {}, false});
}

void CFrdAlbumView::DownloadAlbumToLocalAlbum(WebAlbumInfo& album, const CString& albumName)
{
    // The album name is filled in and the folder left empty, with the flag set: the reverse of the
    // folder case.
    QueueAlbum(album, {{}, albumName, true});
}

void CFrdAlbumView::QueueAlbum(WebAlbumInfo& album, const DownloadDestination& destination)
{
    // The function keeps a reference to the album, so the shelf's record must still exist when the
    // titles arrive.
    const auto queue = [this, &album, destination] {
        std::vector<CString> webIds;
        std::map<CString, WebPictureInfo> pictures;
        for (const WebPictureInfo& picture : album.pictures) {
            webIds.push_back(picture.webId);
            // emplace keeps the first picture of a repeated id, while webIds keeps the service's
            // order, repeats included.
            pictures.emplace(picture.webId, picture);
        }
        QueueDownloads(webIds, pictures, destination);
    };
    if (album.picturesLoaded) {
        queue();
        return;
    }
    auto pictures = std::make_shared<std::vector<WebPictureInfo>>();
    ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // A call object of its own, so that stopping m_call on the way back to the list does not end
    // this fetch.
    m_titlesCall.Start(
        GetSafeHwnd(),
        [albumId = album.id, pictures](
            CWebServiceClient& client) { return client.GetFriendAlbumPictureTitles(albumId, *pictures); },
        [this, &album, pictures, queue](int result) {
            ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
            ReportCallResult(result);
            if (result != kCallDone)
                return;
            album.pictures = std::move(*pictures);
            // Set only after a successful fetch, so after a failure the next drop asks for the
            // titles again.
            album.picturesLoaded = true;
            queue();
        });
}

BOOL CFrdAlbumView::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    // The user waits for the album's titles before its download can be queued.
    if (!m_titlesCall.IsRunning())
        return CFriendPictureView::OnSetCursor(window, hitTest, message);
    ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // TRUE ends the handling of the message; otherwise the next mouse move could replace the wait
    // cursor.
    return TRUE;
}
