/*
 * Command handlers collect source paths from the grid's selection, an album, person or tag node,
 * the mosaic or an arrived drive, let a modal dialog settle the target, and hand both to a job run
 * through RunFileTransferJob. Exports go through CPictureExport, plain copies and imports through
 * CPictureFileTransfer. The jobs leave their outcome in a result that is read once the run
 * returns, and failures are shown after that. The drive search takes a longer way: its worker
 * posts a message to the window, whose handler takes the finding and opens the import dialog with
 * it.
 */
#include "ExportCommands.h"

#include "CaptureDlg.h"
#include "CatalogCaches.h"
#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "DeviceImport.h"
#include "DeviceImportDlg.h"
#include "ExportFrameDlg.h"
#include "FileDialog.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "FolderChoiceDlg.h"
#include "LeftPage.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PictureCatalog.h"
#include "PictureExport.h"
#include "PictureScanner.h"
#include "ProgramCommandIds.h"
#include "ScanCommands.h"
#include "SelectedPaths.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"
#include "TreeCtrl.h"
#include "Wnd.h"

#include <optional>
#include <utility>

namespace {

constexpr UINT kExportingTitle = 41283;
constexpr UINT kNotWrittenIntoText = 30786;
constexpr UINT kNotConvertedText = 30787;
constexpr UINT kImportingPicturesTitle = 42232;

// The picture's size as the catalogue knows it, -1 and -1 unless exactly one picture is selected.
SIZE SizeOfSingleSelection(const std::vector<CThumbnailPanel::SelectedItem>& selection)
{
    if (selection.size() != 1)
        return SIZE{-1, -1};
    // Held until the function returns, since width and height are read through the iterator into
    // the shared cache.
    const CCacheReadLock lock;
    const auto found = g_pictureInfoCache.find(selection.front().id);
    if (found == g_pictureInfoCache.end())
        return SIZE{-1, -1};
    return SIZE{found->second->width, found->second->height};
}

// A local static, so the slot is built on first use, whichever function asks for it first.
DeviceImportDialogMaker& InstalledDeviceImportDialogMaker()
{
    static DeviceImportDialogMaker maker;
    return maker;
}

} // namespace

// An empty maker puts the program's own import dialog back, as MakeDeviceImportDialog tests the
// slot on each call.
void SetDeviceImportDialogMaker(DeviceImportDialogMaker maker)
{
    InstalledDeviceImportDialogMaker() = std::move(maker);
}

BEGIN_MESSAGE_MAP(CExportCommands, CCmdTarget)
ON_COMMAND(command_ids::kCopyToFolderCommand, &CExportCommands::OnCopyToFolder)
ON_COMMAND(command_ids::kMoveToFolderCommand, &CExportCommands::OnMoveToFolder)
ON_COMMAND(command_ids::kBatchConvertCommand, &CExportCommands::OnBatchConvert)
ON_COMMAND(command_ids::kCopyNodeToFolderCommand, &CExportCommands::OnCopyNodeToFolder)
ON_COMMAND(command_ids::kDeviceImportCommand, &CExportCommands::OnDeviceImport)
ON_COMMAND(command_ids::kWebcamCaptureCommand, &CExportCommands::OnWebcamCapture)
ON_MESSAGE(WM_DRIVE_PICTURES_FOUND, &CExportCommands::OnDrivePicturesFound)
END_MESSAGE_MAP()

void CExportCommands::OnCopyToFolder()
{
    RunExportFrame(kExportCopy);
}

void CExportCommands::OnMoveToFolder()
{
    RunExportFrame(kExportMove);
}

void CExportCommands::OnBatchConvert()
{
    RunExportFrame(kExportConvertInPlace);
}

