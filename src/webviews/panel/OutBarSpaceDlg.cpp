/*
 * Shows the user's web pictures as a paged thumbnail grid and carries out the commands, clicks,
 * keys and drags on them. Workers share one picture list with the window, but the page draws from
 * its own copy, m_shownPictures, which is taken anew on the window's thread when a list-changed
 * message arrives. The pager says which part of that copy is the current page, and the grid speaks
 * only in cell numbers of that page, so commands turn cells into web ids before they act.
 * OnInitialUpdate makes the downloader, pager and grid; handlers that can run before it test for
 * them. Downloads go through one queue and default folder held for the whole program behind a
 * mutex.
 */
#include "OutBarSpaceDlg.h"

#include "CatalogCaches.h"
#include "Clipboard.h"
#include "ConnectionLostMessage.h"
#include "DC.h"
#include "DesktopOpen.h"
#include "Dialog.h"
#include "FileSystem.h"
#include "LeftPanelDlg.h"
#include "MenuEx.h"
#include "MessageDlg.h"
#include "MltImageEntity.h"
#include "OutBarAlbumDlg.h"
#include "PageChooserRows.h"
#include "ProgramCommandIds.h"
#include "ProgramFolder.h"
#include "StringTable.h"
#include "TransferManager.h"
#include "VirtualKeys.h"
#include "WebAlbumDownloads.h"
#include "WebPhotoPage.h"
#include "WebPicDownloader.h"
#include "WebThumbGrid.h"
#include "WebThumbPager.h"
#include "WinUser.h"
#include "WindowMessages.h"

#include <algorithm>
#include <mutex>

namespace {

// The list changed on a worker: the window takes a new copy and lays the page out again.
constexpr UINT kSpaceListChanged = WM_USER + 560;
constexpr UINT kPicturesStoredInFolderText = 42315;
constexpr UINT kSpaceContextMenu = 495;
constexpr int kSpacePicturePopup = 0;
// Commands of the pop-up that belong to an open web album, not to the space page.
constexpr UINT kSpaceHiddenMenuCommands[] = {41905, 42231};

// Used both for the menu that is shown and for the one the mnemonic table is built from, so that a
// key can't stand for a command the user doesn't see.
void TrimSpacePicturePopup(CMenu& popup)
{
    for (const UINT command : kSpaceHiddenMenuCommands)
        popup.DeleteMenu(command, MF_BYCOMMAND);
}

// One instance serves the whole program, because the queue and the folder are set through
// functions that need no particular window. The mutex covers the other three fields.
struct SpacePageDownloadTarget {
    std::mutex mutex;
    COutBarSpaceDlg::DownloadQueue queue;
    CString defaultFolder;
    bool defaultFolderMissing = false;
};

SpacePageDownloadTarget& SpaceDownloadTarget()
{
    static SpacePageDownloadTarget target;
    return target;
}

// Jobs are dropped silently while no queue is set. An empty job list never reaches the queue.
void QueueSpaceDownloads(std::vector<DownloadJob> jobs)
{
    COutBarSpaceDlg::DownloadQueue queue;
    {
        // The queue is copied under the lock and called after it is released, so a queue that sets
        // a new queue or folder from within the call doesn't deadlock on the mutex.
        const std::lock_guard lock(SpaceDownloadTarget().mutex);
        queue = SpaceDownloadTarget().queue;
    }
    if (queue && !jobs.empty())
        queue(std::move(jobs));
}

} // namespace

IMPLEMENT_DYNCREATE(COutBarSpaceDlg, CFormView)

BEGIN_MESSAGE_MAP(COutBarSpaceDlg, CFormView)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
ON_WM_MENUCHAR()
ON_CONTROL(CBN_SELCHANGE, COutBarSpaceDlg::kPageChooserId, &COutBarSpaceDlg::OnPageChosen)
ON_CONTROL(CBN_CLOSEUP, COutBarSpaceDlg::kPageChooserId, &COutBarSpaceDlg::OnPageChooserClosed)
ON_COMMAND(command_ids::kDownloadWebPicturesCommand, &COutBarSpaceDlg::OnDownload)
ON_COMMAND(command_ids::kDeleteWebPicturesCommand, &COutBarSpaceDlg::OnDelete)
ON_COMMAND(command_ids::kOpenWebPageCommand, &COutBarSpaceDlg::OnOpenSelectedInBrowser)
ON_COMMAND(command_ids::kCopyWebLinkCommand, &COutBarSpaceDlg::OnCopyLink)
ON_COMMAND(command_ids::kAddToWebAlbumCommand, &COutBarSpaceDlg::OnAddToAlbum)
ON_MESSAGE(CWebThumbPager::kPageCountChanged, &COutBarSpaceDlg::OnPageCount)
ON_MESSAGE(CWebPicDownloader::kThumbnailDone, &COutBarSpaceDlg::OnThumbnailDone)
ON_MESSAGE(kSpaceListChanged, &COutBarSpaceDlg::OnListChanged)
END_MESSAGE_MAP()

