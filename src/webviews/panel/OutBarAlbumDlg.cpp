/*
 * Shows a signed-in user's web albums in a side panel with two modes: a tree of albums, and a page
 * of thumbnails for the one album that is open. Each tree item carries a raw pointer to its record
 * in m_albums, so a record must stay at its address while an item or m_openAlbum refers to it.
 * LoadAlbums fills the list and SetLoginState then turns it into tree items; OpenAlbum and
 * LeaveAlbum switch modes. Changes on the service run through call objects that take a work
 * function and a completion function, and the completions look albums up again by id or ask the
 * host to reload. Presses, moves and releases are told apart here as clicks, selections or drags
 * to targets outside the page.
 */
#include "OutBarAlbumDlg.h"

#include "Clipboard.h"
#include "DC.h"
#include "DesktopOpen.h"
#include "Dialog.h"
#include "LeftPanelDlg.h"
#include "MenuEx.h"
#include "MessageDlg.h"
#include "OutBarSpaceDlg.h"
#include "PageChooserRows.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"
#include "UiFont.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WebAlbumDlg.h"
#include "WebPhotoPage.h"
#include "WebPicDownloader.h"
#include "WebServiceClient.h"
#include "WebServiceEndpoints.h"
#include "WebViewLook.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

// Keeps the id chosen in the latest move command. It is empty after the user cancels the album
// dialog.
CString g_moveTargetAlbumId;

namespace {

constexpr int kSignedOutPictureId = 1790;
constexpr int kNewAlbumButtonId = 1784;
constexpr int kPageChooserId = 1604;
constexpr int kAlbumTreeId = 1098;
constexpr int kFocusSinkId = 1589;
constexpr int kBusyAnimationId = 1778;

constexpr UINT kNewAlbumButtonBitmap = 798;
constexpr UINT kAlbumIcon = 799;
constexpr UINT kStripBitmap = 63;
constexpr UINT kStripArrowBitmap = 64;
constexpr UINT kContextMenu = 495;
// Positions of the two submenus inside the context menu resource, passed to GetSubMenu, so they
// must follow the order in the resource.
constexpr int kPicturePopup = 0;
constexpr int kAlbumPopup = 1;

constexpr UINT kNewAlbumCaption = 41433;
constexpr UINT kEditAlbumCaption = 41434;
constexpr UINT kChooseAlbumCaption = 41435;
constexpr UINT kDeleteAlbumQuestion = 41307;
constexpr UINT kNewAlbumFallbackName = 42318;
constexpr UINT kMyAlbumsText = 42266;

constexpr int kButtonHeight = 30;
constexpr int kStripHeight = 18;
constexpr int kChooserTop = 18;
// The strip covers rows 0 to 18 and the chooser 18 to 34, which leaves 4 pixels before the cells
// start at kGridTop. A change to one of these heights calls for a check of the others.
constexpr int kChooserHeight = 16;
// The first row of cells begins below the strip and the chooser.
constexpr int kGridTop = 38;
// Distance of one line step of the scroll bar, in pixels because the page scrolls in MM_TEXT.
constexpr int kLineScroll = 115;
// Presses this close to where they began are clicks, not drags.
constexpr int kDragSlop = 8;
constexpr UINT kYesNoBox = 4;
constexpr int kYesAnswer = 6;
constexpr UINT kOkBox = 0;

constexpr int kBackTabWidth = 58;
constexpr COLORREF kStripText = RGB(234, 237, 244);
constexpr COLORREF kStripTextHovered = RGB(255, 255, 255);
constexpr COLORREF kAlbumNameText = RGB(63, 66, 75);

CString AlbumItemText(const WebAlbumInfo& album)
{
    // An album called Trip with 12 web ids becomes "Trip(12)". The count comes from webIds, so an
    // item has to be labelled again whenever that list changes.
    CString text;
    text.Format(u"%s(%d)", album.name.GetString(), static_cast<int>(album.webIds.size()));
    return text;
}

} // namespace

IMPLEMENT_DYNCREATE(COutBarAlbumDlg, CFormView)

BEGIN_MESSAGE_MAP(COutBarAlbumDlg, CFormView)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
ON_WM_MENUCHAR()
ON_MESSAGE(CWebPicDownloader::kThumbnailDone, &COutBarAlbumDlg::OnThumbnailDownloaded)
ON_MESSAGE(CWebThumbPager::kPageCountChanged, &COutBarAlbumDlg::OnPageCountChanged)
ON_CONTROL(CBN_SELCHANGE, kPageChooserId, &COutBarAlbumDlg::OnPageSelected)
ON_BN_CLICKED(kNewAlbumButtonId, &COutBarAlbumDlg::OnNewAlbum)
ON_COMMAND(command_ids::kNewWebAlbumCommand, &COutBarAlbumDlg::OnNewAlbum)
ON_COMMAND(command_ids::kEditWebAlbumCommand, &COutBarAlbumDlg::OnEditAlbum)
ON_COMMAND(command_ids::kDeleteWebAlbumCommand, &COutBarAlbumDlg::OnDeleteAlbum)
ON_COMMAND(command_ids::kDownloadWebAlbumCommand, &COutBarAlbumDlg::OnDownloadAlbum)
ON_COMMAND(command_ids::kOpenWebPageCommand, &COutBarAlbumDlg::OnOpenInBrowser)
ON_COMMAND(command_ids::kDownloadWebPicturesCommand, &COutBarAlbumDlg::OnDownloadPictures)
ON_COMMAND(command_ids::kCopyWebLinkCommand, &COutBarAlbumDlg::OnCopyLink)
ON_COMMAND(command_ids::kAddToWebAlbumCommand, &COutBarAlbumDlg::OnAddToAlbum)
ON_COMMAND(command_ids::kDeleteWebPicturesCommand, &COutBarAlbumDlg::OnDeletePictures)
ON_COMMAND(command_ids::kMoveToWebAlbumCommand, &COutBarAlbumDlg::OnMoveToAlbum)
ON_COMMAND(command_ids::kRemoveFromWebAlbumCommand, &COutBarAlbumDlg::OnRemoveFromAlbum)
END_MESSAGE_MAP()

COutBarAlbumDlg::COutBarAlbumDlg() : CFormView(IDD)
{
    // A rectangle 58 wide with a point that reaches x = 70 halfway down the strip. The point (65,
    // 9) is inside the tab while (65, 1) lies above the slanted edge and is outside.
    // DrawHeaderStrip paints the same shape, so the two must change together.
    const POINT backTab[] = {{0, 0}, {kBackTabWidth, 0}, {70, 9}, {kBackTabWidth, 18}, {0, 18}};
    m_backTabRegion.CreatePolygonRgn(backTab, 5, ALTERNATE);
}

