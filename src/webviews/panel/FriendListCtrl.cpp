/*
 * Shows the friends as a grid of picture, name and three icons, and lays an album view or a space
 * view over it when an icon is clicked. LoadFriends fetches the list and ShowFriends adds the
 * rows; each row's picture cell stores an index into m_friends, through which FriendOfRow leads
 * back to the friend. The icon downloader reports finished pictures by message, and SetFriendIcon
 * keeps them for DrawCell. m_viewMode says what is on display and decides which view gets the
 * thumbnail and page count messages. OnCreate makes the downloaders and views, so the window must
 * exist before friends are shown.
 */
#include "FriendListCtrl.h"

#include "DC.h"
#include "DesktopOpen.h"
#include "FrdAlbumView.h"
#include "FrdSpaceView.h"
#include "ImageTypes.h"
#include "LeftPanelDlg.h"
#include "Menu.h"
#include "ProgramCommandIds.h"
#include "SendMessageDlg.h"
#include "StringTable.h"
#include "ToolTipCtrl.h"
#include "UiFont.h"
#include "UiThread.h"
#include "Unicode.h"
#include "WebPicDownloader.h"
#include "WebServiceClient.h"
#include "WebSiteLinks.h"
#include "WebThumbGrid.h"
#include "WebThumbPager.h"
#include "WebViewLook.h"

#include <algorithm>

namespace {

constexpr UINT kMessageIconBitmap = 797;
constexpr UINT kAlbumIconBitmap = 792;
constexpr UINT kSpaceIconBitmap = 793;
constexpr UINT kWebMenu = 495;
constexpr int kFriendMenuPosition = 2;
constexpr UINT kTipPartsText = 42306; // "主页相册空间的": home page, albums, space, "of"
constexpr UINT kMessageTipText = 42385; // "给发消息": "to" and "send a message"
constexpr UINT_PTR kTipTimer = 1;
constexpr UINT kTipDelay = 100;
constexpr UINT_PTR kTipToolId = 0;
constexpr int kIconBlockSize = 25;
constexpr int kPictureMargin = 4;
// The side of the square a friend's picture is drawn in, inside its row.
constexpr int kPictureSide = CFriendListCtrl::kRowHeight - 2 * kPictureMargin;

// The three bytes of each of these colours are equal, so the blue-green-red order of a COLORREF
// makes no difference.
constexpr COLORREF kFriendGridBackground = 0xF9F9F9;
constexpr COLORREF kHoverLine = 0xAEAEAE;
constexpr COLORREF kHoverFill = 0x333333;
constexpr COLORREF kHoverText = 0xFFFFFF;

// Indexed by column number; together the columns are 209 pixels wide.
constexpr std::array<int, 6> kFriendColumnWidths{36, 105, 21, 21, 21, 5};

// The tooltip of each icon column: what the friend's name is joined with.
CString FriendTipText(int col, const CString& name)
{
    const CString parts = LoadStringResource(kTipPartsText);
    // The text is cut by position: three words of two characters, then the joining character. The
    // album column takes the two characters from position 2, giving the name followed by "的相册". A
    // translated text would have to keep these lengths.
    const CString of = parts.Right(1);
    switch (col) {
    case CFriendListCtrl::kPictureColumn:
        return name + of + parts.Mid(0, 2);
    case CFriendListCtrl::kMessageColumn: {
        const CString message = LoadStringResource(kMessageTipText);
        // The name goes between the first character and the rest: "给", the name, "发消息".
        return message.Left(1) + name + message.Mid(1);
    }
    case CFriendListCtrl::kAlbumColumn:
        return name + of + parts.Mid(2, 2);
    case CFriendListCtrl::kSpaceColumn:
        return name + of + parts.Mid(4, 2);
    default:
        return {};
    }
}

// The picture fitted into a square of the given side, centred.
CRect FittedPictureRect(const CxImage& picture, const CRect& square)
{
    const int side = square.Width();
    const auto width = static_cast<int>(picture.GetWidth());
    const auto height = static_cast<int>(picture.GetHeight());
    // A picture without a size gives an empty rectangle, which also avoids dividing by zero below.
    if (width <= 0 || height <= 0)
        return {};
    // The longer side fills the square and the shorter one follows in proportion. In a square of
    // 40, a picture of 80 by 60 becomes 40 by 30 and sits 5 pixels down; one of 400 by 2 would
    // round to a height of 0 and is kept at 1.
    const int fittedWidth = width >= height ? side : std::max(side * width / height, 1);
    const int fittedHeight = height >= width ? side : std::max(side * height / width, 1);
    const int left = square.left + (side - fittedWidth) / 2;
    const int top = square.top + (side - fittedHeight) / 2;
    return {left, top, left + fittedWidth, top + fittedHeight};
}

} // namespace