COutBarSpaceDlg::COutBarSpaceDlg()
    : CFormView(IDD),
      m_list(std::make_shared<CWebPictureList>()),
      m_targets(std::make_shared<WorkerTargets>()),
      m_workers(m_list, WorkerEvents()),
      m_placeholder(std::make_unique<CMltImageEntity>(FALSE))
{
    m_placeholder->LoadPicture({ProgramFile(u"download.jpg"), 0, TRUE, FALSE});
}

COutBarSpaceDlg::~COutBarSpaceDlg()
{
    m_workers.StopAll();
}

// Runs while the constructor is still initialising members, so m_targets has to be declared before
// m_workers in the class. The lambdas hold the shared targets rather than window handles: the
// handles are filled in later, by OnInitialUpdate, and are read when an event is posted.
WebPictureWorkerEvents COutBarSpaceDlg::WorkerEvents()
{
    // The workers may outlive the window: they only post, to windows that may be gone by then.
    const std::shared_ptr<const WorkerTargets> targets = m_targets;
    return {[targets] { ::PostMessage(targets->leftPanel, WM_WEB_CONNECTION_LOST, 0, kServiceUnreachableFlag); },
        [targets] { ::PostMessage(targets->leftPanel, WM_RELOAD_WEB_ALBUMS, 0, 0); },
        [targets] {
            ::PostMessage(targets->page, kSpaceListChanged, 0, 0);
            ::PostMessage(targets->leftPanel, WM_RELOAD_WEB_ALBUMS, 0, 0);
        }};
}

// --- The list and its operations.

void COutBarSpaceDlg::LoadWebPictures()
{
    // The list isn't shown from here. Refresh posts the list-changed message, and OnListChanged
    // then takes the copy.
    if (m_workers.LoadAll())
        Refresh();
}

void COutBarSpaceDlg::StopWorkers()
{
    m_workers.StopAll();
}

// Empties the shared list as well as the shown copy; with only one of them emptied, the page and
// the next snapshot would disagree. The tests let it run before the controls, pager and grid
// exist. The grid is told last, when there is nothing left to show.
void COutBarSpaceDlg::Clear()
{
    if (m_pageChooser.GetSafeHwnd())
        m_pageChooser.ResetContent();
    if (m_pager)
        m_pager->ClearCache();
    m_list->Clear();
    m_shownPictures.clear();
    if (m_grid)
        m_grid->PageChanged();
}

// Changes only the shared list. The page shows the pictures after the next snapshot, for example
// the one that Refresh brings about.
void COutBarSpaceDlg::AddDownloadedPictures(const std::vector<WebPictureInfo>& pictures)
{
    m_list->AddToFront(pictures);
}

void COutBarSpaceDlg::Refresh()
{
    ::PostMessage(m_targets->page, kSpaceListChanged, 0, 0);
}

// Asks the shared list, not the shown copy, so it can find a picture that the page has not taken
// over yet. An unknown gid gives nullopt.
std::optional<CString> COutBarSpaceDlg::FindItemById(std::int32_t gid) const
{
    if (std::optional<WebPictureInfo> picture = m_list->FindByGid(gid))
        return picture->webId;
    return std::nullopt;
}

// The reverse of FindItemById: the key is the web id and the answer is the gid.
std::optional<std::int32_t> COutBarSpaceDlg::FindItemByName(const CString& webId) const
{
    if (std::optional<WebPictureInfo> picture = m_list->FindByWebId(webId))
        return picture->gid;
    return std::nullopt;
}