void CExportCommands::OnCopyNodeToFolder()
{
    // The whole node goes, not the pictures picked in the grid.
    g_thumbnailPanel.ClearSelection();
    std::vector<CString> sources;
    const int page = m_host.LeftPage();
    if (page == kAlbumPage || page == kPersonPage) {
        // LeftPageTree gives null on a page without a tree, so this dereference relies on the
        // album and person pages having one.
        const CTreeCtrl& tree = *m_host.LeftPageTree();
        const HTREEITEM item = tree.GetSelectedItem();
        if (!item)
            return;
        const int nodeId = static_cast<int>(tree.GetItemData(item));
        m_host.SetViewNodeId(nodeId);
        // Albums and persons share this path: only the relation map differs, and the item data of
        // the tree is the node's id in either.
        sources = GetNodePicturePaths(page == kAlbumPage ? g_albumIdToPictureIds : g_personIdToPictureIds, nodeId);
    } else if (page == kTagPage) {
        // The tag tree's selection is the tag shown.
        const CString tagText = m_host.ViewKey();
        if (tagText.IsEmpty())
            return;
        sources = GetNodePicturePaths(g_tagIdToPictureIds, FindTagNodeByText(tagText));
    } else {
        return;
    }
    CExportFrameDlg frame(&m_window);
    // Many pictures have no one size, so the frame gets the same -1 and -1 that
    // SizeOfSingleSelection gives for a selection of several.
    frame.SetSourceSize(-1, -1);
    frame.SetOperation(kExportCopy);
    if (frame.DoModal() == IDOK)
        StartExport(frame.Settings(), sources);
}

// The frame only gathers settings; nothing is written before it is confirmed. Converting in place
// passes the current picture's folder instead of an operation, because the results stay beside
// their sources.
void CExportCommands::RunExportFrame(int operation)
{
    const std::vector<CThumbnailPanel::SelectedItem> selection = g_thumbnailPanel.GetSelectedItems();
    if (selection.empty())
        return;
    CExportFrameDlg frame(&m_window);
    const SIZE size = SizeOfSingleSelection(selection);
    frame.SetSourceSize(size.cx, size.cy);
    if (operation == kExportConvertInPlace)
        frame.SetConvertInPlace(PathFolder(g_thumbnailPanel.GetCurrentPath()));
    else
        frame.SetOperation(operation);
    if (frame.DoModal() == IDOK)
        StartExport(frame.Settings(), SelectedPaths());
}

void CExportCommands::StartExport(const ExportSettings& settings, const std::vector<CString>& sources)
{
    // Checked here, after the frame has closed, so that the selection's export and the node's copy
    // both pass it.
    if (RefusedWhilePictureScanRuns())
        return;
    ExportSettings request = settings;
    request.path = PathWithoutTrailingSeparator(settings.path);
    ExportResult result;
    // The job captures request, result and sources by reference, so they must live until the run
    // returns; result is read straight after.
    RunFileTransferJob(
        LoadStringResource(kExportingTitle), static_cast<int>(sources.size()), [&](CPictureCatalog& catalog) {
            result = CPictureExport(catalog, request).ExportPictures(sources);
            // Left empty because the export reports its failures through result, with the source
            // and cause of each.
            return FileTransferResult{};
        });
    // The pictures are named as the user chose them; the folder they were to be written into, as the user chose
    // it, heads the list.
    CString heading;
    // A conversion in place has no single target folder to name, so its heading takes no path.
    if (request.operation == kExportConvertInPlace)
        heading = LoadStringResource(kNotConvertedText);
    else
        heading.Format(LoadStringResource(kNotWrittenIntoText), request.path.GetString());
    ShowFileFailures(result.failures, &ExportFailure::source, heading);
}

void CExportCommands::SaveSelectedPictureAs()
{
    const std::vector<CString> sources = SelectedPaths();
    if (sources.size() != 1)
        return;
    const CString& source = sources.front();
    // The picture's own type is offered, under its own name.
    const CString ownExtension = PathExtension(source);
    // For a picture ending in "jpg" this gives ".jpg", and the filter becomes
    // "图片文件(.jpg)|*.jpg||". Without an extension the pattern is a bare "*", and the dialog gets no
    // default extension to append.
    const CString extension = ownExtension.IsEmpty() ? CString() : u"." + ownExtension;
    CString filter;
    filter.Format(u"图片文件(%s)|*%s||", extension, extension);
    CFileDialog dialog(FALSE, ownExtension.IsEmpty() ? nullptr : ownExtension.GetString(), source.GetString(),
        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.GetString(), &m_window);
    if (dialog.DoModal() != IDOK)
        return;
    const CString target = dialog.GetPathName();
    int error = 0;
    RunFileTransferJob(LoadStringResource(kExportingTitle), 1, [&](CPictureCatalog& catalog) {
        // The save settings are derived from the target, so the extension the user typed decides
        // the type written, not the source's own. Zero means success.
        error = CPictureExport(catalog, SaveAsSettings(target)).ExportPictureAs(source, target);
        return FileTransferResult{};
    });
    if (error != 0)
        ShowMessageBox(FileErrorText(error, target), MB_OK, false);
}

