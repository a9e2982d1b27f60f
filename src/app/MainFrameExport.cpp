// The main window's export: the export frame for copying, moving and converting pictures through the image
// library, "另存为" of one picture under a chosen name and of several into a chosen folder, and the export run
// behind the progress popup.

#include "MainFrame.h"

#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "ExportFrameDlg.h"
#include "FileDialog.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "FolderChoiceDlg.h"
#include "PaneTreeCtrl.h"
#include "PictureCatalog.h"
#include "PictureExport.h"
#include "PictureScanner.h"
#include "StringTable.h"
#include "TreeCtrl.h"

namespace {

// Gathers picture paths from the grid or a tree node and copies, moves, converts or saves them in
// jobs behind the progress popup. The commands that use the export frame meet in StartExport,
// which takes the frame's settings and the source paths; plain copies meet in CopyFilesIntoFolder;
// saving one picture under a new name runs its own job. Both shared methods refuse to begin while
// a picture scan runs. Failures are kept in locals and shown after the job has returned.
constexpr UINT kExportingTitle = 41283;
constexpr UINT kNotWrittenIntoText = 30786;
constexpr UINT kNotConvertedText = 30787;

// The picture's size as the catalogue knows it, -1 and -1 unless exactly one picture is selected.
SIZE SizeOfSingleSelection(const std::vector<CThumbnailPanel::SelectedItem>& selection)
{
    if (selection.size() != 1)
        return SIZE{-1, -1};
    // The lock is held for the lookup and for the reads through the found entry. A picture the
    // cache does not hold also gives -1 and -1.
    const CCacheReadLock lock;
    const auto found = g_pictureInfoCache.find(selection.front().id);
    if (found == g_pictureInfoCache.end())
        return SIZE{-1, -1};
    return SIZE{found->second->width, found->second->height};
}

} // namespace

void CMainFrame::OnCopyToFolder()
{
    RunExportFrame(kExportCopy);
}

void CMainFrame::OnMoveToFolder()
{
    RunExportFrame(kExportMove);
}

void CMainFrame::OnBatchConvert()
{
    RunExportFrame(kExportConvertInPlace);
}

void CMainFrame::OnCopyNodeToFolder()
{
    // The whole node goes, not the pictures picked in the grid.
    g_thumbnailPanel.ClearSelection();
    std::vector<CString> sources;
    if (m_leftPage == kAlbumPage || m_leftPage == kPersonPage) {
        const bool albums = m_leftPage == kAlbumPage;
        // The two panes are of different types, so the cast gives both branches of the choice
        // their common base.
        const CNodeTreePane& pane = albums ? static_cast<const CNodeTreePane&>(m_albumPane) : m_personPane;
        const CPaneTreeCtrl& tree = pane.GetTree();
        const HTREEITEM item = tree.GetSelectedItem();
        if (!item)
            return;
        m_viewNodeId = static_cast<int>(tree.GetItemData(item));
        sources = GetNodePicturePaths(albums ? g_albumIdToPictureIds : g_personIdToPictureIds, m_viewNodeId);
    } else if (m_leftPage == kTagPage) {
        // The tag tree's selection is the tag shown.
        CString tagText;
        {
            // The view reload thread reads the key under this lock too, so it is copied out here
            // and used after the lock is released.
            const std::lock_guard lock(m_viewSelectionLock);
            tagText = m_viewKey;
        }
        if (tagText.IsEmpty())
            return;
        sources = GetNodePicturePaths(g_tagIdToPictureIds, FindTagNodeByText(tagText));
    } else {
        return;
    }
    CExportFrameDlg frame(this);
    // A node stands for a whole list of pictures, so no single size is given, just as for a
    // selection of several.
    frame.SetSourceSize(-1, -1);
    frame.SetOperation(kExportCopy);
    if (frame.DoModal() == IDOK)
        StartExport(frame.Settings(), sources);
}