void COutBarSpaceDlg::SetDownloadQueue(DownloadQueue queue)
{
    const std::lock_guard lock(SpaceDownloadTarget().mutex);
    SpaceDownloadTarget().queue = std::move(queue);
}

// With missing set, the folder isn't created here but by the first download that needs it, in
// PrepareDefaultDownloadFolder.
void COutBarSpaceDlg::SetDefaultDownloadFolder(const CString& folder, bool missing)
{
    const std::lock_guard lock(SpaceDownloadTarget().mutex);
    SpaceDownloadTarget().defaultFolder = folder;
    SpaceDownloadTarget().defaultFolderMissing = missing;
}

void COutBarSpaceDlg::DownloadPicturesToFolder(const std::vector<CString>& webIds, const CString& folder)
{
    QueueSpaceDownloads(MakeDownloadJobs(webIds, {folder, {}, false}, m_list->TableOf(webIds)));
}

// The destination is an album name instead of a folder, marked by the last flag. A name that is
// not among the known local albums queues nothing.
void COutBarSpaceDlg::DownloadPicturesToAlbum(const std::vector<CString>& webIds, const CString& albumName)
{
    if (g_albumIdByName.contains(albumName))
        QueueSpaceDownloads(MakeDownloadJobs(webIds, {{}, albumName, true}, m_list->TableOf(webIds)));
}

// Gives the default folder, creating it first when it was reported missing. An empty result means
// that no default folder is set, and DownloadPictures then does nothing.
CString COutBarSpaceDlg::PrepareDefaultDownloadFolder()
{
    CString folder;
    bool tellUser = false;
    {
        SpacePageDownloadTarget& target = SpaceDownloadTarget();
        const std::lock_guard lock(target.mutex);
        folder = target.defaultFolder;
        if (!folder.IsEmpty() && target.defaultFolderMissing) {
            CreateFolderTree(folder);
            // Cleared under the same lock that tested it, so of several callers just one creates
            // the folder and tells the user.
            target.defaultFolderMissing = false;
            tellUser = true;
        }
    }
    // The message waits until the lock is released: a message box keeps handling messages while it
    // is open, and holding the mutex that long would block other downloads or a handler on this
    // same thread.
    if (tellUser)
        ShowMessageBox(LoadStringResource(kPicturesStoredInFolderText), 0, false);
    return folder;
}

void COutBarSpaceDlg::DownloadPictures(const std::vector<CString>& webIds)
{
    if (webIds.empty())
        return;
    if (const CString folder = PrepareDefaultDownloadFolder(); !folder.IsEmpty())
        DownloadPicturesToFolder(webIds, folder);
}

// The shown copy stays as it is here. It changes when a worker's list-changed event reaches
// OnListChanged.
void COutBarSpaceDlg::DeletePictures(std::vector<CString> webIds)
{
    m_workers.Delete(std::move(webIds));
}

void COutBarSpaceDlg::AddPicturesToAlbum(const CString& albumId, std::vector<CString> webIds)
{
    m_workers.AddToAlbum(albumId, std::move(webIds));
}

// --- The window.

void COutBarSpaceDlg::DoDataExchange(CDataExchange* dx)
{
    CFormView::DoDataExchange(dx);
    DDX_Control(dx, kPageChooserId, m_pageChooser);
    DDX_Control(dx, kFocusSinkId, m_focusSink);
    m_signedOutLook.Exchange(dx, kSignedOutPictureId, kBusyAnimationId);
}

// Fills in the window handles the worker events post to, then builds downloader, pager and grid in
// that order, since the pager is given the downloader and the grid is given the pager.
void COutBarSpaceDlg::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    m_targets->page = GetSafeHwnd();
    // The left panel is two levels up: the page's parent is the bar, and the bar's parent is the
    // panel.
    CWnd* const bar = GetParent();
    CWnd* const leftPanel = bar ? bar->GetParent() : nullptr;
    m_targets->leftPanel = leftPanel ? leftPanel->GetSafeHwnd() : HWND{};
    m_downloader = std::make_unique<CWebPicDownloader>(GetSafeHwnd(), CWebThumbGrid::kSquareSize);
    m_pager = std::make_unique<CWebThumbPager>(GetSafeHwnd());
    m_pager->PageWebPictures(m_shownPictures, *m_downloader);
    m_grid = std::make_unique<CWebThumbGrid>(*m_pager, kGridTop);
    CMenu plain;
    // This copy of the menu is never shown. It only supplies the mnemonics that OnMenuChar answers
    // with, and goes away at the end of the function.
    if (plain.LoadMenu(kSpaceContextMenu)) {
        CMenu& popup = *plain.GetSubMenu(kSpacePicturePopup);
        TrimSpacePicturePopup(popup);
        m_menuKeys.Build(popup);
    }
    m_focusSink.ShowWindow(SW_HIDE);
    // The focus rests on a hidden control, so that the page chooser doesn't hold it and take the
    // mouse wheel for changing its own selection.
    m_focusSink.SetFocus();
    m_signedOutLook.LoadAnimation();
    SetScrollSizes(MM_TEXT, CSize(1, 100), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
    LayOut();
}