COutBarAlbumDlg::~COutBarAlbumDlg() = default;

void COutBarAlbumDlg::DoDataExchange(CDataExchange* dx)
{
    CFormView::DoDataExchange(dx);
    m_signedOutLook.Exchange(dx, kSignedOutPictureId, kBusyAnimationId);
    DDX_Control(dx, kNewAlbumButtonId, m_newAlbumButton);
    DDX_Control(dx, kPageChooserId, m_pageChooser);
    DDX_Control(dx, kAlbumTreeId, m_albumTree);
    DDX_Control(dx, kFocusSinkId, m_focusSink);
}

void COutBarAlbumDlg::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    m_albumTree.SetItemHeight(22);
    if (m_treeImages.Create(16, 16, ILC_COLOR8 | ILC_MASK, 2, 0)) {
        const HICON icon = LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kAlbumIcon));
        // The icon is added twice to give indices 0 and 1, which AddAlbumItem passes as the normal
        // and the selected image.
        m_treeImages.Add(icon);
        m_treeImages.Add(icon);
        m_albumTree.SetImageList(&m_treeImages, TVSIL_NORMAL);
    }
    // A scroll size of one pixel keeps the page itself from scrolling in tree mode, where the tree
    // fills the page and scrolls its own items.
    SetScrollSizes(MM_TEXT, CSize(1, 1), sizeDefault, CSize(1, kLineScroll));
    // The pager comes first because the grid is built from it. Pager and downloader also get this
    // window's handle, and their messages arrive at OnPageCountChanged and OnThumbnailDownloaded.
    m_pager = std::make_unique<CWebThumbPager>(GetSafeHwnd());
    m_grid = std::make_unique<CWebThumbGrid>(*m_pager, kGridTop);
    m_downloader = std::make_unique<CWebPicDownloader>(GetSafeHwnd(), CWebThumbGrid::kSquareSize);
    m_focusSink.SetFocus();
    m_focusSink.ShowWindow(SW_HIDE);
    m_newAlbumButton.SetStretchLeft(TRUE);
    m_newAlbumButton.LoadStateBitmap(kNewAlbumButtonBitmap, 3);
    m_signedOutLook.LoadAnimation();
}

// --- Sign-in states and the album list ---------------------------------------------------------------------

void COutBarAlbumDlg::SetLoginState(int state)
{
    m_loginState = state;
    CRect client;
    GetClientRect(&client);
    // State 0 means signed out; the other handlers test for the same value and ignore the mouse or
    // skip painting in it.
    if (state == 0) {
        m_signedOutLook.Show(client);
        m_newAlbumButton.ShowWindow(SW_HIDE);
        m_pageChooser.ShowWindow(SW_HIDE);
        m_albumTree.ShowWindow(SW_HIDE);
        LayOut();
        return;
    }
    m_signedOutLook.Hide();
    // Items are appended without clearing the tree, so it must be empty here, as LoadAlbums and
    // Clear leave it. The reference is not const because its address becomes the item's data.
    for (WebAlbumInfo& album : m_albums)
        AddAlbumItem(album);
    m_newAlbumButton.ShowWindow(SW_SHOW);
    m_albumTree.ShowWindow(SW_SHOW);
    Invalidate();
}

// Replaces the album records but adds no tree items; SetLoginState does that afterwards. The
// service is called directly here, so the caller waits for the answer.
void COutBarAlbumDlg::LoadAlbums()
{
    if (!m_albumTree.GetSafeHwnd())
        return;
    // The items point at the records that are about to be replaced, so they go before the list
    // does.
    m_albumTree.DeleteAllItems();
    std::vector<WebAlbumInfo> albums;
    CWebServiceClient(true).GetAlbums(albums);
    // The lock is taken after the service has answered, so other users of the list wait only for
    // the exchange and not for the network.
    const std::lock_guard lock(m_albumListLock);
    m_albums.assign(std::make_move_iterator(albums.begin()), std::make_move_iterator(albums.end()));
}

void COutBarAlbumDlg::RefreshAlbums()
{
    if (!GetSafeHwnd())
        return;
    // The work function fills this vector and the completion reads it later, after this method has
    // returned. Shared ownership keeps it alive for both.
    auto fresh = std::make_shared<std::vector<WebAlbumInfo>>();
    m_refreshCall.Start(
        GetSafeHwnd(), [fresh](CWebServiceClient& client) { return client.GetAlbums(*fresh); },
        [this, fresh](int result) {
            if (result == kCallDone)
                UpdateShownAlbums(*fresh);
            else
                ReportCallResult(result);
        });
}

void COutBarAlbumDlg::UpdateShownAlbums(const std::vector<WebAlbumInfo>& fresh)
{
    // Albums made or deleted elsewhere wait for the next sign-in: only those the tree shows are brought up to date.
    for (HTREEITEM item = m_albumTree.GetRootItem(); item; item = m_albumTree.GetNextSiblingItem(item)) {
        WebAlbumInfo* album = AlbumOf(item);
        const auto found = std::find_if(
            fresh.begin(), fresh.end(), [album](const WebAlbumInfo& candidate) { return candidate.id == album->id; });
        // An album missing from the answer keeps its item and its old data.
        if (found == fresh.end())
            continue;
        album->name = found->name;
        album->description = found->description;
        // The record is updated in place rather than replaced, so the pointers held by the tree
        // item and m_openAlbum stay good.
        album->webIds = found->webIds;
        LabelAlbumItem(item, *album);
        // The open album's picture list may have grown or shrunk, so the pager is given the new
        // list before the page is counted and painted again.
        if (m_viewMode == kThumbnailMode && album == m_openAlbum) {
            BindAlbumPager();
            RefreshPage();
        }
    }
}

// The completions of these four calls capture this page, so they have to be stopped before the
// page goes away.
void COutBarAlbumDlg::StopWorkers()
{
    m_removeCall.Stop();
    m_moveCall.Stop();
    m_refreshCall.Stop();
    m_deleteCall.Stop();
}