void CMainFrame::RunExportFrame(int operation)
{
    const std::vector<CThumbnailPanel::SelectedItem> selection = g_thumbnailPanel.GetSelectedItems();
    if (selection.empty())
        return;
    CExportFrameDlg frame(this);
    const SIZE size = SizeOfSingleSelection(selection);
    frame.SetSourceSize(size.cx, size.cy);
    // Converting in place has no chosen target folder: the frame is given the folder of the
    // current picture and no separate operation.
    if (operation == kExportConvertInPlace)
        frame.SetConvertInPlace(PathFolder(g_thumbnailPanel.GetCurrentPath()));
    else
        frame.SetOperation(operation);
    // The paths are fetched after the dialog closes; the selection read earlier serves only the
    // empty check and the size.
    if (frame.DoModal() == IDOK)
        StartExport(frame.Settings(), SelectedPaths());
}

void CMainFrame::StartExport(const ExportSettings& settings, const std::vector<CString>& sources)
{
    // Checked after the dialog, so a scan that began while it was open is noticed too.
    if (RefusedWhilePictureScanRuns())
        return;
    ExportSettings request = settings;
    request.path = WithoutTrailingSeparators(settings.path);
    ExportResult result;
    RunFileTransferJob(
        LoadStringResource(kExportingTitle), static_cast<int>(sources.size()), [&](CPictureCatalog& catalog) {
            // The outcome leaves the job through the captured result; the empty FileTransferResult
            // only satisfies the job's return type.
            result = CPictureExport(catalog, g_pictureScanner, request).ExportPictures(sources);
            return FileTransferResult{};
        });
    // The pictures are named as the user chose them; the folder they were to be written into, as the user chose
    // it, heads the list.
    CString heading;
    if (request.operation == kExportConvertInPlace)
        heading = LoadStringResource(kNotConvertedText);
    else
        heading.Format(LoadStringResource(kNotWrittenIntoText), request.path.GetString());
    ShowFileFailures(result.failures, &ExportFailure::source, heading);
}

void CMainFrame::SaveSelectedPictureAs()
{
    const std::vector<CString> sources = SelectedPaths();
    if (sources.size() != 1)
        return;
    const CString& source = sources.front();
    // The picture's own type is offered, under its own name.
    const CString ownExtension = PathExtension(source);
    // For a.jpg the extension becomes ".jpg" and the filter "图片文件(.jpg)|*.jpg||". A name without
    // an extension gives the pattern "*", and the dialog gets a null default extension, so it
    // appends none.
    const CString extension = ownExtension.IsEmpty() ? CString() : u"." + ownExtension;
    CString filter;
    filter.Format(u"图片文件(%s)|*%s||", extension, extension);
    // The dialog itself asks before an existing file is chosen as the target.
    CFileDialog dialog(FALSE, ownExtension.IsEmpty() ? nullptr : ownExtension.GetString(), source.GetString(),
        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.GetString(), this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString target = dialog.GetPathName();
    int error = 0;
    RunFileTransferJob(LoadStringResource(kExportingTitle), 1, [&](CPictureCatalog& catalog) {
        error = CPictureExport(catalog, g_pictureScanner, SaveAsSettings(target)).ExportPictureAs(source, target);
        return FileTransferResult{};
    });
    // Zero means the picture was written; any other code is turned into text naming the target.
    if (error != 0)
        ShowMessageBox(FileErrorText(error, target), MB_OK, false);
}

void CMainFrame::CopySelectionIntoChosenFolder()
{
    const std::vector<CString> sources = SelectedPaths();
    CFolderBrowser browser(GetSafeHwnd());
    // With nothing selected the folder browser does not open at all.
    if (!sources.empty() && browser.Browse())
        CopyFilesIntoFolder(sources, browser.GetPath());
}

void CMainFrame::StartCopyPictures(const CString& folder)
{
    // The sources are the mosaic's paths here, not the grid's selection.
    const std::vector<CString> sources = g_thumbnailPanel.GetMosaicPaths();
    if (!sources.empty())
        CopyFilesIntoFolder(sources, folder);
}

void CMainFrame::CopyFilesIntoFolder(const std::vector<CString>& sources, const CString& folder)
{
    if (RefusedWhilePictureScanRuns())
        return;
    // Unlike StartExport, the copy hands its outcome back as the job's own result, which
    // ShowCopyFailure then reports for the folder.
    const FileTransferResult result = RunFileTransferJob(
        LoadStringResource(kExportingTitle), static_cast<int>(sources.size()), [&](CPictureCatalog& catalog) {
            return CPictureFileTransfer(catalog, g_pictureScanner).CopyFiles(sources, folder);
        });
    ShowCopyFailure(result, folder);
}