// State 0 brings up the signed-out look and state 1 the first page of a fresh copy of the list.
// Other values are only stored and cause a repaint. State 1 uses the pager and grid directly, so
// OnInitialUpdate must have run.
void COutBarSpaceDlg::SetLoginState(int state)
{
    m_loginState = state;
    CRect client;
    GetClientRect(&client);
    if (state == 0) {
        m_signedOutLook.Show(client);
        m_pageChooser.ShowWindow(SW_HIDE);
        SetScrollSizes(MM_TEXT, CSize(1, 100), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
    } else if (state == 1) {
        m_shownPictures = m_list->Snapshot();
        m_pager->SetPage(1);
        m_grid->PageChanged();
        m_signedOutLook.Hide();
        m_pageChooser.ShowWindow(SW_SHOW);
        SetScrollSizes(MM_TEXT, CSize(1, m_grid->ScrollHeight(20)), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
    }
    Invalidate();
}

// Lists the web ids of the current page in cell order, so that cell n is element n. With First()
// at 100, End() at 150 and 120 pictures shown, the loop stops at 120 and gives 20 ids, and cell 3
// is picture 103. The upper bound also keeps the index inside a copy that has become shorter than
// the pager expects.
std::vector<CString> COutBarSpaceDlg::PageWebIds() const
{
    std::vector<CString> webIds;
    const int end = std::min(m_pager->End(), static_cast<int>(m_shownPictures.size()));
    for (int index = m_pager->First(); index < end; ++index)
        webIds.push_back(m_shownPictures[index].webId);
    return webIds;
}

// Cells outside the page are skipped, so a selection that no longer fits the shown pictures gives
// fewer ids, possibly none.
std::vector<CString> COutBarSpaceDlg::SelectedWebIds() const
{
    const std::vector<CString> page = PageWebIds();
    std::vector<CString> webIds;
    for (const int cell : m_grid->Selection()) {
        if (cell >= 0 && cell < static_cast<int>(page.size()))
            webIds.push_back(page[cell]);
    }
    return webIds;
}

void COutBarSpaceDlg::OnDraw(CDC* dc)
{
    // The scroll view has shifted the origin by the scroll position. The shift is undone because
    // the grid is given the scroll position itself and would otherwise be scrolled twice.
    dc->SetViewportOrg(0, 0);
    CRect client;
    GetClientRect(&client);
    if (m_loginState != 1 || !m_grid) {
        dc->FillSolidRect(client, CWebThumbGrid::kBackground);
        return;
    }
    m_grid->SetScrollY(GetScrollPosition().y);
    CMltImageEntity* const placeholder = m_placeholder->IsValid() ? m_placeholder.get() : nullptr;
    const std::vector<CString> refetch = m_grid->Paint(*dc, PageWebIds(), *m_downloader, placeholder);
    if (!refetch.empty()) {
        // Built only when Paint asks for thumbnails again, since it copies the records of all
        // shown pictures and not just those of the page.
        std::map<CString, WebPictureInfo> table;
        for (const WebPictureInfo& picture : m_shownPictures)
            table.emplace(picture.webId, picture);
        CWebThumbGrid::RefetchThumbnails(*m_downloader, table, refetch);
    }
}

// Reports the background as erased, so that Windows doesn't paint it before OnDraw and make the
// page flicker.
BOOL COutBarSpaceDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// Also runs from OnSize, which comes during window creation before the grid and the chooser exist;
// hence the tests. The grid gets the new client size before it is asked for its scroll height.
void COutBarSpaceDlg::LayOut()
{
    CRect client;
    GetClientRect(&client);
    if (m_grid)
        m_grid->SetClientSize(client.Width(), client.Height());
    m_signedOutLook.LayOut(client, m_loginState == 0);
    if (m_loginState == 1 && m_grid)
        SetScrollSizes(MM_TEXT, CSize(1, m_grid->ScrollHeight()), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
    if (m_pageChooser.GetSafeHwnd()) {
        m_pageChooser.MoveWindow(client.left, 0, client.Width(), kChooserHeight, m_loginState == 1);
        if (m_loginState == 1)
            m_pageChooser.ShowWindow(SW_SHOW);
    }
}

void COutBarSpaceDlg::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    LayOut();
}

// Scrolling moves child windows along with the content. This puts the chooser back at the top of
// the client area and passes the new scroll position to the grid.
void COutBarSpaceDlg::PlacePageChooser()
{
    CRect client;
    GetClientRect(&client);
    m_pageChooser.MoveWindow(0, 0, client.Width(), kChooserHeight, TRUE);
    m_pageChooser.ShowWindow(SW_SHOW);
    if (m_grid)
        m_grid->SetScrollY(GetScrollPosition().y);
}

// The chooser is hidden during the move so that it isn't seen travelling with the pictures. A
// negative target counts as the top.
void COutBarSpaceDlg::ScrollKeepingChooser(int y)
{
    m_pageChooser.ShowWindow(SW_HIDE);
    ScrollToPosition(CPoint(0, std::max(0, y)));
    PlacePageChooser();
}

void COutBarSpaceDlg::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (m_loginState != 1) {
        CFormView::OnVScroll(code, position, bar);
        return;
    }
    // The chooser would scroll away with the pictures: it is put back on top after every move.
    m_pageChooser.ShowWindow(SW_HIDE);
    CFormView::OnVScroll(code, position, bar);
    PlacePageChooser();
    Invalidate(FALSE);
}

BOOL COutBarSpaceDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (m_loginState != 1)
        return TRUE;
    const int position = GetScrollPosition().y;
    CRect client;
    GetClientRect(&client);
    // The largest scroll position: with a total height of 2000 and a client height of 600 it is
    // 1400. Turning the wheel further down from there, or up from 0, ends here, which spares
    // hiding and showing the chooser for a scroll that can't happen.
    const int limit = std::max(0, static_cast<int>(GetTotalSize().cy) - client.Height());
    if ((delta < 0 && position >= limit) || (delta > 0 && position <= 0))
        return TRUE;
    m_pageChooser.ShowWindow(SW_HIDE);
    const BOOL scrolled = CFormView::OnMouseWheel(flags, delta, point);
    PlacePageChooser();
    Invalidate(FALSE);
    return scrolled;
}

void COutBarSpaceDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (m_loginState == 1 && m_grid) {
        // While pictures are being dragged out, the move belongs to the drag alone: neither
        // hovering nor the selection band sees it.
        if (m_dragOut.IsActive() && (flags & MK_LBUTTON)) {
            m_dragOut.Track(*this, point);
            return;
        }
        // The grid keeps its own scroll position, so the mouse handlers hand over the current one
        // before they let it interpret a point.
        m_grid->SetScrollY(GetScrollPosition().y);
        const bool banding = m_grid->IsBanding();
        const bool repaint = m_grid->Move(point);
        if (m_grid->HoveredCell() >= 0)
            CWebPictureDragOut::ShowCursor(kWebHandCursor);
        // While a band is being drawn, a move repaints even if the grid reports no change.
        if (repaint || banding) {
            Invalidate(FALSE);
            UpdateWindow();
        }
    }
    CFormView::OnMouseMove(flags, point);
}

void COutBarSpaceDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_loginState != 0 && m_grid) {
        m_grid->SetScrollY(GetScrollPosition().y);
        const CWebThumbGrid::PressResult press = m_grid->Press(point, flags);
        if (press.cell >= 0) {
            CWebPictureDragOut::ShowCursor(kWebHandCursor);
            // Only a press on a picture can become a drag out of the page; a press elsewhere may
            // start a band instead.
            m_dragOut.Begin(point);
        }
        // Capture brings the moves and the release here even when the cursor has left the page,
        // which a drop on another window depends on.
        if (press.bandStarted || press.cell >= 0)
            SetCapture();
        if (press.repaint) {
            Invalidate(FALSE);
            UpdateWindow();
        }
        // A click below the chooser takes the focus away from it, back to the hidden control.
        if (point.y >= kChooserHeight)
            m_focusSink.SetFocus();
    }
    CFormView::OnLButtonDown(flags, point);
}

