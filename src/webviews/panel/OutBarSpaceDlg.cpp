#include "OutBarSpaceDlg.h"

#include "CatalogCaches.h"
#include "DC.h"
#include "Dialog.h"
#include "FileSystem.h"
#include "MessageDlg.h"
#include "PageChooserRows.h"
#include "StringTable.h"
#include "VirtualKeys.h"
#include "WebPicDownloader.h"
#include "WebPictureDownloads.h"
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

void QueueSpaceDownloads(std::vector<DownloadJob> jobs)
{
    COutBarSpaceDlg::DownloadQueue queue;
    {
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
ON_CONTROL(CBN_SELCHANGE, COutBarSpaceDlg::kPageChooserId, &COutBarSpaceDlg::OnPageChosen)
ON_COMMAND(COutBarSpaceDlg::kDownloadCommand, &COutBarSpaceDlg::OnDownload)
ON_COMMAND(COutBarSpaceDlg::kDeleteCommand, &COutBarSpaceDlg::OnDelete)
ON_MESSAGE(CWebThumbPager::kPageCountChanged, &COutBarSpaceDlg::OnPageCount)
ON_MESSAGE(CWebPicDownloader::kThumbnailDone, &COutBarSpaceDlg::OnThumbnailDone)
ON_MESSAGE(kSpaceListChanged, &COutBarSpaceDlg::OnListChanged)
END_MESSAGE_MAP()

COutBarSpaceDlg::COutBarSpaceDlg()
    : CFormView(IDD),
      m_list(std::make_shared<CWebPictureList>()),
      m_targets(std::make_shared<WorkerTargets>()),
      m_workers(m_list, WorkerEvents())
{}

COutBarSpaceDlg::~COutBarSpaceDlg()
{
    m_workers.StopAll();
}

WebPictureWorkerEvents COutBarSpaceDlg::WorkerEvents()
{
    // The workers may outlive the window: they only post, to windows that may be gone by then.
    const std::shared_ptr<const WorkerTargets> targets = m_targets;
    return {[targets] { ::PostMessage(targets->leftPanel, kServiceUnreachableMessage, 0, kServiceUnreachableFlag); },
        [targets] { ::PostMessage(targets->leftPanel, kReloadWebAlbumsMessage, 0, 0); },
        [targets] {
            ::PostMessage(targets->page, kSpaceListChanged, 0, 0);
            ::PostMessage(targets->leftPanel, kReloadWebAlbumsMessage, 0, 0);
        }};
}

// --- The list and its operations.

void COutBarSpaceDlg::LoadWebPictures()
{
    if (m_workers.LoadAll())
        Refresh();
}

void COutBarSpaceDlg::StopWorkers()
{
    m_workers.StopAll();
}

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

void COutBarSpaceDlg::AddDownloadedPictures(const std::vector<WebPictureInfo>& pictures)
{
    m_list->AddToFront(pictures);
}

void COutBarSpaceDlg::Refresh()
{
    ::PostMessage(m_targets->page, kSpaceListChanged, 0, 0);
}

std::optional<CString> COutBarSpaceDlg::FindItemById(std::int32_t gid) const
{
    if (std::optional<WebPictureInfo> picture = m_list->FindByGid(gid))
        return picture->webId;
    return std::nullopt;
}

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

void COutBarSpaceDlg::SetDefaultDownloadFolder(const CString& folder, bool missing)
{
    const std::lock_guard lock(SpaceDownloadTarget().mutex);
    SpaceDownloadTarget().defaultFolder = folder;
    SpaceDownloadTarget().defaultFolderMissing = missing;
}

void COutBarSpaceDlg::DownloadPicturesToFolder(const std::vector<CString>& webIds, const CString& folder)
{
    QueueSpaceDownloads(FolderDownloadJobs(*m_list, webIds, folder));
}

void COutBarSpaceDlg::DownloadPicturesToAlbum(const std::vector<CString>& webIds, const CString& albumName)
{
    if (g_albumIdByName.contains(albumName))
        QueueSpaceDownloads(AlbumDownloadJobs(*m_list, webIds, albumName));
}

void COutBarSpaceDlg::DownloadPictures(const std::vector<CString>& webIds)
{
    CString folder;
    bool tellUser = false;
    {
        SpacePageDownloadTarget& target = SpaceDownloadTarget();
        const std::lock_guard lock(target.mutex);
        folder = target.defaultFolder;
        if (webIds.empty() || folder.IsEmpty())
            return;
        if (target.defaultFolderMissing) {
            CreateFolderTree(folder);
            target.defaultFolderMissing = false;
            tellUser = true;
        }
    }
    if (tellUser)
        ShowMessageBox(LoadStringResource(kPicturesStoredInFolderText), 0, false);
    QueueSpaceDownloads(FolderDownloadJobs(*m_list, webIds, folder));
}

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
    DDX_Control(dx, kBusyAnimationId, m_busyAnimation);
}

void COutBarSpaceDlg::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    m_targets->page = GetSafeHwnd();
    CWnd* const bar = GetParent();
    CWnd* const leftPanel = bar ? bar->GetParent() : nullptr;
    m_targets->leftPanel = leftPanel ? leftPanel->GetSafeHwnd() : HWND{};
    m_downloader = std::make_unique<CWebPicDownloader>(GetSafeHwnd());
    m_pager = std::make_unique<CWebThumbPager>(GetSafeHwnd());
    m_pager->PageWebPictures(m_shownPictures, *m_downloader);
    m_grid = std::make_unique<CWebThumbGrid>(*m_pager, kGridTop);
    m_focusSink.ShowWindow(SW_HIDE);
    m_focusSink.SetFocus();
    m_busyAnimation.LoadGif(kBusyAnimationGif);
    SetScrollSizes(MM_TEXT, CSize(1, 100), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
    LayOut();
}

void COutBarSpaceDlg::SetLoginState(int state)
{
    m_loginState = state;
    if (state == 0) {
        m_pageChooser.ShowWindow(SW_HIDE);
        m_busyAnimation.StartTimer();
        m_busyAnimation.ShowWindow(SW_SHOW);
        SetScrollSizes(MM_TEXT, CSize(1, 100), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
    } else if (state == 1) {
        m_shownPictures = m_list->Snapshot();
        m_pager->SetPage(1);
        m_grid->PageChanged();
        m_pageChooser.ShowWindow(SW_SHOW);
        m_busyAnimation.Stop();
        m_busyAnimation.ShowWindow(SW_HIDE);
        SetScrollSizes(MM_TEXT, CSize(1, m_grid->ScrollHeight(20)), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
    }
    Invalidate();
}

std::vector<CString> COutBarSpaceDlg::PageWebIds() const
{
    std::vector<CString> webIds;
    const int end = std::min(m_pager->End(), static_cast<int>(m_shownPictures.size()));
    for (int index = m_pager->First(); index < end; ++index)
        webIds.push_back(m_shownPictures[index].webId);
    return webIds;
}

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
    dc->SetViewportOrg(0, 0);
    CRect client;
    GetClientRect(&client);
    if (m_loginState != 1 || !m_grid) {
        dc->FillSolidRect(client, CWebThumbGrid::kBackground);
        return;
    }
    m_grid->SetScrollY(GetScrollPosition().y);
    const std::vector<CString> refetch = m_grid->Paint(*dc, PageWebIds(), *m_downloader, nullptr);
    if (!refetch.empty()) {
        std::map<CString, WebPictureInfo> table;
        for (const WebPictureInfo& picture : m_shownPictures)
            table.emplace(picture.webId, picture);
        CWebThumbGrid::RefetchThumbnails(*m_downloader, table, refetch);
    }
}

BOOL COutBarSpaceDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void COutBarSpaceDlg::LayOut()
{
    CRect client;
    GetClientRect(&client);
    if (m_grid)
        m_grid->SetClientSize(client.Width(), client.Height());
    if (m_pageChooser.GetSafeHwnd())
        m_pageChooser.MoveWindow(0, 0, client.Width(), kChooserHeight, TRUE);
    if (m_busyAnimation.GetSafeHwnd())
        m_busyAnimation.MoveWindow(0, 0, -1, -1, TRUE);
    if (m_loginState == 1 && m_grid)
        SetScrollSizes(MM_TEXT, CSize(1, m_grid->ScrollHeight()), sizeDefault, CSize(1, CWebThumbGrid::kRowPitch));
}

void COutBarSpaceDlg::OnSize(UINT type, int cx, int cy)
{
    CFormView::OnSize(type, cx, cy);
    LayOut();
}

void COutBarSpaceDlg::ScrollTo(int y)
{
    m_pageChooser.ShowWindow(SW_HIDE);
    ScrollToPosition(CPoint(0, y));
    CRect client;
    GetClientRect(&client);
    m_pageChooser.MoveWindow(0, 0, client.Width(), kChooserHeight, TRUE);
    m_pageChooser.ShowWindow(SW_SHOW);
}

void COutBarSpaceDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (m_loginState == 1 && m_grid) {
        m_grid->SetScrollY(GetScrollPosition().y);
        if (m_grid->Move(point)) {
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
        if (press.bandStarted)
            SetCapture();
        if (press.repaint)
            Invalidate(FALSE);
        if (point.y >= kChooserHeight)
            m_focusSink.SetFocus();
    }
    CFormView::OnLButtonDown(flags, point);
}

void COutBarSpaceDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_grid) {
        const bool wasBanding = m_grid->IsBanding();
        if (m_grid->Release(point, flags))
            Invalidate(FALSE);
        if (wasBanding)
            ReleaseCapture();
    }
    CFormView::OnLButtonUp(flags, point);
}

BOOL COutBarSpaceDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return CFormView::PreTranslateMessage(msg);
    if (m_loginState == 1 && m_grid) {
        const CWebThumbGrid::KeyResult key
            = m_grid->KeyDown(static_cast<UINT>(msg->wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0);
        if (key.scrollTo)
            ScrollTo(*key.scrollTo);
        if (key.repaint) {
            Invalidate(FALSE);
            UpdateWindow();
        }
        if (key.command)
            RunCommand(*key.command);
    }
    return TRUE;
}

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

void COutBarSpaceDlg::OnPageChosen()
{
    const int page = m_pageChooser.GetCurSel();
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

LRESULT COutBarSpaceDlg::OnListChanged(WPARAM, LPARAM)
{
    if (!m_pager)
        return 0;
    m_shownPictures = m_list->Snapshot();
    m_grid->ClearSelection();
    m_pager->Refresh();
    LayOut();
    Invalidate(FALSE);
    return 0;
}