BEGIN_MESSAGE_MAP(CFriendListCtrl, CGridCtrl)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MENUCHAR()
ON_COMMAND(command_ids::kSendMessageCommand, &CFriendListCtrl::OnSendMessage)
ON_MESSAGE(CWebPicDownloader::kFriendIconDone, &CFriendListCtrl::OnIconDownloaded)
ON_WM_SIZE()
ON_MESSAGE(CWebPicDownloader::kThumbnailDone, &CFriendListCtrl::OnThumbnailDownloaded)
ON_MESSAGE(CWebThumbPager::kPageCountChanged, &CFriendListCtrl::OnPageCount)
END_MESSAGE_MAP()

CFriendListCtrl::CFriendListCtrl(int rows, int columns, int fixedRows, int fixedColumns)
    : CGridCtrl(rows, columns, fixedRows, fixedColumns)
{}

CFriendListCtrl::~CFriendListCtrl()
{
    // The downloaders' workers post to this window: they stop before the window goes.
    m_iconDownloader.reset();
    // This downloader serves both friend views, and its messages come to this window as well.
    m_viewDownloader.reset();
    if (m_hWnd)
        KillTimer(kTipTimer);
    if (m_handCursor)
        DestroyCursor(m_handCursor);
}

BOOL CFriendListCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    return CGridCtrl::Create(rect, parent, id, style);
}

int CFriendListCtrl::OnCreate(LPCREATESTRUCT createStruct)
{
    CGridCtrl::OnCreate(createStruct);
    // The downloader needs the window handle to post to, so it is made here and not in the
    // constructor.
    m_iconDownloader = std::make_unique<CWebPicDownloader>(m_hWnd, kPictureSide);
    m_handCursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kWebHandCursor));
    m_tipText.Empty();
    m_toolTip = std::make_unique<CToolTipCtrl>();
    if (m_toolTip->Create(this)) {
        // One tool spans the whole client area up to 32767 in each direction. Its text is
        // exchanged as the mouse moves from cell to cell, instead of registering a tool for each
        // cell.
        const CRect everywhere(0, 0, 0x7FFF, 0x7FFF);
        m_toolTip->AddTool(this, m_tipText, &everywhere, kTipToolId);
        // The tip stays off until the mouse is over a cell that has one.
        m_toolTip->Activate(FALSE);
    }
    CreateFriendViews();
    return 0;
}

BOOL CFriendListCtrl::SetupGrid()
{
    // The order matters: ShowFriends uses index 0 for the message icon, 1 for albums and 2 for the
    // space.
    const std::array<UINT, 3> bitmaps{kMessageIconBitmap, kAlbumIconBitmap, kSpaceIconBitmap};
    for (std::size_t i = 0; i < bitmaps.size(); ++i)
        m_columnBitmaps[i].LoadBitmap(bitmaps[i]);
    SetGridBkColor(kFriendGridBackground);
    SetDefaultCellBkColor(kFriendGridBackground);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(g_uiFont.GetSafeHandle()), TRUE);
    for (int col = 0; col < static_cast<int>(kFriendColumnWidths.size()); ++col)
        SetColumnWidth(col, kFriendColumnWidths[static_cast<std::size_t>(col)]);
    SetDefaultRowHeight(kRowHeight);

    // The letters after "&" in the friend menu are collected with their commands, for OnMenuChar
    // to look up.
    m_menuKeys.clear();
    CMenu menu;
    if (menu.LoadMenu(kWebMenu)) {
        if (const CMenu* friendMenu = menu.GetSubMenu(kFriendMenuPosition)) {
            for (int i = 0; i < friendMenu->GetMenuItemCount(); ++i) {
                const UINT command = friendMenu->GetMenuItemID(i);
                CString text;
                friendMenu->GetMenuString(i, text, MF_BYPOSITION);
                const int amp = text.Find(u'&');
                // Separators have the command 0 and are left out, as are items without "&" or with
                // nothing after it.
                if (command != 0 && amp >= 0 && amp + 1 < text.GetLength())
                    m_menuKeys.emplace_back(text[amp + 1], command);
            }
        }
    }
    return TRUE;
}