// The grid finishes the press first, so a drop takes the selection as Release leaves it. Capture
// is given up after the drag has ended.
void COutBarSpaceDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_grid) {
        m_grid->SetScrollY(GetScrollPosition().y);
        if (m_grid->Release(point, flags)) {
            Invalidate(FALSE);
            UpdateWindow();
        }
        if (const std::optional<WebDropTarget> target = m_dragOut.End(*this, point))
            DropSelection(*target);
        if (GetCapture() == this)
            ReleaseCapture();
        if (m_grid->HitTest(point) >= 0)
            CWebPictureDragOut::ShowCursor(kWebHandCursor);
    }
    CFormView::OnLButtonUp(flags, point);
}

void COutBarSpaceDlg::DropSelection(const WebDropTarget& target)
{
    const std::vector<CString> webIds = SelectedWebIds();
    if (webIds.empty())
        return;
    // For a local album the path field holds the album's name; for the other kind it is a folder.
    if (target.kind == WebDropTarget::Kind::LocalAlbum)
        DownloadPicturesToAlbum(webIds, target.path);
    else
        DownloadPicturesToFolder(webIds, target.path);
}

void COutBarSpaceDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_loginState != 0 && m_grid) {
        m_grid->SetScrollY(GetScrollPosition().y);
        if (const CString address = PhotoPageAt(m_grid->HitTest(point)); !address.IsEmpty())
            OpenInBrowser(address);
    }
    CFormView::OnLButtonDblClk(flags, point);
}

void COutBarSpaceDlg::OnRButtonUp(UINT flags, CPoint point)
{
    if (m_loginState == 1 && m_grid) {
        m_grid->SetScrollY(GetScrollPosition().y);
        const int cell = m_grid->HitTest(point);
        if (cell >= 0) {
            // A right click keeps a multiple selection for the menu; a lone selection elsewhere follows the click.
            const std::vector<int>& selection = m_grid->Selection();
            // With cell 2 alone selected, a right click on 5 selects just 5. With 2 and 3
            // selected, the same click leaves both, and the menu's commands apply to them rather
            // than to 5.
            if (selection.empty() || (selection.size() == 1 && selection.front() != cell)) {
                m_grid->SelectOnly(cell);
                Invalidate(FALSE);
                UpdateWindow();
            }
            CMenuEx menu;
            if (menu.LoadOwnerDrawMenu(kSpaceContextMenu)) {
                CMenu& popup = *menu.GetSubMenu(kSpacePicturePopup);
                TrimSpacePicturePopup(popup);
                CPoint screen = point;
                ClientToScreen(&screen);
                popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
            }
        }
    }
    CFormView::OnRButtonUp(flags, point);
}

LRESULT COutBarSpaceDlg::OnMenuChar(UINT character, UINT, CMenu*)
{
    return m_menuKeys.Answer(*this, character);
}

// Key presses stop here, signed in or not: the TRUE at the end keeps them from the chooser and
// other child controls. The grid decides what a key means and answers with a scroll position, a
// repaint, a command or none of these.
BOOL COutBarSpaceDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return CFormView::PreTranslateMessage(msg);
    if (m_loginState == 1 && m_grid) {
        // The high bit of GetKeyState tells that the key is down at the moment of this message.
        const CWebThumbGrid::KeyResult key
            = m_grid->KeyDown(static_cast<UINT>(msg->wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0);
        if (key.scrollTo)
            ScrollKeepingChooser(*key.scrollTo);
        if (key.repaint) {
            Invalidate(FALSE);
            UpdateWindow();
        }
        if (key.command)
            RunCommand(*key.command);
    }
    return TRUE;
}

// Sends the command through the message map, so a key runs the same handler as the menu item. It
// returns once that handler has finished.
void COutBarSpaceDlg::RunCommand(UINT command)
{
    SendMessage(WM_COMMAND, command, 0);
}

void COutBarSpaceDlg::OnDownload()
{
    DownloadPictures(SelectedWebIds());
}