void COutBarAlbumDlg::Clear()
{
    m_pageChooser.ResetContent();
    m_viewMode = kTreeMode;
    SetScrollSizes(MM_TEXT, CSize(1, 100), sizeDefault, CSize(1, kLineScroll));
    // Items first, records second: until its item is deleted, the tree still holds a pointer into
    // m_albums.
    m_albumTree.DeleteAllItems();
    {
        const std::lock_guard lock(m_albumListLock);
        m_albums.clear();
    }
    m_openAlbumId.Empty();
    m_openAlbum = nullptr;
    m_pictureTable.clear();
    m_selectedPictures.clear();
    // Pager and grid exist only once OnInitialUpdate has run, and they are created together, so
    // one test covers both.
    if (m_pager) {
        m_grid->PageChanged();
        m_pager->ClearCache();
    }
}

// Reads back the pointer stored by AddAlbumItem. A null item gives a null album, so callers can
// pass the result of a hit test or of GetSelectedItem straight in and test once.
WebAlbumInfo* COutBarAlbumDlg::AlbumOf(HTREEITEM item) const
{
    return item ? reinterpret_cast<WebAlbumInfo*>(m_albumTree.GetItemData(item)) : nullptr;
}

// Used when a service call ends: the id outlives the record, so a null result means the album has
// left the list in the meantime.
WebAlbumInfo* COutBarAlbumDlg::AlbumWithId(const CString& albumId)
{
    const auto found = std::find_if(m_albums.begin(), m_albums.end(),
        [&albumId](const WebAlbumInfo& candidate) { return candidate.id == albumId; });
    return found != m_albums.end() ? &*found : nullptr;
}

// Albums are inserted directly under the root, so walking the root's siblings reaches each of
// them. Records are compared by address, not by id.
HTREEITEM COutBarAlbumDlg::FindAlbumItem(const WebAlbumInfo* album) const
{
    for (HTREEITEM item = m_albumTree.GetRootItem(); item; item = m_albumTree.GetNextSiblingItem(item))
        if (AlbumOf(item) == album)
            return item;
    return nullptr;
}

void COutBarAlbumDlg::AddAlbumItem(WebAlbumInfo& album)
{
    const HTREEITEM item = m_albumTree.InsertItem(AlbumItemText(album), 0, 1, TVI_ROOT, TVI_LAST);
    // The address is kept for the life of the item, so the caller must pass the element inside
    // m_albums and not a temporary copy.
    m_albumTree.SetItemData(item, reinterpret_cast<DWORD_PTR>(&album));
    if (!m_albumTree.IsWindowEnabled())
        m_albumTree.EnableWindow(TRUE);
}

void COutBarAlbumDlg::LabelAlbumItem(HTREEITEM item, const WebAlbumInfo& album)
{
    m_albumTree.SetItemText(item, AlbumItemText(album));
}

// The record is moved into the list before the tree sees it, because the item must point at its
// final address. The lock covers only the list change, not the window calls.
void COutBarAlbumDlg::AppendCreatedAlbum(WebAlbumInfo album)
{
    WebAlbumInfo* appended = nullptr;
    {
        const std::lock_guard lock(m_albumListLock);
        appended = &m_albums.emplace_back(std::move(album));
    }
    AddAlbumItem(*appended);
}

void COutBarAlbumDlg::ReportCallResult(int result)
{
    // Only kCallFailed is passed on to the host as a lost connection; other results end here
    // without a message.
    if (result == kCallFailed)
        m_host->ConnectionLost();
}

// --- Album commands ---------------------------------------------------------------------------------------

COutBarAlbumDlg::AlbumDialogAnswer COutBarAlbumDlg::RunAlbumDialog(const AlbumDialogRequest& request)
{
    CWebAlbumDlg dialog(this);
    // The dialog offers a copy: the page's records stay where its tree items point.
    std::vector<WebAlbumInfo> offered;
    if (request.albums)
        offered.assign(request.albums->begin(), request.albums->end());
    // The dialog is handed a pointer to the local copy, which lives until after DoModal returns. A
    // request without albums passes null instead.
    dialog.SetMode(static_cast<int>(request.mode), request.albums ? &offered : nullptr, request.leftOut);
    if (request.album)
        dialog.SetAlbum(*request.album);
    dialog.SetDefaultName(request.defaultName);
    dialog.SetCaption(LoadStringResource(request.captionId));
    if (g_leftPanel)
        dialog.SetLeftPanel(g_leftPanel->GetSafeHwnd());
    // Cancelling gives a default answer, which callers recognise by its ok member before they
    // touch the album in it.
    if (dialog.DoModal() != IDOK)
        return {};
    return {true, dialog.ChangedOnService(), dialog.GetAlbum()};
}

bool COutBarAlbumDlg::AskYesNo(const CString& question)
{
    return RunMessageDlg(question, kYesNoBox) == kYesAnswer;
}

void COutBarAlbumDlg::OnNewAlbum()
{
    AlbumDialogAnswer answer = RunAlbumDialog({AlbumDialogMode::Create, kNewAlbumCaption});
    if (answer.ok)
        AppendCreatedAlbum(std::move(answer.album));
}

void COutBarAlbumDlg::OnEditAlbum()
{
    const HTREEITEM item = m_albumTree.GetSelectedItem();
    WebAlbumInfo* album = AlbumOf(item);
    // With no album selected there is nothing to edit.
    if (!album)
        return;
    AlbumDialogRequest request{AlbumDialogMode::Edit, kEditAlbumCaption};
    request.album = album;
    const AlbumDialogAnswer answer = RunAlbumDialog(request);
    if (!answer.ok)
        return;
    // Only the name and description are taken over. The id and the web ids stay as they were, so
    // the count in the label does not change.
    album->name = answer.album.name;
    album->description = answer.album.description;
    LabelAlbumItem(item, *album);
    Invalidate();
}

void COutBarAlbumDlg::OnDeleteAlbum()
{
    const WebAlbumInfo* album = AlbumOf(m_albumTree.GetSelectedItem());
    // The running call is tested before the question, so the user is not asked to confirm a
    // deletion that could not start.
    if (!album || m_deleteCall.IsRunning() || !AskYesNo(LoadStringResource(kDeleteAlbumQuestion)))
        return;
    // The functions below capture a copy of the id rather than the record pointer, since the
    // record may be gone by the time they run.
    const CString albumId = album->id;
    m_deleteCall.Start(
        GetSafeHwnd(), [albumId](CWebServiceClient& client) { return client.DeleteAlbum(albumId); },
        [this, albumId](int result) {
            if (result == kCallDone)
                RemoveDeletedAlbum(albumId);
            else
                ReportCallResult(result);
        });
}