// --- Friends and their pictures.

void CFriendListCtrl::LoadFriends()
{
    std::vector<FriendInfo> friends;
    CWebServiceClient client(true);
    // A failed call leaves the rows as they are.
    if (client.GetFriendList(friends) != kCallDone)
        return;
    // The service call runs on the calling thread, but the grid is changed only on the UI thread.
    // From another thread the friends are moved into a call posted to the window.
    if (IsUiThread()) {
        ShowFriends(std::move(friends));
        return;
    }
    PostWindowCall(m_hWnd, [friends = std::move(friends)](CWnd& grid) mutable {
        static_cast<CFriendListCtrl&>(grid).ShowFriends(std::move(friends));
    });
}

void CFriendListCtrl::ShowFriends(std::vector<FriendInfo> friends)
{
    for (FriendInfo& friendInfo : friends) {
        const int row = InsertRow();
        // The index is taken before the friend is appended, so it is the position the friend is
        // about to get. Rows are added to those already there; a reload needs Clear first.
        SetItemData(row, kPictureColumn, static_cast<LPARAM>(m_friends.size()));
        SetItemText(row, kNameColumn, friendInfo.name);
        SetItemBitmap(row, kMessageColumn, &m_columnBitmaps[0]);
        SetItemBitmap(row, kAlbumColumn, &m_columnBitmaps[1]);
        SetItemBitmap(row, kSpaceColumn, &m_columnBitmaps[2]);
        SetRowHeight(row, kRowHeight);
        // Moved last, because the name is still needed for the row above.
        m_friends.push_back(std::move(friendInfo));
    }
    // Queued after the loop, when m_friends is complete.
    m_iconDownloader->QueueFriendIcons(m_friends);
    m_iconDownloader->Start();
}

void CFriendListCtrl::Clear()
{
    DeleteNonFixedRows();
    m_friends.clear();
    if (m_iconDownloader)
        m_iconDownloader->Stop();
    m_friendIcons.clear();
    // Forgetting who was asked for twice gives the friends of the next list their second request
    // again.
    m_refreshedIcons.clear();
    // The old hover cell could name a row that no longer exists.
    m_hoverCell = {};
}

void CFriendListCtrl::StopWorker()
{
    if (m_iconDownloader)
        m_iconDownloader->Stop();
}

const FriendInfo* CFriendListCtrl::FriendOfRow(int row) const
{
    // Header rows and rows past the end have no friend.
    if (row < GetFixedRowCount() || row >= GetRowCount())
        return nullptr;
    const auto index = static_cast<std::size_t>(GetItemData(row, kPictureColumn));
    // The result points into m_friends and is good only until that vector changes. A cell value
    // outside the vector, negative ones included, gives null.
    return index < m_friends.size() ? &m_friends[index] : nullptr;
}

LRESULT CFriendListCtrl::OnIconDownloaded(WPARAM friendId, LPARAM)
{
    // The message carries either a friend's id or the mark that the run has ended.
    if (friendId != CWebPicDownloader::kIconRunEnded) {
        SetFriendIcon(static_cast<std::int32_t>(friendId));
        return 1;
    }
    // The pictures still missing are asked for once more, past the cache.
    std::vector<FriendInfo> missing;
    for (int row = GetFixedRowCount(); row < GetRowCount(); ++row) {
        const FriendInfo* friendInfo = FriendOfRow(row);
        // insert reports true only the first time, so each friend gets at most one second request.
        // Without this, a picture that cannot be fetched would start a new run at the end of every
        // run.
        if (friendInfo && !HasFriendIcon(friendInfo->friendId) && m_refreshedIcons.insert(friendInfo->friendId).second)
            missing.push_back(*friendInfo);
    }
    if (!missing.empty()) {
        m_iconDownloader->RefreshFriendIcons(missing);
        m_iconDownloader->Start();
    }
    return 1;
}