void COutBarSpaceDlg::OnDelete()
{
    DeletePictures(SelectedWebIds());
}

// Takes a hit-test result as it is: a miss is negative and gives an empty address. The record
// comes from the shared list, so a picture that has left the list since the last copy also gives
// an empty address.
CString COutBarSpaceDlg::PhotoPageAt(int cell) const
{
    const std::vector<CString> page = PageWebIds();
    if (cell < 0 || cell >= static_cast<int>(page.size()))
        return {};
    const std::optional<WebPictureInfo> picture = m_list->FindByWebId(page[static_cast<std::size_t>(cell)]);
    return picture ? WebPhotoPageAddress(*picture) : CString();
}

// With several pictures selected, only the first of the selection counts.
CString COutBarSpaceDlg::SelectedPhotoPage() const
{
    const std::vector<int>& selection = m_grid->Selection();
    return selection.empty() ? CString() : PhotoPageAt(selection.front());
}

void COutBarSpaceDlg::OpenInBrowser(const CString& address)
{
    OpenWithDesktop(address);
}

void COutBarSpaceDlg::OnOpenSelectedInBrowser()
{
    if (const CString address = SelectedPhotoPage(); !address.IsEmpty())
        OpenInBrowser(address);
}

void COutBarSpaceDlg::OnCopyLink()
{
    const CString address = SelectedPhotoPage();
    // The address is tested before the clipboard is opened, so without a selected picture the
    // clipboard keeps its content.
    if (address.IsEmpty() || !OpenClipboard(GetSafeHwnd()))
        return;
    EmptyClipboard();
    SetClipboardText(address);
    CloseClipboard();
}

// The choice is made through the album page's dialog. An empty id means that the user cancelled or
// that there is no album page.
CString COutBarSpaceDlg::ChooseWebAlbum()
{
    COutBarAlbumDlg* const albumPage = g_leftPanel ? g_leftPanel->GetAlbumPage() : nullptr;
    return albumPage ? albumPage->ChooseAlbum({}) : CString();
}

void COutBarSpaceDlg::OnAddToAlbum()
{
    if (m_grid->Selection().empty())
        return;
    const CString albumId = ChooseWebAlbum();
    // Read after the dialog, not before: while it is open, a list-changed message can clear the
    // selection. That is why the ids are tested again although the selection was not empty at the
    // start.
    std::vector<CString> webIds = SelectedWebIds();
    if (!albumId.IsEmpty() && !webIds.empty())
        AddPicturesToAlbum(albumId, std::move(webIds));
}

void COutBarSpaceDlg::OnPageChooserClosed()
{
    if (m_focusSink.GetSafeHwnd())
        m_focusSink.SetFocus();
}

void COutBarSpaceDlg::OnPageChosen()
{
    const int page = m_pageChooser.GetCurSel();
    // The row number is the page number, so row 0 stands for no page. The test also catches the -1
    // that the combo box gives when nothing is selected.
    if (page < 1)
        return;
    m_pager->Reset(page);
    m_grid->PageChanged();
    m_pageChooser.SetCurSel(page);
    LayOut();
    Invalidate(FALSE);
}

LRESULT COutBarSpaceDlg::OnPageCount(WPARAM, LPARAM pageCount)
{
    if (m_pageChooser.GetSafeHwnd())
        RebuildPageChooserRows(m_pageChooser, m_pager->ItemCount(), static_cast<int>(pageCount));
    return 0;
}

LRESULT COutBarSpaceDlg::OnThumbnailDone(WPARAM, LPARAM)
{
    if (m_loginState == 1)
        LayOut();
    Invalidate(FALSE);
    return 1;
}

// A message that arrives before OnInitialUpdate is ignored, as there is nothing to lay out yet.
LRESULT COutBarSpaceDlg::OnListChanged(WPARAM, LPARAM)
{
    if (!m_pager)
        return 0;
    m_shownPictures = m_list->Snapshot();
    // Selected cells are positions, not pictures. If a picture was added at the front, cell 3
    // would now be what was cell 2, and a delete would hit the wrong picture; so the selection is
    // dropped with the old copy.
    m_grid->ClearSelection();
    m_pager->Refresh();
    // The number of pictures on the page may have changed, and with it the scroll height, which
    // LayOut sets again.
    LayOut();
    Invalidate(FALSE);
    return 0;
}