void COutBarAlbumDlg::RemoveDeletedAlbum(const CString& albumId)
{
    // The page may have changed while the service worked: the album is looked up again by its id.
    const WebAlbumInfo* album = AlbumWithId(albumId);
    if (!album)
        return;
    // The record is removed last. LeaveAlbum lets go of m_openAlbum and DeleteItem drops the
    // tree's pointer while both still refer to a live record.
    if (m_openAlbum == album)
        LeaveAlbum();
    if (const HTREEITEM item = FindAlbumItem(album))
        m_albumTree.DeleteItem(item);
    const std::lock_guard lock(m_albumListLock);
    m_albums.remove_if([album](const WebAlbumInfo& candidate) { return &candidate == album; });
}

// Returns the id of the chosen album, or an empty string when the dialog is cancelled, so callers
// must test for empty. The album passed as leftOut is handed to the dialog as the one to leave
// out; moving or adding pictures passes the open album.
CString COutBarAlbumDlg::ChooseTargetAlbum(const WebAlbumInfo* leftOut, const CString& defaultName)
{
    AlbumDialogRequest request{AlbumDialogMode::Choose, kChooseAlbumCaption};
    request.albums = &m_albums;
    request.leftOut = leftOut;
    request.defaultName = defaultName;
    AlbumDialogAnswer answer = RunAlbumDialog(request);
    if (!answer.ok)
        return {};
    // The id is copied before the record is moved away below.
    const CString id = answer.album.id;
    // An album created on the service from within the dialog is not in the list yet, so it is
    // added to the tree before its id is used.
    if (answer.changed)
        AppendCreatedAlbum(std::move(answer.album));
    return id;
}

CString COutBarAlbumDlg::ChooseAlbum(const CString& defaultName)
{
    return ChooseTargetAlbum(nullptr, defaultName);
}

// In thumbnail mode the answer is the open album wherever the cursor is. In tree mode it is the
// album under the cursor, or an empty string between items.
CString COutBarAlbumDlg::GetHoverAlbumId()
{
    if (m_viewMode == kThumbnailMode)
        return m_openAlbum ? m_openAlbum->id : CString();
    CPoint point;
    GetCursorPos(&point);
    m_albumTree.ScreenToClient(&point);
    const WebAlbumInfo* album = AlbumOf(m_albumTree.HitTest(point));
    if (!album)
        return {};
    // The id is remembered as well as returned, although the album is not opened; m_openAlbum
    // stays null in tree mode.
    m_openAlbumId = album->id;
    return album->id;
}

// --- Downloads --------------------------------------------------------------------------------------------

void COutBarAlbumDlg::DownloadAlbumToFolder(HTREEITEM item, const CString& parentFolder)
{
    const WebAlbumInfo* album = AlbumOf(item);
    if (!album)
        return;
    const CString folder = ChooseAlbumFolder(parentFolder, album->name, LoadStringResource(kNewAlbumFallbackName));
    // The folder has to exist before jobs are queued for it. An error is shown to the user and
    // nothing is queued.
    if (const auto error = CreateDownloadFolder(folder)) {
        RunMessageDlg(Utf8ToCString(error->message()), kOkBox);
        return;
    }
    DownloadPictures(album->webIds, {folder, {}, false});
}

// The destination here names a local album and has no folder, the reverse of
// DownloadAlbumToFolder. An empty album name is refused.
void COutBarAlbumDlg::DownloadAlbumToAlbum(HTREEITEM item, const CString& localAlbumName)
{
    const WebAlbumInfo* album = AlbumOf(item);
    if (album && !localAlbumName.IsEmpty())
        DownloadPictures(album->webIds, {{}, localAlbumName, true});
}

// Shared end of the album and drop downloads: the host supplies the records for the ids, they are
// turned into jobs for the destination, and the host queues them. An empty id list queues nothing.
void COutBarAlbumDlg::DownloadPictures(const std::vector<CString>& webIds, const DownloadDestination& destination)
{
    if (!webIds.empty())
        m_host->QueueDownloads(MakeDownloadJobs(webIds, destination, m_host->PictureRecords(webIds)));
}

void COutBarAlbumDlg::OnDownloadAlbum()
{
    const HTREEITEM item = m_albumTree.GetSelectedItem();
    if (!AlbumOf(item))
        return;
    // An empty folder name means there is no place to download to, and the command ends.
    if (const CString folder = COutBarSpaceDlg::PrepareDefaultDownloadFolder(); !folder.IsEmpty())
        DownloadAlbumToFolder(item, folder);
}

// --- Layout and painting ----------------------------------------------------------------------------------

BOOL COutBarAlbumDlg::OnEraseBkgnd(CDC*)
{
    // Reporting the background as erased stops Windows from filling it before OnDraw, which would
    // show as flicker.
    return TRUE;
}

void COutBarAlbumDlg::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    LayOut();
}