void CFriendListCtrl::SetFriendIcon(std::int32_t friendId)
{
    FriendInfo key;
    key.friendId = friendId;
    std::shared_ptr<const CxImage> picture = m_iconDownloader->DownloadedPicture(CWebPicDownloader::FriendIconKey(key));
    // Without a picture the cell stays empty, and the end of the run will count the friend as
    // missing.
    if (!picture)
        return;
    for (int row = GetFixedRowCount(); row < GetRowCount(); ++row) {
        const FriendInfo* friendInfo = FriendOfRow(row);
        if (friendInfo && friendInfo->friendId == friendId) {
            // The picture is kept only if its friend still has a row. Moving it inside the loop is
            // fine because the method returns right after this match.
            m_friendIcons.insert_or_assign(friendId, std::move(picture));
            CRect cell;
            if (GetCellRect(row, kPictureColumn, &cell))
                InvalidateRect(&cell, FALSE);
            return;
        }
    }
}

// --- Drawing.

void CFriendListCtrl::DrawCell(CDC* dc, int row, int col, const CRect& rect)
{
    if (rect.IsRectEmpty())
        return;
    const UINT state = GetItemState(row, col);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    if (CBitmap* bitmap = GetItemBitmap(row, col)) {
        CDC memory;
        memory.CreateCompatibleDC(dc);
        CBitmap* previous = memory.SelectObject(bitmap);
        // The block is centred by fixed offsets and may overlap its neighbours: in a cell 21 wide
        // it starts 2 pixels to the left and ends 2 past the right edge.
        dc->BitBlt(rect.left + rect.Width() / 2 - 12, rect.top + rect.Height() / 2 - 10, kIconBlockSize, kIconBlockSize,
            &memory, 0, 0, SRCCOPY);
        // A bitmap can be selected into only one device context at a time, so it is released for
        // the next row that draws it.
        memory.SelectObject(previous);
    }
    // Focus and drop highlight come before hover: a cell with both states gets only the full fill.
    if (state & (kStateFocused | kStateDropHighlighted)) {
        dc->FillSolidRect(rect.left, rect.top, rect.Width() + 1, rect.Height() + 1, kHoverLine);
        dc->SetTextColor(kHoverText);
    } else if (state & kStateHover) {
        if (col == kNameColumn) {
            CBrush fill;
            fill.CreateSolidBrush(kHoverFill);
            CBrush* previousBrush = dc->SelectObject(&fill);
            // The null pen leaves the rounded box without an outline.
            CGdiObject* previousPen = dc->SelectStockObject(NULL_PEN);
            dc->RoundRect(rect.left, rect.top + 5, rect.right - 1, rect.bottom - 6, 3, 3);
            // Pen and brush are put back before the local brush is destroyed, since a selected GDI
            // object must not be deleted.
            dc->SelectObject(previousPen);
            dc->SelectObject(previousBrush);
            dc->SetTextColor(kHoverText);
        } else if (col >= kMessageColumn && col <= kSpaceColumn) {
            // An icon under the mouse gets an open corner, a line along the bottom and up the
            // right side, instead of a fill.
            CPen line(PS_SOLID, 1, kHoverLine);
            CPen* previousPen = dc->SelectObject(&line);
            dc->MoveTo(rect.left, rect.bottom - 10);
            dc->LineTo(rect.right - 7, rect.bottom - 10);
            dc->LineTo(rect.right - 7, rect.top + 4);
            dc->SelectObject(previousPen);
        }
    }
    // Drawn after the highlight, so the fill does not cover the picture.
    if (col == kPictureColumn) {
        const FriendInfo* friendInfo = FriendOfRow(row);
        // Until its picture has arrived the friend is not in the map and the cell shows no
        // picture.
        const auto icon = friendInfo ? m_friendIcons.find(friendInfo->friendId) : m_friendIcons.end();
        if (icon != m_friendIcons.end()) {
            const int side = rect.Height() - 2 * kPictureMargin;
            const int left = rect.left + (rect.Width() - side) / 2;
            const CRect square(left, rect.top + kPictureMargin, left + side, rect.top + kPictureMargin + side);
            icon->second->Draw(dc->GetSafeHdc(), FittedPictureRect(*icon->second, square), nullptr, true);
        }
    }
    const CString text = GetItemText(row, col);
    if (!text.IsEmpty()) {
        CRect textRect(rect.left + 2, rect.top, rect.right + 1, rect.bottom - 4);
        // A name too long for its column ends in an ellipsis, and DT_NOPREFIX draws an "&" in it
        // as it is.
        dc->DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

// --- What the end-to-end tests are told.

std::vector<TestControlItem> CFriendListCtrl::GetTestControlItems(bool selectedOnly) const
{
    CRect client;
    GetClientRect(&client);
    // A row counts as selected as soon as one of its cells is.
    const auto rowSelected = [this](int row) {
        for (int col = 0; col < GetColumnCount(); ++col)
            if (GetItemState(row, col) & kStateSelected)
                return true;
        return false;
    };
    std::vector<TestControlItem> items;
    for (int row = GetFixedRowCount(); row < GetRowCount(); ++row) {
        const bool selected = rowSelected(row);
        if (selectedOnly && !selected)
            continue;
        for (int col = kPictureColumn; col < kEndColumn; ++col) {
            CRect cell;
            // A cell that is cut off at the top or bottom, or covered by a friend view, is still
            // listed but with an empty rectangle, so a test can tell it cannot be clicked.
            if (m_viewMode != kListMode || !GetCellRect(row, col, &cell) || cell.top < client.top
                || cell.bottom > client.bottom)
                cell.SetRectEmpty();
            // Only the name column has text of its own; the picture and icon columns are named by
            // their tooltip.
            items.push_back({col == kNameColumn ? GetItemText(row, col) : TipTextOf(row, col), cell, selected});
        }
    }
    return items;
}

// --- Mouse, tooltip and menu keys.

BOOL CFriendListCtrl::PreTranslateMessage(MSG* msg)
{
    // The tooltip has to see the mouse messages itself, before they are dispatched, to know when
    // to appear.
    if (m_toolTip && m_toolTip->m_hWnd)
        m_toolTip->RelayEvent(msg);
    return CGridCtrl::PreTranslateMessage(msg);
}

CString CFriendListCtrl::TipTextOf(int row, int col) const
{
    return FriendTipText(col, GetItemText(row, kNameColumn));
}

void CFriendListCtrl::SetHover(int row, int col, bool hover)
{
    const UINT state = GetItemState(row, col);
    // Only the hover bit changes; selection and focus in the same state value are kept.
    SetItemState(row, col, hover ? state | kStateHover : state & ~kStateHover);
}

void CFriendListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    const CCellID cell = GetCellFromPt(point);
    // The cell left behind loses its highlight before the new one is handled, so two cells are not
    // lit at once.
    if (m_hoverCell.IsValid() && cell != m_hoverCell && (GetItemState(m_hoverCell.row, m_hoverCell.col) & kStateHover))
        SetHover(m_hoverCell.row, m_hoverCell.col, false);
    const auto activateTip = [this](BOOL active) {
        if (m_toolTip && m_toolTip->m_hWnd)
            m_toolTip->Activate(active);
    };
    if (!cell.IsValid() || cell.col == kEndColumn) {
        activateTip(FALSE);
    } else {
        if (m_handCursor)
            ::SetCursor(m_handCursor);
        // The name is highlighted but has no tip, the picture has a tip but no highlight, and the
        // icons have both.
        if (cell.col == kNameColumn) {
            if (cell != m_hoverCell)
                SetHover(cell.row, cell.col, true);
            activateTip(FALSE);
        } else {
            if (cell.col != kPictureColumn && cell != m_hoverCell)
                SetHover(cell.row, cell.col, true);
            m_tipText = TipTextOf(cell.row, cell.col);
            activateTip(TRUE);
        }
        // Setting a timer that is already running restarts it, so while the mouse moves at
        // intervals under 100 ms the update in OnTimer keeps being put off.
        SetTimer(kTipTimer, kTipDelay, nullptr);
    }
    // Stored last, because the comparisons above need the previous cell.
    m_hoverCell = cell;
    CGridCtrl::OnMouseMove(flags, point);
}

void CFriendListCtrl::OnTimer(UINT_PTR)
{
    if (m_toolTip && m_toolTip->m_hWnd) {
        m_toolTip->UpdateTipText(m_tipText, this, kTipToolId);
        m_toolTip->Activate(TRUE);
    }
    // The timer is used as a single shot; the next mouse move over a cell sets it again.
    KillTimer(kTipTimer);
}

void CFriendListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    const CCellID cell = GetCellFromPt(point);
    // Clicking a name or the end column does no more than take the focus.
    if (!cell.IsValid() || cell.col == kNameColumn || cell.col == kEndColumn)
        return;
    if (m_handCursor)
        ::SetCursor(m_handCursor);
    switch (cell.col) {
    case kPictureColumn:
        OpenPersonalSite(cell.row);
        break;
    case kMessageColumn:
        // Ctrl adds the friend to those chosen before; a plain click chooses this friend alone.
        SelectCell(cell, (flags & MK_CONTROL) != 0);
        break;
    case kAlbumColumn:
        ShowAlbumView(cell.row);
        break;
    case kSpaceColumn:
        ShowSpaceView(cell.row);
        break;
    default:
        break;
    }
}

