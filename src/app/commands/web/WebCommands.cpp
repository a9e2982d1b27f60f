/*
 * Collects picture ids from the grid's selection, the mosaic or the left page's node, makes one
 * upload job for each and hands the jobs to an IWebUploads. That object is the one given to
 * UseWebUploads or else an adapter over the left panel. An album has to be chosen before the jobs
 * are made, because each job carries its name, and an empty choice ends the upload. Queue and
 * count messages go on to CWebTransfers, sign-in changes lock or free the right splitter, and the
 * remaining commands open pages, help files and a dialog.
 */
#include "WebCommands.h"

#include "AdsTask.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CmdUI.h"
#include "FileSystem.h"
#include "FolderTreePane.h"
#include "LeftPanelDlg.h"
#include "MainFrameGeometry.h"
#include "MessageMap.h"
#include "NodeTreePanes.h"
#include "OutBarAlbumDlg.h"
#include "OutBarSpaceDlg.h"
#include "PaneTabCtrl.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"
#include "ProgramFolder.h"
#include "ShellExecute.h"
#include "SideSplitter.h"
#include "StringTable.h"
#include "ThumbnailCell.h"
#include "ThumbnailPanel.h"
#include "TransferManager.h"
#include "UploadOptionsDlg.h"
#include "WebSiteLinks.h"

#include <map>
#include <vector>

