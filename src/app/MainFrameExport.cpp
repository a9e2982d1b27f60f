// The main window's export: the export frame for copying, moving and converting pictures through the image
// library, the plain copy of several pictures into a chosen folder, and the export run behind the progress popup.

#include "MainFrame.h"

#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "ExportFrameDlg.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "FolderChoiceDlg.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "PictureExport.h"
#include "PictureScanner.h"
#include "StringTable.h"

namespace {

constexpr UINT kExportingTitle = 41283;

// The picture's size as the catalogue knows it, -1 and -1 unless exactly one picture is selected.
SIZE SizeOfSingleSelection(const std::vector<CThumbnailPanel::SelectedItem>& selection)
{
    if (selection.size() != 1)
        return SIZE{-1, -1};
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

void CMainFrame::RunExportFrame(int operation)
{
    const std::vector<CThumbnailPanel::SelectedItem> selection = g_thumbnailPanel.GetSelectedItems();
    if (selection.empty())
        return;
    CExportFrameDlg frame(this);
    const SIZE size = SizeOfSingleSelection(selection);
    frame.SetSourceSize(size.cx, size.cy);
    if (operation == kExportConvertInPlace)
        frame.SetConvertInPlace(PathFolder(g_thumbnailPanel.GetCurrentPath()));
    else
        frame.SetOperation(operation);
    if (frame.DoModal() == IDOK)
        StartExport(frame.Settings(), SelectedPaths());
}

void CMainFrame::StartExport(const ExportSettings& settings, const std::vector<CString>& sources)
{
    if (RefusedWhilePictureScanRuns())
        return;
    ExportSettings request = settings;
    request.path = WithoutTrailingSeparators(settings.path);
    ExportResult result;
    RunFileTransferJob(
        LoadStringResource(kExportingTitle), static_cast<int>(sources.size()), [&](CPictureCatalog& catalog) {
            result = CPictureExport(catalog, g_pictureScanner, request).ExportPictures(sources);
            return FileTransferResult{};
        });
    if (result.failures.empty())
        return;
    // One message for the whole run: each picture that was not written, with the reason.
    CString text;
    for (const ExportFailure& failure : result.failures) {
        if (!text.IsEmpty())
            text += u"\n";
        text += FileErrorText(failure.error, failure.source);
    }
    ShowMessageBox(text, MB_OK, false);
}

void CMainFrame::CopySelectionIntoChosenFolder()
{
    const std::vector<CString> sources = SelectedPaths();
    CFolderBrowser browser(GetSafeHwnd());
    if (sources.empty() || !browser.Browse() || RefusedWhilePictureScanRuns())
        return;
    const CString folder = browser.GetPath();
    const FileTransferResult result = RunFileTransferJob(
        LoadStringResource(kExportingTitle), static_cast<int>(sources.size()), [&](CPictureCatalog& catalog) {
            return CPictureFileTransfer(catalog, g_pictureScanner).CopyFiles(sources, folder);
        });
    if (result.firstError != 0)
        ShowMessageBox(FileErrorText(result.firstError, folder), MB_OK, false);
}