void CFriendListCtrl::OnLButtonUp(UINT, CPoint point)
{
    const CCellID cell = GetCellFromPt(point);
    if (!cell.IsValid() || cell.col == kEndColumn)
        return;
    if (m_handCursor)
        ::SetCursor(m_handCursor);
    // The dialog opens at the release, when the press has already put the friend into the
    // selection that OnSendMessage reads.
    if (cell.col == kMessageColumn)
        OnSendMessage();
}

// The grid's own double-click and right-button handling would change the selection: neither runs.
void CFriendListCtrl::OnLButtonDblClk(UINT, CPoint) {}

void CFriendListCtrl::OnRButtonDown(UINT, CPoint) {}

void CFriendListCtrl::OnRButtonUp(UINT, CPoint)
{
    // Windows' default handling of this message is what sends WM_CONTEXTMENU, so it still runs
    // although the grid's own handling does not.
    Default();
}

LRESULT CFriendListCtrl::OnMenuChar(UINT character, UINT, CMenu*)
{
    for (const auto& [letter, command] : m_menuKeys) {
        // Subtracting 32 turns a small letter into its capital: "s" (115) also matches a stored
        // "S" (83).
        if (letter == character || letter == character - 32) {
            PostMessage(WM_COMMAND, command, 0);
            // The high word tells Windows to close the menu. The command is posted, so it runs
            // after this handler has returned; the 0 below means the key was not used.
            return MNC_CLOSE << 16;
        }
    }
    return 0;
}