void COutBarAlbumDlg::LayOut()
{
    // Size messages can arrive before DoDataExchange has attached the controls, and there is
    // nothing to place until then.
    if (!m_albumTree.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    m_signedOutLook.LayOut(client, m_loginState == 0);
    if (m_viewMode == kTreeMode) {
        m_newAlbumButton.MoveWindow(0, 0, client.Width(), kButtonHeight);
        // The tree takes what the button leaves: with a client height of 400 it starts at 30 and
        // is 370 high.
        m_albumTree.MoveWindow(0, kButtonHeight, client.Width(), client.Height() - kButtonHeight);
        if (m_loginState != 0)
            m_albumTree.ShowWindow(SW_SHOW);
        PlacePageChooser(false);
        return;
    }
    // The grid needs the client size before UpdateScrollSizes asks it for the height of its
    // content.
    m_grid->SetClientSize(client.Width(), client.Height());
    UpdateScrollSizes();
    PlacePageChooser(true);
}

// Scrolling the view moves its child windows along with the content, so the chooser has to be put
// back under the strip afterwards. It is hidden while it moves and shown again only on request.
void COutBarAlbumDlg::PlacePageChooser(bool show)
{
    CRect client;
    GetClientRect(&client);
    m_pageChooser.ShowWindow(SW_HIDE);
    m_pageChooser.MoveWindow(client.left, kChooserTop, client.Width(), kChooserHeight);
    if (show)
        m_pageChooser.ShowWindow(SW_SHOW);
}

void COutBarAlbumDlg::ScrollKeepingChooser(int y)
{
    m_pageChooser.ShowWindow(SW_HIDE);
    // A target above the top is raised to 0, so -20 scrolls to the start.
    ScrollToPosition(CPoint(0, std::max(0, y)));
    // The position is read back from the view, which may have stopped short of the requested one
    // at the end of the range.
    m_grid->SetScrollY(GetScrollPosition().y);
    PlacePageChooser(true);
}

void COutBarAlbumDlg::UpdateScrollSizes(int roomBelow)
{
    SetScrollSizes(MM_TEXT, CSize(1, m_grid->ScrollHeight(roomBelow)), sizeDefault, CSize(1, kLineScroll));
    // A smaller range can pull the scroll position back, so the grid is given the position that
    // holds now.
    m_grid->SetScrollY(GetScrollPosition().y);
    Invalidate();
}

LRESULT COutBarAlbumDlg::OnThumbnailDownloaded(WPARAM, LPARAM)
{
    // A thumbnail requested earlier can still arrive after the album was left; the tree needs no
    // repaint for it.
    if (m_viewMode != kThumbnailMode)
        return 1;
    // The first thumbnail after an album opened gives the page its usual room below; after that, only the cells
    // whose thumbnails arrived are painted again, not the whole page for each one.
    if (GetTotalSize().cy != m_grid->ScrollHeight()) {
        UpdateScrollSizes();
        return 1;
    }
    for (const CRect& area : m_grid->ArrivedThumbnailAreas(PageWebIds(), *m_downloader))
        InvalidateRect(&area, FALSE);
    return 1;
}

// Lists the web ids behind the cells of the current page, in cell order, so a cell number is also
// an index into the result. Painting and selection both rely on this match.
std::vector<CString> COutBarAlbumDlg::PageWebIds() const
{
    if (!m_openAlbum)
        return {};
    const auto& ids = m_openAlbum->webIds;
    // Both ends are cut to the list, which may have become shorter than the pager's range. With 50
    // ids and a range of 40 to 60 the page holds the ids 40 to 49; a range wholly past the end
    // gives an empty page.
    const auto first = std::min<std::size_t>(static_cast<std::size_t>(m_pager->First()), ids.size());
    const auto end = std::min<std::size_t>(static_cast<std::size_t>(m_pager->End()), ids.size());
    return {ids.begin() + static_cast<std::ptrdiff_t>(first), ids.begin() + static_cast<std::ptrdiff_t>(end)};
}

void COutBarAlbumDlg::OnDraw(CDC* dc)
{
    if (m_loginState == 0 || m_viewMode != kThumbnailMode || !m_openAlbum)
        return;
    CRect client;
    GetClientRect(&client);
    // The grid and the strip stay where they are in the visible area; the grid scrolls its cells itself.
    dc->SetViewportOrg(0, 0);
    m_grid->SetScrollY(GetScrollPosition().y);
    // Paint returns the ids whose thumbnails have to be fetched again. The strip is drawn after
    // the cells so that it covers those scrolled up beneath it.
    const std::vector<CString> refetch = m_grid->Paint(*dc, PageWebIds(), *m_downloader, nullptr);
    DrawHeaderStrip(*dc, client.Width());
    CWebThumbGrid::RefetchThumbnails(*m_downloader, m_pictureTable, refetch);
}

void COutBarAlbumDlg::DrawHeaderStrip(CDC& dc, int width)
{
    CDC strip;
    CBitmap stripPicture;
    // The strip is composed in a bitmap and copied to the page in one step, so its layers are not
    // seen appearing one by one. Without width or drawing memory it is left out.
    if (width <= 0 || !strip.CreateCompatibleDC(&dc) || !stripPicture.CreateCompatibleBitmap(&dc, width, kStripHeight))
        return;
    CBitmap* const oldStrip = strip.SelectObject(&stripPicture);
    CDC art;
    art.CreateCompatibleDC(&dc);
    CBitmap band;
    CBitmap arrow;
    if (band.LoadBitmap(kStripBitmap)) {
        CBitmap* const old = art.SelectObject(&band);
        // The band's first column, one pixel wide, is stretched over the full width.
        strip.StretchBlt(0, 0, width, kStripHeight, &art, 0, 0, 1, kStripHeight, SRCCOPY);
        art.SelectObject(old);
    }
    // The back tab: light text on the dark tab, ended by the tip's bitmap.
    strip.FillSolidRect(0, 0, kBackTabWidth, kStripHeight, kWebHeaderTabColor);
    if (arrow.LoadBitmap(kStripArrowBitmap)) {
        CBitmap* const old = art.SelectObject(&arrow);
        // The tip is 12 wide and ends at x = 70, where the point of m_backTabRegion lies.
        strip.BitBlt(kBackTabWidth, 0, 12, kStripHeight, &art, 0, 0, SRCCOPY);
        art.SelectObject(old);
    }
    CFont* const oldFont = strip.SelectObject(&g_uiFont);
    strip.SetBkMode(TRANSPARENT);
    strip.SetTextColor(m_backTabHovered ? kStripTextHovered : kStripText);
    strip.TextOut(6, 3, LoadStringResource(kMyAlbumsText));
    strip.SetTextColor(kAlbumNameText);
    strip.TextOut(78, 3, m_openAlbumName);
    strip.SelectObject(oldFont);
    dc.BitBlt(0, 0, width, kStripHeight, &strip, 0, 0, SRCCOPY);
    // The bitmap is taken out of the device context before both are destroyed, because a selected
    // bitmap cannot be deleted.
    strip.SelectObject(oldStrip);
}

// --- The open album ---------------------------------------------------------------------------------------

void COutBarAlbumDlg::BindAlbumPager()
{
    if (!m_openAlbum)
        return;
    CRect client;
    GetClientRect(&client);
    m_grid->SetClientSize(client.Width(), client.Height());
    // The record table is renewed together with the pager. The link commands and the thumbnail
    // refetch in OnDraw look pictures up in this same table.
    m_pictureTable = m_host->PictureRecords(m_openAlbum->webIds);
    m_pager->PageAlbumPictures(m_pictureTable, m_openAlbum->webIds, *m_downloader);
}

void COutBarAlbumDlg::RefreshPage()
{
    m_pager->Refresh();
    m_grid->PageChanged();
    // Runs OnSize, and through it LayOut, before this line returns. The message carries no size,
    // but LayOut reads the client rectangle itself and so recomputes the scroll range for the new
    // content.
    SendMessage(WM_SIZE);
    Invalidate();
}

void COutBarAlbumDlg::OpenAlbum(HTREEITEM item)
{
    WebAlbumInfo* album = AlbumOf(item);
    if (!album)
        return;
    // The header shows the item's text, count included, such as "Trip(12)".
    m_openAlbumName = m_albumTree.GetItemText(item);
    m_albumTree.ShowWindow(SW_HIDE);
    // The tree is hidden and disabled while thumbnails are shown; LeaveAlbum undoes both.
    m_albumTree.EnableWindow(FALSE);
    m_newAlbumButton.ShowWindow(SW_HIDE);
    m_viewMode = kThumbnailMode;
    m_openAlbum = album;
    m_openAlbumId = album->id;
    BindAlbumPager();
    // Pages count from 1.
    m_pager->SetPage(1);
    m_grid->PageChanged();
    // The first layout uses 20 as the room below. When that differs from the usual height,
    // OnThumbnailDownloaded notices and sets the range again.
    UpdateScrollSizes(20);
    PlacePageChooser(true);
}

void COutBarAlbumDlg::LeaveAlbum()
{
    m_viewMode = kTreeMode;
    CRect client;
    GetClientRect(&client);
    // LayOut does not move the tree in thumbnail mode, so it is fitted here to whatever size the
    // page has by now.
    m_albumTree.MoveWindow(client.left, kButtonHeight, client.Width(), client.Height() - kButtonHeight);
    m_albumTree.EnableWindow(TRUE);
    m_albumTree.ShowWindow(SW_SHOW);
    m_newAlbumButton.ShowWindow(SW_SHOW);
    // Removes the scroll range of the thumbnails; otherwise the page would still scroll behind the
    // tree.
    SetScrollSizes(MM_TEXT, CSize(1, 1), sizeDefault, CSize(1, kLineScroll));
    m_openAlbum = nullptr;
    m_openAlbumId.Empty();
    m_grid->PageChanged();
    m_selectedPictures.clear();
    // The press that led here must not carry on as a drag in the tree.
    ResetPoints();
    m_pager->ClearCache();
    m_pageChooser.ShowWindow(SW_HIDE);
    Invalidate();
}

LRESULT COutBarAlbumDlg::OnPageCountChanged(WPARAM, LPARAM pageCount)
{
    RebuildPageChooserRows(m_pageChooser, m_pager->ItemCount(), static_cast<int>(pageCount));
    return 0;
}

void COutBarAlbumDlg::OnPageSelected()
{
    const int row = m_pageChooser.GetCurSel();
    // Row 0 and the -1 that stands for no selection are passed over, so row 3 opens page 3.
    if (row < 1)
        return;
    m_pager->Reset(row);
    m_grid->PageChanged();
    m_pageChooser.SetCurSel(row);
    UpdateScrollSizes();
    // A combo box that keeps the focus takes the mouse wheel to change its row, so the focus moves
    // away and the wheel scrolls the page.
    m_focusSink.SetFocus();
}

// Turns selected cell numbers into web ids, which stay meaningful after the page changes. Cells
// beyond the last picture are dropped: cell 12 on a page of 10 pictures adds nothing. Without an
// open album the result is empty.
void COutBarAlbumDlg::CollectSelectedPictures()
{
    m_selectedPictures.clear();
    if (!m_openAlbum)
        return;
    const std::vector<CString> page = PageWebIds();
    for (const int cell : m_grid->Selection())
        if (cell >= 0 && static_cast<std::size_t>(cell) < page.size())
            m_selectedPictures.push_back(page[static_cast<std::size_t>(cell)]);
}

// The point is in client coordinates and needs no scroll offset, because the strip stays at the
// top of the visible area.
bool COutBarAlbumDlg::IsInBackTab(CPoint point) const
{
    return m_backTabRegion.PtInRegion(point.x, point.y);
}

// --- Picture commands -------------------------------------------------------------------------------------

void COutBarAlbumDlg::OnDownloadPictures()
{
    CollectSelectedPictures();
    if (!m_selectedPictures.empty())
        m_host->DownloadPictures(m_selectedPictures);
}

void COutBarAlbumDlg::OnDeletePictures()
{
    CollectSelectedPictures();
    if (!m_selectedPictures.empty())
        m_host->DeletePictures(m_selectedPictures);
}

void COutBarAlbumDlg::OnAddToAlbum()
{
    const CString albumId = ChooseTargetAlbum(m_openAlbum, {});
    // The selection is read after the dialog has closed, so it matches the page as it stands at
    // that moment.
    CollectSelectedPictures();
    if (!albumId.IsEmpty() && !m_selectedPictures.empty())
        m_host->AddPicturesToAlbum(albumId, m_selectedPictures);
}

void COutBarAlbumDlg::OnOpenInBrowser()
{
    CollectSelectedPictures();
    if (m_selectedPictures.empty())
        return;
    // Only the first of several selected pictures is opened, and one without a record in the table
    // is skipped.
    if (const auto found = m_pictureTable.find(m_selectedPictures.front()); found != m_pictureTable.end())
        OpenWithDesktop(WebPhotoPageAddress(found->second));
}

void COutBarAlbumDlg::OnCopyLink()
{
    CollectSelectedPictures();
    if (m_selectedPictures.empty())
        return;
    const auto found = m_pictureTable.find(m_selectedPictures.front());
    // The record is found before the clipboard is opened, so a picture without one leaves the
    // clipboard's content untouched. Once opened, it is closed again below; until then other
    // programs cannot use it.
    if (found == m_pictureTable.end() || !OpenClipboard(GetSafeHwnd()))
        return;
    EmptyClipboard();
    SetClipboardText(WebPhotoPageAddress(found->second));
    CloseClipboard();
}

void COutBarAlbumDlg::OnRemoveFromAlbum()
{
    CollectSelectedPictures();
    // One removal runs at a time; a second command during it is ignored.
    if (!m_openAlbum || m_selectedPictures.empty() || m_removeCall.IsRunning())
        return;
    // Id and pictures are copied for the call, because the user may leave the album or change the
    // selection while the service works.
    const CString albumId = m_openAlbum->id;
    const std::vector<CString> webIds = m_selectedPictures;
    m_removeCall.Start(
        GetSafeHwnd(),
        [albumId, webIds](CWebServiceClient& client) { return client.DeletePicturesFromAlbum(albumId, webIds); },
        [this, albumId, webIds](int result) {
            // Cell numbers are cleared whatever the result, since after a removal the same numbers
            // would stand for other pictures.
            m_grid->ClearSelection();
            if (result == kCallDone)
                ApplyRemovedPictures(albumId, webIds);
            else
                ReportCallResult(result);
        });
}

void COutBarAlbumDlg::ApplyRemovedPictures(const CString& albumId, const std::vector<CString>& webIds)
{
    WebAlbumInfo* album = AlbumWithId(albumId);
    if (!album)
        return;
    // The ids go from the record before the item is labelled, so the new count is shown: three
    // pictures removed from "Trip(12)" leave "Trip(9)".
    std::erase_if(album->webIds,
        [&webIds](const CString& id) { return std::find(webIds.begin(), webIds.end(), id) != webIds.end(); });
    if (const HTREEITEM item = FindAlbumItem(album))
        LabelAlbumItem(item, *album);
    // The user may be back in the tree or in another album by now; then the record and label are
    // enough.
    if (m_viewMode == kThumbnailMode && m_openAlbum == album) {
        BindAlbumPager();
        RefreshPage();
    }
}

void COutBarAlbumDlg::OnMoveToAlbum()
{
    CollectSelectedPictures();
    if (!m_openAlbum || m_selectedPictures.empty() || m_moveCall.IsRunning())
        return;
    g_moveTargetAlbumId = ChooseTargetAlbum(m_openAlbum, {});
    if (g_moveTargetAlbumId.IsEmpty())
        return;
    const CString fromId = m_openAlbum->id;
    // The call works with its own copy of the target, so a later change of the global cannot
    // redirect it.
    const CString toId = g_moveTargetAlbumId;
    const std::vector<CString> webIds = m_selectedPictures;
    m_moveCall.Start(
        GetSafeHwnd(),
        [fromId, toId, webIds](CWebServiceClient& client) {
            // The pictures are added to the target only when the removal returned kCallDone;
            // otherwise its result is passed on and the second request is not sent.
            const int removed = client.DeletePicturesFromAlbum(fromId, webIds);
            return removed == kCallDone ? client.AddPicturesToAlbum(toId, webIds) : removed;
        },
        [this](int result) {
            m_grid->ClearSelection();
            if (result == kCallDone)
                m_host->ReloadAlbums();
            else
                ReportCallResult(result);
        });
}

// --- Mouse, keys and menus --------------------------------------------------------------------------------

void COutBarAlbumDlg::ResetPoints()
{
    // The point (-1, -1) stands for no press and is tested for in OnLButtonUp.
    m_pressPoint = m_dragOrigin = CPoint(-1, -1);
    m_treePressed = m_cellPressed = false;
}

// Converts by way of the screen, because the tree starts below the button: with its top at 30, the
// page point (10, 45) is about (10, 15) in the tree. Null means no item is there.
HTREEITEM COutBarAlbumDlg::TreeItemAt(CPoint client) const
{
    ClientToScreen(&client);
    m_albumTree.ScreenToClient(&client);
    return m_albumTree.HitTest(client);
}

bool COutBarAlbumDlg::IsOverPageOrTree(CPoint screen) const
{
    // The tree is a child inside this window, so the page's rectangle covers both.
    CRect page;
    GetWindowRect(&page);
    return page.PtInRect(screen);
}

void COutBarAlbumDlg::ShowCursor(UINT cursorId) const
{
    ::SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(cursorId)));
}

void COutBarAlbumDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_loginState == 0)
        return;
    m_pressPoint = m_dragOrigin = point;
    if (m_viewMode == kTreeMode) {
        // The tree has selected the pressed album already; a move from here drags it out.
        m_treePressed = TreeItemAt(point) != nullptr;
        // With the mouse captured, moves and the release still arrive here after the cursor has
        // left the page, which a drag to another window depends on.
        SetCapture();
        return;
    }
    const CWebThumbGrid::PressResult press = m_grid->Press(point, flags);
    // A drag of pictures starts only from a plain press on a cell. A press that starts a selection
    // band or is made with Ctrl changes the selection instead.
    m_cellPressed = press.cell >= 0 && !press.bandStarted && (flags & MK_CONTROL) == 0;
    if (press.bandStarted || m_cellPressed)
        SetCapture();
    if (m_cellPressed)
        ShowCursor(kWebHandCursor);
    if (press.repaint)
        Invalidate();
    CRect chooser;
    m_pageChooser.GetClientRect(&chooser);
    if (!CRect(80, 0, chooser.Width(), kChooserHeight).PtInRect(point))
        m_focusSink.SetFocus();
}

void COutBarAlbumDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_loginState == 0)
        return;
    // Either direction is enough for a drag. From a press at (100, 50), a release at (108, 50) is
    // still a click and one at (109, 50) is a drag.
    const bool dragged = (m_treePressed || m_cellPressed) && m_dragOrigin != CPoint(-1, -1)
        && (std::abs(point.x - m_dragOrigin.x) > kDragSlop || std::abs(point.y - m_dragOrigin.y) > kDragSlop);
    if (m_viewMode == kThumbnailMode && m_grid->Release(point, flags))
        Invalidate();
    // A drag is settled first, so a release that counts as one neither opens an album nor triggers
    // the back tab, even when it ends on them.
    if (dragged) {
        Drop(point);
    } else if (m_viewMode == kTreeMode && m_treePressed) {
        const HTREEITEM item = TreeItemAt(point);
        // The album opens only if the release is over the item that is selected, so sliding to a
        // neighbour within the click distance does nothing.
        if (item && item == m_albumTree.GetSelectedItem())
            OpenAlbum(item);
    } else if (m_viewMode == kThumbnailMode && IsInBackTab(point)) {
        LeaveAlbum();
    }
    // Cleared after the drop, which still needs to know what was pressed.
    ResetPoints();
    ReleaseCapture();
}

void COutBarAlbumDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (m_loginState == 0)
        return;
    // During a drag the hover effects are skipped and only the drag cursor is updated.
    if ((m_treePressed || m_cellPressed) && (flags & MK_LBUTTON)) {
        TrackDrag(point);
        return;
    }
    if (m_viewMode != kThumbnailMode)
        return;
    const bool overBackTab = IsInBackTab(point);
    bool repaint = overBackTab != m_backTabHovered;
    m_backTabHovered = overBackTab;
    // Move stands on the left of the || so that it is called even when the tab already asks for a
    // repaint; the other way round the grid would miss the move.
    repaint = m_grid->Move(point) || repaint;
    if (overBackTab || m_grid->HoveredCell() >= 0)
        ShowCursor(kWebHandCursor);
    if (repaint)
        Invalidate();
}

void COutBarAlbumDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_loginState != 0 && m_viewMode == kThumbnailMode && m_grid->HitTest(point) >= 0) {
        // OnOpenInBrowser takes the first selected picture, so the selection is reduced to the
        // cell that was double-clicked.
        m_grid->SelectOnly(m_grid->HitTest(point));
        OnOpenInBrowser();
    }
    CFormView::OnLButtonDblClk(flags, point);
}

void COutBarAlbumDlg::OnRButtonUp(UINT, CPoint point)
{
    if (m_loginState == 0)
        return;
    if (m_viewMode == kTreeMode) {
        // The album commands act on the selected item, so a right click selects the item under it
        // before the menu opens. A click beside the items leaves the selection as it was.
        if (const HTREEITEM item = TreeItemAt(point))
            m_albumTree.SelectItem(item);
        ShowContextMenu(kAlbumPopup, point);
        return;
    }
    const int cell = m_grid->HitTest(point);
    if (cell < 0)
        return;
    // A right click inside an existing selection keeps it, so the menu applies to all the pictures
    // in it; a click on another cell selects that one alone.
    if (!m_grid->IsSelected(cell)) {
        m_grid->SelectOnly(cell);
        Invalidate();
    }
    ShowContextMenu(kPicturePopup, point);
}