void CExportCommands::CopySelectionIntoChosenFolder()
{
    const std::vector<CString> sources = SelectedPaths();
    CFolderBrowser browser(m_window.GetSafeHwnd());
    // The selection is tested first, so an empty one never opens the folder browser.
    if (!sources.empty() && browser.Browse())
        CopyFilesIntoFolder(sources, browser.GetPath());
}

void CExportCommands::StartCopyPictures(const CString& folder)
{
    const std::vector<CString> sources = g_thumbnailPanel.GetMosaicPaths();
    if (!sources.empty())
        CopyFilesIntoFolder(sources, folder);
}

void CExportCommands::CopyFilesIntoFolder(const std::vector<CString>& sources, const CString& folder)
{
    if (RefusedWhilePictureScanRuns())
        return;
    const FileTransferResult result = RunFileTransferJob(
        LoadStringResource(kExportingTitle), static_cast<int>(sources.size()), [&](CPictureCatalog& catalog) {
            return CPictureFileTransfer(catalog, g_pictureScanner).CopyFiles(sources, folder);
        });
    ShowCopyFailure(result, folder);
}

std::unique_ptr<IDeviceImportDialog> CExportCommands::MakeDeviceImportDialog()
{
    if (const DeviceImportDialogMaker& maker = InstalledDeviceImportDialogMaker())
        return maker();
    // The callback holds this, so the dialog must not outlive the commands object; both callers
    // run it modally and drop it on return.
    return std::make_unique<CDeviceImportDlg>(
        [this](const CString& target, const std::vector<CString>& pictures) { StartImportPictures(target, pictures); });
}

void CExportCommands::OnDeviceImport()
{
    MakeDeviceImportDialog()->DoModal();
}

void CExportCommands::StartImportPictures(const CString& target, const std::vector<CString>& sources)
{
    if (RefusedWhilePictureScanRuns())
        return;
    const FileTransferResult result = RunFileTransferJob(
        LoadStringResource(kImportingPicturesTitle), static_cast<int>(sources.size()), [&](CPictureCatalog& catalog) {
            return CPictureFileTransfer(catalog, g_pictureScanner).ImportFiles(sources, target);
        });
    m_host.FolderCatalogued();
    // The copies were catalogued with the folder monitor held off: the grid of the target folder takes them here.
    const bool targetShown = PathWithoutTrailingSeparator(m_host.ViewKey()) == PathWithoutTrailingSeparator(target);
    // Trailing separators are stripped on both sides, so "/photos/" and "/photos" count as the
    // same folder. When nothing was copied the grid is left alone.
    if (targetShown && result.done > 0) {
        g_thumbnailPanel.AddNewFolderPictures(target);
        m_host.InvalidateThumbnailsIf(TRUE);
        m_host.UpdateInfoBar();
    }
    // Told last, so that the grid already shows the copies that succeeded while the message is
    // open.
    ShowCopyFailure(result, target);
}

void CExportCommands::SearchDrivesForPictures(std::vector<CString> drives)
{
    // The worker gets the window handle and posts to it, which brings the finding back to the
    // user-interface thread, where a dialog may be opened.
    m_drivePictureSearch.Start(std::move(drives), m_window.GetSafeHwnd(), WM_DRIVE_PICTURES_FOUND);
}

LRESULT CExportCommands::OnDrivePicturesFound(WPARAM, LPARAM)
{
    // A message may still be queued after its search was stopped or replaced, so the finding
    // decides, not the message. If two are queued and one finding is there, the first takes it and
    // the second ends here.
    std::optional<CDrivePictureSearch::Finding> finding = m_drivePictureSearch.TakeFinding();
    if (!finding)
        return 0;
    std::unique_ptr<IDeviceImportDialog> dialog = MakeDeviceImportDialog();
    // Must come before DoModal, which returns only once the dialog is closed. The pictures are
    // moved out, so finding is not to be used for them afterwards.
    dialog->SetFoundPictures(finding->root, std::move(finding->pictures));
    dialog->DoModal();
    return 0;
}

void CExportCommands::OnWebcamCapture()
{
    // Without a parent: the capture dialog stands on its own beside the main window.
    CCaptureDlg dialog(nullptr);
    dialog.DoModal();
}
