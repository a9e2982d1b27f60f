// The main window's uploads to the web space: the grid's selection, the information bar's mosaic or the pictures
// of the left page's selected node become one upload job per picture for the left panel's transfer manager, with
// or without a web album.
// The panel keeps the jobs only while the user is signed in.

#include "MainFrame.h"

#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "CmdUI.h"
#include "OutBarAlbumDlg.h"
#include "OutBarSpaceDlg.h"
#include "PictureCatalog.h"
#include "ThumbnailCell.h"

namespace {

// The album name a job carries is cut to the record's room.
std::vector<UploadJob> MakeUploadJobs(const std::vector<int>& pictureIds, const CString& album)
{
    std::vector<UploadJob> jobs;
    jobs.reserve(pictureIds.size());
    for (const int pictureId : pictureIds) {
        UploadJob job;
        job.pictureId = pictureId;
        job.sizeOption = 1;
        // The answer about pictures already on the service holds for the whole batch.
        job.keepAnswer = jobs.empty() ? 0 : 1;
        job.albumId = album.Left(UploadJob::kAlbumIdLength);
        job.category = 0;
        job.shareMode = 8;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// The pictures related to the node, only those the catalogue holds a record of when asked.
std::vector<int> NodeUploadPictures(
    const std::map<CString, int>& idByName, const CString& name, const RelationMap& nodeToPictures, bool cachedOnly)
{
    const CCacheReadLock lock;
    const auto node = idByName.find(name);
    if (node == idByName.end())
        return {};
    std::vector<int> pictureIds;
    const auto [first, last] = nodeToPictures.equal_range(node->second);
    for (auto relation = first; relation != last; ++relation) {
        if (!cachedOnly || g_pictureInfoCache.contains(relation->second))
            pictureIds.push_back(relation->second);
    }
    return pictureIds;
}

// The left panel: its transfer queue while the user is signed in, its album page's albums, and its pages as the
// places a drop of pictures lands on.
class CLeftPanelUploads final : public IWebUploads {
public:
    explicit CLeftPanelUploads(CLeftPanelDlg& panel) : m_panel(panel) {}

    int QueueUploads(std::vector<UploadJob> jobs) override { return m_panel.QueueUploads(std::move(jobs), false); }
    int QueueUploadsToAlbum(std::vector<UploadJob> jobs, const CString& album) override
    {
        return m_panel.QueueUploadsToAlbum(std::move(jobs), album);
    }
    CString GetHoverAlbumId() override
    {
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
        if (!page || !page->GetSafeHwnd() || !page->IsWindowVisible())
            return false;
        CRect place;
        page->GetWindowRect(&place);
        return place.PtInRect(screen) != FALSE;
    }

    CLeftPanelDlg& m_panel;
};

} // namespace

IWebUploads& CMainFrame::WebUploads()
{
    if (m_webUploads)
        return *m_webUploads;
    if (!m_panelUploads)
        m_panelUploads = std::make_unique<CLeftPanelUploads>(m_leftPanel);
    return *m_panelUploads;
}

void CMainFrame::OnUploadSelectionNoAlbum()
{
    m_dropTargetKind = kUploadWithoutAlbum;
    UploadSelection();
}

void CMainFrame::OnUploadSelection()
{
    m_dropTargetKind = kUploadToChosenAlbum;
    UploadSelection();
}

void CMainFrame::UploadSelection()
{
    // A folder cell stands for every catalogued picture of its folder; one folder alone proposes its name.
    const std::map<int, int> selection = g_selectedItems;
    std::vector<int> pictureIds;
    CString proposedAlbum;
    for (const auto& [id, kind] : selection) {
        if (kind != CThumbnailCell::kFolderKind) {
            pictureIds.push_back(id);
            continue;
        }
        const CString folder = g_thumbnailPanel.GetPicturePath(id);
        if (selection.size() == 1)
            proposedAlbum = FileNamePartOf(WithoutTrailingSeparators(folder));
        g_mainCatalog->GetFolderPictureIds(WithOneTrailingSeparator(folder), pictureIds);
    }
    // Nothing to send: no album is asked for.
    if (pictureIds.empty())
        return;

    IWebUploads& web = WebUploads();
    CString album;
    switch (m_dropTargetKind) {
    case kUploadWithoutAlbum:
        web.QueueUploads(MakeUploadJobs(pictureIds, {}));
        return;
    case kUploadToHoverAlbum:
        album = web.GetHoverAlbumId();
        if (album.IsEmpty())
            album = web.ChooseAlbum(proposedAlbum);
        break;
    case kUploadToChosenAlbum:
        album = web.ChooseAlbum(proposedAlbum);
        break;
    default:
        return;
    }
    if (!album.IsEmpty())
        web.QueueUploadsToAlbum(MakeUploadJobs(pictureIds, album), album);
}

void CMainFrame::UploadMosaicToWebSpace()
{
    const std::vector<int> pictureIds = g_thumbnailPanel.GetMosaicPictureIds();
    if (pictureIds.empty())
        return;
    IWebUploads& web = WebUploads();
    const CString album = web.ChooseAlbum({});
    if (!album.IsEmpty())
        web.QueueUploadsToAlbum(MakeUploadJobs(pictureIds, album), album);
}

void CMainFrame::OnUpdateUpload(CCmdUI* ui)
{
    ui->Enable(m_leftPanel.IsSignedIn());
}

void CMainFrame::OnUploadNodeNoAlbum()
{
    UploadNodePictures(FALSE, {});
}

void CMainFrame::OnUploadNode()
{
    const CString album = WebUploads().ChooseAlbum(ProposedNodeAlbumName());
    if (!album.IsEmpty())
        UploadNodePictures(TRUE, album);
}

CString CMainFrame::ProposedNodeAlbumName()
{
    if (m_leftPage == kDiskPage)
        return FileNamePartOf(WithoutTrailingSeparators(m_folderPane.GetSelectedFolderPath()));
    if (m_leftPage != kAlbumPage && m_leftPage != kPersonPage)
        return {};
    const CNodeTreePane& pane
        = m_leftPage == kAlbumPage ? static_cast<const CNodeTreePane&>(m_albumPane) : m_personPane;
    const CPaneTreeCtrl& tree = pane.GetTree();
    const HTREEITEM item = tree.GetSafeHwnd() ? tree.GetSelectedItem() : nullptr;
    return item ? NodeNameOfItemText(tree.GetItemText(item)) : CString();
}

void CMainFrame::UploadNodePictures(BOOL toAlbum, const CString& album)
{
    std::vector<int> pictureIds;
    switch (m_leftPage) {
    case kDiskPage: {
        const CString folder = m_folderPane.GetSelectedFolderPath();
        if (folder.IsEmpty())
            return;
        pictureIds
            = NodeUploadPictures(g_folderIdByPath, WithOneTrailingSeparator(folder), g_folderIdToPictureIds, true);
        break;
    }
    case kAlbumPage:
    case kPersonPage: {
        const CString name = ProposedNodeAlbumName();
        if (name.IsEmpty())
            return;
        pictureIds = m_leftPage == kAlbumPage
            ? NodeUploadPictures(g_albumIdByName, name, g_albumIdToPictureIds, false)
            : NodeUploadPictures(g_personIdByName, name, g_personIdToPictureIds, true);
        break;
    }
    default:
        return;
    }
    // The transfer manager reads the album from the jobs.
    WebUploads().QueueUploads(MakeUploadJobs(pictureIds, toAlbum ? album : CString()));
}