namespace {

// The service's home page; its online help page lies under it.
constexpr UINT kServiceHomePageText = 41359;
constexpr char16_t kOnlineHelpPage[] = u"softhelp";
constexpr char16_t kWebHelpFile[] = u"web.chm";
constexpr char16_t kRecognitionHelpFile[] = u"recog.chm";

// The outcome is not handed back, so a caller can't tell whether anything opened; the mask decides
// whether the shell may show its own error box.
void OpenWithShell(const CString& target, ULONG mask, int show)
{
    SHELLEXECUTEINFOW info;
    info.fMask = mask;
    info.lpVerb = u"open";
    info.lpFile = target;
    info.nShow = show;
    ShellExecuteExW(&info);
}

// The album name a job carries is cut to the record's room.
std::vector<UploadJob> MakeUploadJobs(const std::vector<int>& pictureIds, const CString& album)
{
    // Keeps the order of the ids and does not look for duplicates: an id given twice makes two
    // jobs.
    std::vector<UploadJob> jobs;
    jobs.reserve(pictureIds.size());
    for (const int pictureId : pictureIds) {
        UploadJob job;
        job.pictureId = pictureId;
        job.sizeOption = 1;
        // The answer about pictures already on the service holds for the whole batch.
        job.keepAnswer = jobs.empty() ? 0 : 1;
        // An empty album leaves the id empty, which is how a job without an album is made.
        job.albumId = album.Left(UploadJob::kAlbumIdLength);
        job.category = 0;
        job.shareMode = 8;
        // Added only once its fields are set, since the test of the empty list above marks the
        // first job: ids 7, 8 and 9 get the answers 0, 1 and 1.
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// The pictures related to the node, only those the catalogue holds a record of when asked.
std::vector<int> NodeUploadPictures(
    const std::map<CString, int>& idByName, const CString& name, const RelationMap& nodeToPictures, bool cachedOnly)
{
    // Held over both the name lookup and the walk, so that the node's id and its relations come
    // from the same state of the caches. The ids are copied out, and the caller holds no lock.
    const CCacheReadLock lock;
    const auto node = idByName.find(name);
    // An unknown name gives no pictures, and find adds no entry for it.
    if (node == idByName.end())
        return {};
    std::vector<int> pictureIds;
    const auto [first, last] = nodeToPictures.equal_range(node->second);
    for (auto relation = first; relation != last; ++relation) {
        // If the node relates to pictures 11 and 12 and only 11 has a cached record, the result is
        // 11 alone with cachedOnly, and both without it.
        if (!cachedOnly || g_pictureInfoCache.contains(relation->second))
            pictureIds.push_back(relation->second);
    }
    return pictureIds;
}

// The left panel: its transfer queue while the user is signed in, its album page's albums, and its pages as the
// places a drop of pictures lands on.
class CLeftPanelUploads final : public IWebUploads {
public:
    // Keeps a reference only, so the panel must outlive this object.
    explicit CLeftPanelUploads(CLeftPanelDlg& panel) : m_panel(panel) {}

    int QueueUploads(std::vector<UploadJob> jobs) override { return m_panel.QueueUploads(std::move(jobs), false); }
    int QueueUploadsToAlbum(std::vector<UploadJob> jobs, const CString& album) override
    {
        return m_panel.QueueUploadsToAlbum(std::move(jobs), album);
    }
    CString GetHoverAlbumId() override
    {
        // The page may not exist. The empty name given then reads to the callers as no album.
        COutBarAlbumDlg* albums = m_panel.GetAlbumPage();
        return albums ? albums->GetHoverAlbumId() : CString();
    }
    CString ChooseAlbum(const CString& proposedName) override
    {
        COutBarAlbumDlg* albums = m_panel.GetAlbumPage();
        return albums ? albums->ChooseAlbum(proposedName) : CString();
    }
    DropTarget DropTargetAt(CPoint screen) override
    {
        // The space page is asked first, so it wins should both pages show at the point.
        if (Shows(m_panel.GetSpacePage(), screen))
            return kWebSpacePage;
        if (Shows(m_panel.GetAlbumPage(), screen))
            return kWebAlbumPage;
        return kNoWebPage;
    }

private:
    // The page is on the screen at the point.
    static bool Shows(CWnd* page, CPoint screen)
    {
        // A page may be absent, not yet have a window, or be hidden behind another; none of these
        // can take a drop.
        if (!page || !page->GetSafeHwnd() || !page->IsWindowVisible())
            return false;
        // GetWindowRect gives screen coordinates, the same as the point, so nothing is converted.
        // PtInRect leaves out the right and bottom edges: with a page from 100 to 300, x = 100
        // hits and x = 300 does not.
        CRect place;
        page->GetWindowRect(&place);
        return place.PtInRect(screen) != FALSE;
    }

    CLeftPanelDlg& m_panel;
};

} // namespace

BEGIN_MESSAGE_MAP(CWebCommands, CCmdTarget)
ON_COMMAND(command_ids::kUploadSelectionNoAlbumCommand, &CWebCommands::OnUploadSelectionNoAlbum)
ON_COMMAND(command_ids::kUploadSelectionCommand, &CWebCommands::OnUploadSelection)
ON_COMMAND(command_ids::kUploadNodeNoAlbumCommand, &CWebCommands::OnUploadNodeNoAlbum)
ON_COMMAND(command_ids::kUploadNodeCommand, &CWebCommands::OnUploadNode)
ON_UPDATE_COMMAND_UI(command_ids::kUploadSelectionCommand, &CWebCommands::OnUpdateUpload)
ON_UPDATE_COMMAND_UI(command_ids::kUploadNodeCommand, &CWebCommands::OnUpdateUpload)
ON_COMMAND(command_ids::kShowTransferWindowCommand, &CWebCommands::OnShowTransferWindow)
ON_MESSAGE(WM_DOWNLOADS_QUEUED, &CWebCommands::OnDownloadsQueued)
ON_MESSAGE(WM_UPLOADS_QUEUED, &CWebCommands::OnUploadsQueued)
ON_MESSAGE(WM_UPLOAD_COUNTS, &CWebCommands::OnTransferProgress)
ON_MESSAGE(WM_DOWNLOAD_COUNTS, &CWebCommands::OnTransferState)
ON_MESSAGE(WM_TRANSFER_STOPPED, &CWebCommands::OnTransferJobNotice)
ON_COMMAND(command_ids::kLogoutCommand, &CWebCommands::OnLogout)
ON_UPDATE_COMMAND_UI(command_ids::kLogoutCommand, &CWebCommands::OnUpdateLogout)
ON_MESSAGE(CAdsTask::kAdsTaskDone, &CWebCommands::OnShowAds)
ON_COMMAND(command_ids::kVisitWebSiteCommand, &CWebCommands::OnVisitWebSite)
ON_COMMAND(command_ids::kRegisterCommand, &CWebCommands::OnRegister)
ON_COMMAND(command_ids::kLostPasswordCommand, &CWebCommands::OnLostPassword)
ON_COMMAND(command_ids::kWebHelpCommand, &CWebCommands::OnWebHelp)
ON_COMMAND(command_ids::kRecognitionHelpCommand, &CWebCommands::OnRecognitionHelp)
ON_COMMAND(command_ids::kOnlineHelpCommand, &CWebCommands::OnOnlineHelp)
ON_COMMAND(command_ids::kUploadSettingsCommand, &CWebCommands::OnUploadSettings)
END_MESSAGE_MAP()

// --- Uploads to the web space. The panel keeps the jobs only while the user is signed in.

IWebUploads& CWebCommands::WebUploads()
{
    // The object that was set goes first and is not owned here. The panel's adapter is owned, made
    // on first use, and kept for later calls.
    if (m_webUploads)
        return *m_webUploads;
    if (!m_panelUploads)
        m_panelUploads = std::make_unique<CLeftPanelUploads>(m_host.LeftPanel());
    return *m_panelUploads;
}

void CWebCommands::OnUploadSelectionNoAlbum()
{
    UploadSelection(UploadTarget::WithoutAlbum);
}

void CWebCommands::OnUploadSelection()
{
    UploadSelection(UploadTarget::ToChosenAlbum);
}

void CWebCommands::UploadSelection(UploadTarget target)
{
    // One folder alone proposes its name.
    const std::map<int, int> selection = g_selectedItems;
    std::vector<int> pictureIds;
    CString proposedAlbum;
    // The walk is over the copy, so a change of g_selectedItems during the catalogue calls does
    // not disturb it.
    for (const auto& [id, kind] : selection) {
        if (kind != CThumbnailCell::kFolderKind) {
            pictureIds.push_back(id);
            continue;
        }
        const CString folder = g_thumbnailPanel.GetPicturePath(id);
        if (selection.size() == 1)
            proposedAlbum = PathFileName(PathWithoutTrailingSeparator(folder));
        // The catalogue is asked with the ending separator, unlike the name above, so the two
        // forms must not be mixed up.
        g_mainCatalog->GetFolderPictureIds(PathWithTrailingSeparator(folder), pictureIds);
    }
    // Nothing to send: no album is asked for.
    if (pictureIds.empty())
        return;

    IWebUploads& web = WebUploads();
    CString album;
    switch (target) {
    case UploadTarget::WithoutAlbum:
        // Leaves at once, because the test after the switch takes an empty album as a reason to
        // send nothing.
        web.QueueUploads(MakeUploadJobs(pictureIds, {}));
        return;
    case UploadTarget::ToHoverAlbum:
        // The chooser opens only when the pointer is over no album.
        album = web.GetHoverAlbumId();
        if (album.IsEmpty())
            album = web.ChooseAlbum(proposedAlbum);
        break;
    case UploadTarget::ToChosenAlbum:
        album = web.ChooseAlbum(proposedAlbum);
        break;
    }
    // Empty here means that no album was chosen. Otherwise the name travels twice: cut to length
    // inside each job, and whole as the argument.
    if (!album.IsEmpty())
        web.QueueUploadsToAlbum(MakeUploadJobs(pictureIds, album), album);
}

void CWebCommands::UploadMosaicToWebSpace()
{
    const std::vector<int> pictureIds = g_thumbnailPanel.GetMosaicPictureIds();
    // Checked before the chooser opens, so that the user is not asked for an album with nothing to
    // put in it.
    if (pictureIds.empty())
        return;
    IWebUploads& web = WebUploads();
    const CString album = web.ChooseAlbum({});
    if (!album.IsEmpty())
        web.QueueUploadsToAlbum(MakeUploadJobs(pictureIds, album), album);
}

void CWebCommands::OnUpdateUpload(CCmdUI* ui)
{
    ui->Enable(m_host.LeftPanel().IsSignedIn());
}

void CWebCommands::OnUploadNodeNoAlbum()
{
    // The empty album makes jobs that name none.
    UploadNodePictures({});
}

void CWebCommands::OnUploadNode()
{
    // Here the album is chosen before the pictures are collected, and an empty choice ends the
    // command.
    const CString album = WebUploads().ChooseAlbum(ProposedNodeAlbumName());
    if (!album.IsEmpty())
        UploadNodePictures(album);
}

CString CWebCommands::ProposedNodeAlbumName()
{
    const int leftPage = m_host.LeftPage();
    if (leftPage == kDiskPage)
        return PathFileName(PathWithoutTrailingSeparator(m_host.FolderPane().GetSelectedFolderPath()));
    // Other pages have no node whose name could serve, so the chooser would open without a
    // proposal.
    if (leftPage != kAlbumPage && leftPage != kPersonPage)
        return {};
    // The cast gives both branches the common base type, which the conditional needs to bind one
    // reference to either pane.
    const CNodeTreePane& pane
        = leftPage == kAlbumPage ? static_cast<const CNodeTreePane&>(m_host.AlbumPane()) : m_host.PersonPane();
    const CPaneTreeCtrl& tree = pane.GetTree();
    // The tree is asked for its selection only once it has a window.
    const HTREEITEM item = tree.GetSafeHwnd() ? tree.GetSelectedItem() : nullptr;
    // UploadNodePictures looks this name up in the album and person tables, so it has to match
    // their keys and not just read well.
    return item ? NodeNameOfItemText(tree.GetItemText(item)) : CString();
}

void CWebCommands::UploadNodePictures(const CString& album)
{
    std::vector<int> pictureIds;
    const int leftPage = m_host.LeftPage();
    switch (leftPage) {
    case kDiskPage: {
        const CString folder = m_host.FolderPane().GetSelectedFolderPath();
        if (folder.IsEmpty())
            return;
        // The path gets its ending separator because the folder table is searched by that form.
        // Only pictures with a cached record are taken.
        pictureIds
            = NodeUploadPictures(g_folderIdByPath, PathWithTrailingSeparator(folder), g_folderIdToPictureIds, true);
        break;
    }
    case kAlbumPage:
    case kPersonPage: {
        // Serves as the lookup key here, not as a proposal; empty means that no node is selected.
        const CString name = ProposedNodeAlbumName();
        if (name.IsEmpty())
            return;
        // Albums take all related pictures, while persons, like folders, take only those with a
        // cached record.
        pictureIds = leftPage == kAlbumPage ? NodeUploadPictures(g_albumIdByName, name, g_albumIdToPictureIds, false)
                                            : NodeUploadPictures(g_personIdByName, name, g_personIdToPictureIds, true);
        break;
    }
    default:
        return;
    }
    // The transfer manager reads the album from the jobs.
    WebUploads().QueueUploads(MakeUploadJobs(pictureIds, album));
}

// --- The transfer window.

void CWebCommands::OnShowTransferWindow()
{
    m_transfers.ShowTransferWindow(CTransferDlg::kFullPage);
}

LRESULT CWebCommands::OnDownloadsQueued(WPARAM, LPARAM jobs)
{
    // Sent: the list lives for the call.
    m_transfers.AddDownloads(*reinterpret_cast<const std::vector<DownloadJob>*>(jobs));
    return 0;
}

LRESULT CWebCommands::OnUploadsQueued(WPARAM, LPARAM jobs)
{
    // The cast is unchecked: lParam has to be the address of a vector of UploadJob that stays
    // alive until this handler returns, so the message must be sent and not posted.
    m_transfers.AddUploads(*reinterpret_cast<const std::vector<UploadJob>*>(jobs));
    return 0;
}

LRESULT CWebCommands::OnTransferProgress(WPARAM wParam, LPARAM lParam)
{
    // Passes on the very message the map binds to this handler, here the upload counts; a change
    // of one has to be made in the other.
    m_transfers.Forward(WM_UPLOAD_COUNTS, wParam, lParam);
    return 0;
}

LRESULT CWebCommands::OnTransferState(WPARAM wParam, LPARAM lParam)
{
    // These are the download counts, whatever the handler's name suggests.
    m_transfers.Forward(WM_DOWNLOAD_COUNTS, wParam, lParam);
    return 0;
}

LRESULT CWebCommands::OnTransferJobNotice(WPARAM wParam, LPARAM lParam)
{
    m_transfers.Forward(WM_TRANSFER_STOPPED, wParam, lParam);
    return 0;
}

// --- The sign-out and the web strip.

void CWebCommands::FollowSignIn(bool signedIn)
{
    // A sign-in change may come before the splitter has a window; there is nothing to lock or move
    // then.
    if (!m_rightSplitter.GetSafeHwnd())
        return;
    if (signedIn) {
        // Signing in only frees the splitter and leaves it where it stands.
        m_rightSplitter.SetLocked(FALSE);
        return;
    }
    // Signed out, the web pane shows only the login form: it goes back to its own width and stays there.
    CWnd& frame = m_host.FrameWindow();
    CRect client;
    frame.GetClientRect(&client);
    // The left edge is counted back from the frame's right edge: a client width of 1000 and an
    // offset of 250 would give 750. The top stays as it is, and SWP_NOSIZE makes the two zero
    // sizes ignored.
    m_rightSplitter.SetWindowPos(nullptr, client.right - kRestoredRightSplitterOffset,
        PlaceInParent(frame, m_rightSplitter).top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_rightSplitter.SetLocked(TRUE);
    // Moving the splitter does not resize the frame, so no WM_SIZE would come by itself. The zeros
    // carry no real size.
    frame.SendMessage(WM_SIZE, 0, 0);
}

void CWebCommands::ForgetPersonOnService(int personWebId)
{
    // While signed out the request is dropped here, not kept for the next sign-in.
    if (CLeftPanelDlg& panel = m_host.LeftPanel(); panel.IsSignedIn())
        panel.GetTransferManager().QueuePersonDeletion(personWebId);
}

void CWebCommands::OnLogout()
{
    CLeftPanelDlg& panel = m_host.LeftPanel();
    // The login panel may not have a window yet, and then there is no session to end through it.
    if (panel.GetLoginPanel().GetSafeHwnd())
        panel.GetLoginPanel().Logout();
}

void CWebCommands::OnUpdateLogout(CCmdUI* ui)
{
    ui->Enable(m_host.LeftPanel().IsSignedIn());
}

LRESULT CWebCommands::OnShowAds(WPARAM, LPARAM)
{
    m_host.LeftPanel().ReloadWebStrip();
    return 0;
}

// --- The service's pages, the help files and the upload settings.

void CWebCommands::OnVisitWebSite()
{
    // SEE_MASK_FLAG_NO_UI keeps the shell from showing an error box if the page can't be opened;
    // the other pages and files pass 0 and leave it on.
    OpenWithShell(LoadStringResource(kServiceHomePageText), SEE_MASK_FLAG_NO_UI, SW_SHOWMAXIMIZED);
}

void CWebCommands::OnRegister()
{
    OpenWithShell(WebSiteAddress(u"RegisterURL"), 0, SW_SHOWNORMAL);
}

void CWebCommands::OnLostPassword()
{
    OpenWithShell(WebSiteAddress(u"LostPWDURL"), 0, SW_SHOWNORMAL);
}

void CWebCommands::OnOnlineHelp()
{
    // The page name is joined on with no separator added, so the home page text has to end with
    // one.
    OpenWithShell(LoadStringResource(kServiceHomePageText) + kOnlineHelpPage, 0, SW_SHOWNORMAL);
}

void CWebCommands::OnWebHelp()
{
    OpenWithShell(ProgramFile(kWebHelpFile), 0, SW_SHOWNORMAL);
}

void CWebCommands::OnRecognitionHelp()
{
    OpenWithShell(ProgramFile(kRecognitionHelpFile), 0, SW_SHOWNORMAL);
}

void CWebCommands::OnUploadSettings()
{
    // The result of DoModal is not used, so whatever the user changes must be stored by the dialog
    // itself.
    CUploadOptionsDlg options(&m_host.FrameWindow());
    options.DoModal();
}