void COutBarAlbumDlg::ShowContextMenu(int popup, CPoint client)
{
    CMenu plain;
    if (!plain.LoadMenu(kContextMenu))
        return;
    // The menu is loaded twice: the plain copy still has its texts, from which the access keys are
    // collected. Windows does not match access keys in owner-drawn items and sends WM_MENUCHAR
    // instead, which OnMenuChar answers from this table.
    m_mnemonics.Build(*plain.GetSubMenu(popup));
    CMenuEx menu;
    menu.LoadOwnerDrawMenu(kContextMenu);
    CMenu* items = menu.GetSubMenu(popup);
    // These three commands need a selected album and are greyed without one; the rest of the popup
    // stays as loaded.
    if (popup == kAlbumPopup && !m_albumTree.GetSelectedItem())
        for (const UINT command : {command_ids::kEditWebAlbumCommand, command_ids::kDeleteWebAlbumCommand,
                 command_ids::kDownloadWebAlbumCommand})
            items->EnableMenuItem(command, MF_BYCOMMAND | MF_GRAYED);
    ClientToScreen(&client);
    items->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, client.x, client.y, this);
}

LRESULT COutBarAlbumDlg::OnMenuChar(UINT character, UINT, CMenu*)
{
    return m_mnemonics.Answer(*this, character);
}

BOOL COutBarAlbumDlg::PreTranslateMessage(MSG* msg)
{
    // Keys are caught before they reach a child control, but only while thumbnails are shown. The
    // tree keeps its usual keyboard handling.
    if (m_viewMode != kThumbnailMode || msg->message != WM_KEYDOWN)
        return CFormView::PreTranslateMessage(msg);
    // The high bit of GetKeyState tells that Ctrl is held down.
    const CWebThumbGrid::KeyResult key
        = m_grid->KeyDown(static_cast<UINT>(msg->wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0);
    if (key.scrollTo)
        ScrollKeepingChooser(*key.scrollTo);
    // Posted as a command, the key takes the same path through the message map as the menu item,
    // after this method has returned.
    if (key.command)
        PostMessage(WM_COMMAND, *key.command);
    if (key.repaint)
        Invalidate();
    // Each key press in thumbnail mode counts as handled, even one the grid does nothing with, so
    // it goes no further.
    return TRUE;
}

BOOL COutBarAlbumDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (m_viewMode != kThumbnailMode)
        return TRUE;
    // The chooser is hidden before the base class scrolls, since it would be seen moving with the
    // content, and is put back in place afterwards.
    m_pageChooser.ShowWindow(SW_HIDE);
    const BOOL scrolled = CFormView::OnMouseWheel(flags, delta, point);
    m_grid->SetScrollY(GetScrollPosition().y);
    PlacePageChooser(true);
    Invalidate();
    return scrolled;
}

void COutBarAlbumDlg::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    // For these steps the chooser stays hidden while the page moves. A later code outside this
    // group, such as the SB_ENDSCROLL sent when the button is let go, brings it back.
    const bool hidesChooser = code == SB_LINEUP || code == SB_LINEDOWN || code == SB_PAGEUP;
    if (hidesChooser)
        m_pageChooser.ShowWindow(SW_HIDE);
    CFormView::OnVScroll(code, position, bar);
    m_grid->SetScrollY(GetScrollPosition().y);
    if (m_viewMode == kThumbnailMode && !hidesChooser)
        PlacePageChooser(true);
    Invalidate();
}

// --- Drags out of the page --------------------------------------------------------------------------------

void COutBarAlbumDlg::TrackDrag(CPoint client)
{
    // Takes the capture back if it was lost during the drag; without it, moves outside the page
    // would not arrive.
    if (!GetCapture())
        SetCapture();
    CPoint screen = client;
    ClientToScreen(&screen);
    if (IsOverPageOrTree(screen)) {
        // Back over the page no outside target is meant any more, so the tracking begun by
        // TrackDrop is ended.
        if (m_dropTargets)
            m_dropTargets->EndDrop();
        const bool near
            = std::abs(client.x - m_dragOrigin.x) <= kDragSlop && std::abs(client.y - m_dragOrigin.y) <= kDragSlop;
        ShowCursor(near ? kWebHandCursor : kWebDropCursor);
        return;
    }
    // Without drop targets a default target is used, and the cursor is chosen from its
    // TakesPictures like any other.
    const WebDropTarget target = m_dropTargets ? m_dropTargets->TrackDrop(screen) : WebDropTarget{};
    ShowCursor(target.TakesPictures() ? kWebDropCursor : kWebNoDropCursor);
}

void COutBarAlbumDlg::Drop(CPoint client)
{
    CPoint screen = client;
    ClientToScreen(&screen);
    if (!m_dropTargets)
        return;
    // A drag that returns to the page is called off and downloads nothing.
    if (IsOverPageOrTree(screen)) {
        m_dropTargets->EndDrop();
        return;
    }
    const WebDropTarget target = m_dropTargets->Drop(screen);
    if (!target.TakesPictures())
        return;
    const bool toAlbum = target.kind == WebDropTarget::Kind::LocalAlbum;
    if (m_viewMode == kTreeMode) {
        const HTREEITEM item = m_albumTree.GetSelectedItem();
        // The target's path is read by its kind: the name of a local album in one case, the parent
        // folder for a new album folder in the other.
        if (toAlbum)
            DownloadAlbumToAlbum(item, target.path);
        else
            DownloadAlbumToFolder(item, target.path);
        return;
    }
    // From the thumbnail page only the selected pictures are downloaded, whereas a drag from the
    // tree takes the whole album.
    CollectSelectedPictures();
    DownloadPictures(m_selectedPictures, DropDestination(target));
}