void CFriendListCtrl::OpenPersonalSite(int row) const
{
    if (const FriendInfo* friendInfo = FriendOfRow(row))
        OpenWithDesktop(FriendSiteAddress(friendInfo->friendId));
}

HWND CFriendListCtrl::ConnectionLostWindow()
{
    // The window two levels up is the one told about a lost connection; a missing level gives
    // null.
    CWnd* page = GetParent();
    CWnd* panel = page ? page->GetParent() : nullptr;
    return panel ? panel->GetSafeHwnd() : nullptr;
}

void CFriendListCtrl::OnSendMessage()
{
    std::vector<std::int32_t> ids;
    CString names;
    int lastRow = -1;
    for (const CCellID& cell : GetSelectedCells()) {
        // Several selected cells of one row name the friend once. Only the row just before is
        // compared, so this relies on the cells of a row following each other.
        if (cell.row == lastRow)
            continue;
        lastRow = cell.row;
        if (const FriendInfo* friendInfo = FriendOfRow(cell.row)) {
            ids.push_back(friendInfo->friendId);
            // Each name ends in a semicolon, in the same order as the ids: two friends give
            // "A;B;".
            names += friendInfo->name + u";";
        }
    }
    CSendMessageDlg dialog(this);
    dialog.SetRecipients(ids, names);
    dialog.ReportLostConnectionTo(ConnectionLostWindow());
    dialog.DoModal();
}

// --- The friend views: a friend's albums and a friend's space, shown over the list.

void CFriendListCtrl::CreateFriendViews()
{
    // Both views share this downloader and pager, which report to this window; they are made first
    // because the views are attached to them.
    m_viewDownloader = std::make_unique<CWebPicDownloader>(m_hWnd, CWebThumbGrid::kSquareSize);
    m_pager = std::make_unique<CWebThumbPager>(m_hWnd);
    const CRect none(0, 0, 0, 0);
    // A double click on a picture opens its photo page.
    const LPCTSTR viewClass = AfxRegisterWndClass(CS_DBLCLKS);
    // The view is attached to its pager and owner before its window exists, so these are in place
    // for any message sent during creation.
    auto albumView = std::make_unique<CFrdAlbumView>();
    albumView->AttachPager(*m_viewDownloader, *m_pager);
    albumView->AttachOwner(*this);
    if (!albumView->Create(viewClass, nullptr, WS_CHILD, none, this, kAlbumViewId))
        return;
    m_albumView = albumView.release(); // the window owns it from here
    // The view is created directly and not through a frame, so its initial update is called by
    // hand.
    m_albumView->OnInitialUpdate();
    m_albumView->ShowScrollBar(SB_HORZ, FALSE);
    auto spaceView = std::make_unique<CFrdSpaceView>();
    spaceView->AttachPager(*m_viewDownloader, *m_pager);
    spaceView->AttachOwner(*this);
    if (!spaceView->Create(viewClass, nullptr, WS_CHILD, none, this, kSpaceViewId))
        return;
    // As with the album view, the window owns the object once it has been created.
    m_spaceView = spaceView.release();
    m_spaceView->OnInitialUpdate();
    m_spaceView->ShowScrollBar(SB_HORZ, FALSE);
}

void CFriendListCtrl::OnSize(UINT type, int cx, int cy)
{
    for (CWnd* view : {static_cast<CWnd*>(m_albumView), static_cast<CWnd*>(m_spaceView)})
        if (view && view->GetSafeHwnd())
            view->MoveWindow(0, 0, cx, cy);
    CGridCtrl::OnSize(type, cx, cy);
}

void CFriendListCtrl::EnterViewMode(int mode)
{
    m_viewMode = mode;
    CRect client;
    GetClientRect(&client);
    // Called directly with the present size, so that views created with an empty rectangle are
    // laid out without waiting for a real resize.
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
}

void CFriendListCtrl::ShowAlbumView(int row)
{
    const FriendInfo* friendInfo = FriendOfRow(row);
    // Without a friend in the row or a view to show, the grid stays in its present mode.
    if (!friendInfo || !m_albumView)
        return;
    EnterViewMode(kAlbumViewMode);
    // SetFriend copies the record, so the view does not depend on m_friends afterwards. It comes
    // first because ShowAlbumList looks the albums up by that friend's id.
    m_albumView->SetFriend(*friendInfo);
    m_albumView->ShowAlbumList();
    m_albumView->ShowWindow(SW_SHOW);
    m_albumView->Invalidate(FALSE);
}

void CFriendListCtrl::ShowSpaceView(int row)
{
    const FriendInfo* friendInfo = FriendOfRow(row);
    if (!friendInfo || !m_spaceView)
        return;
    EnterViewMode(kSpaceViewMode);
    m_spaceView->SetFriend(*friendInfo);
    // Loading starts before the window is shown, and with the new friend already set.
    m_spaceView->LoadFirstPage();
    m_spaceView->ShowWindow(SW_SHOW);
    m_spaceView->Invalidate(FALSE);
}

void CFriendListCtrl::ShowFriendList()
{
    // This changes the mode and repaints the grid; it does not itself hide a view.
    EnterViewMode(kListMode);
    Invalidate(FALSE);
}

int CFriendListCtrl::QueueDownloads(std::vector<DownloadJob> jobs)
{
    // A queue function that has been set comes before the left panel. With neither, the jobs are
    // dropped and the result is 0.
    if (m_downloadQueue)
        return m_downloadQueue(std::move(jobs));
    return g_leftPanel ? g_leftPanel->QueueDownloads(std::move(jobs), false) : 0;
}

LRESULT CFriendListCtrl::OnThumbnailDownloaded(WPARAM, LPARAM)
{
    // Only the view on display is laid out again; in list mode the message has no effect.
    if (m_viewMode == kAlbumViewMode && m_albumView)
        m_albumView->Relayout();
    else if (m_viewMode == kSpaceViewMode && m_spaceView)
        m_spaceView->Relayout();
    return 1;
}

LRESULT CFriendListCtrl::OnPageCount(WPARAM, LPARAM)
{
    // The total comes from m_picturePage and not from the message, so that record must be up to
    // date before the message is handled.
    if (m_viewMode == kAlbumViewMode && m_albumView)
        m_albumView->RebuildPageChooser(m_picturePage.shownTotal);
    else if (m_viewMode == kSpaceViewMode && m_spaceView)
        m_spaceView->RebuildPageChooser(m_picturePage.shownTotal);
    return 0;
}
