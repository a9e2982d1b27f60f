// The main window's file commands on pictures: delete to the trash, delete the chosen folder once the user has
// agreed, and the quarter turns and flips of the shown picture or of the grid's selection. Work on many files runs
// on a worker behind the progress popup, whose cancel stops it before the next file.

#include "MainFrame.h"

#include "BrowseState.h"
#include "CatalogPaths.h"
#include "CmdUI.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "FolderMonitorSwitch.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "PictureFileTransfer.h"
#include "PictureScanner.h"
#include "PictureTurn.h"
#include "ProgressPopupDlg.h"
#include "ShellFileOperation.h"
#include "StringTable.h"
#include "Unicode.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

constexpr UINT kTurningPicturesTitle = 41286;
constexpr UINT kDeleteFolderQuestion = 30771;
constexpr UINT kDeleteLargeFolderQuestion = 30772;
constexpr UINT kFolderNotTrashedText = 30773;
constexpr UINT kTurnUnreadableText = 30610;
constexpr UINT kTurnWouldLoseText = 30611;
constexpr UINT kTurnErrorBox = 0;
constexpr UINT kOkBox = 0;
constexpr UINT kOkCancelBox = 4;
constexpr int kOkAnswer = 6;
// The most entries a look into a folder about to be deleted reads on the user-interface thread: a large tree is
// counted in part rather than held up for.
constexpr int kMostEntriesCounted = 20000;
constexpr int kTurnLeftAngle = -90;
constexpr int kTurnRightAngle = 90;
constexpr int kFlipTopBottomAngle = 180;
constexpr int kFlipLeftRightAngle = -180;

// What the user is told of a file that a turn left as it was.
CString TurnFailureText(TurnResult result, int error, const CString& path)
{
    CString text;
    switch (result) {
    case TurnResult::Turned:
        break;
    case TurnResult::Unreadable:
        text.Format(LoadStringResource(kTurnUnreadableText).GetString(), path.GetString());
        break;
    case TurnResult::WouldLoseContent:
        text.Format(LoadStringResource(kTurnWouldLoseText).GetString(), path.GetString());
        break;
    case TurnResult::FileError:
        text = FileErrorText(error != 0 ? error : EIO, path);
        break;
    }
    return text;
}

// Turns the picture file and makes its stored thumbnail anew from it: empty, or the text that tells why the file
// was left as it was. The monitor is not to report the rewrite; it is held off this file for the rewrite alone, so
// that it misses no other program's change meanwhile, nor the hidden temporary the new file is written under.
CString TurnFileAndThumbnail(CPictureCatalog& catalog, const CString& path, PictureTurn turn)
{
    if (!IsRegularFile(path))
        return FileErrorText(ENOENT, path);
    {
        CFolderMonitorSuspension suspension({path});
        suspension.AddTemporariesIn(PathFolder(path));
        errno = 0;
        if (const TurnResult result = TurnPictureFile(WideToUtf8(path).c_str(), turn); result != TurnResult::Turned)
            return TurnFailureText(result, errno, path);
    }
    catalog.ReplacePictureThumbnail(path, 1);
    return {};
}

struct PictureCount {
    int pictures = 0;
    // False when the look stopped before the end of the tree.
    bool whole = true;
};

// The picture files in the folder and every folder below it, links to folders not followed.
PictureCount CountPicturesIn(const CString& folder)
{
    namespace fs = std::filesystem;
    PictureCount count;
    int entries = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(ToFsPath(folder), fs::directory_options::skip_permission_denied, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (++entries > kMostEntriesCounted) {
            count.whole = false;
            break;
        }
        std::error_code ignored;
        if (entry->is_regular_file(ignored) && CPictureScanner::IsPictureExtension(FromFsPath(entry->path())))
            ++count.pictures;
    }
    return count;
}

void TellTurnFailure(const CString& failure)
{
    if (!failure.IsEmpty())
        ShowMessageBox(failure, kTurnErrorBox, false);
}

} // namespace

void CMainFrame::OnDeleteFromDisk()
{
    if (!QueryEndEditOfSelection())
        return;
    if (g_thumbnailPanel.DeleteSelectedFiles()) {
        InvalidateThumbnailsIf(TRUE);
        // The cell that took the deleted one's place is the current item of the views and the bottom bar.
        OnSelectionChanged(0, 0);
    }
}

void CMainFrame::OnUpdateDeleteFromDisk(CCmdUI* ui)
{
    ui->Enable(!g_selectedItems.empty());
}

void CMainFrame::OnDeleteFolder()
{
    const CString folder = WithoutTrailingSeparators(m_folderPane.GetSelectedFolderPath());
    if (folder.IsEmpty() || folder == kComputerFolder || !IsFolder(folder))
        return;
    const PictureCount count = CountPicturesIn(folder);
    CString question;
    question.Format(LoadStringResource(count.whole ? kDeleteFolderQuestion : kDeleteLargeFolderQuestion),
        folder.GetString(), count.pictures);
    if (ShowMessageBox(question, kOkCancelBox, false) != kOkAnswer)
        return;
    // Its catalogue rows go with it: the folder monitor sees it leave.
    if (const int error = SendToTrash(folder); error != 0) {
        CString text;
        text.Format(LoadStringResource(kFolderNotTrashedText), folder.GetString(), FileErrorCause(error).GetString());
        ShowMessageBox(text, kOkBox, false);
    }
}

// --- Turns and flips.

LRESULT CMainFrame::OnRotateLeftMessage(WPARAM, LPARAM)
{
    return TurnPictures(kTurnLeftAngle);
}

LRESULT CMainFrame::OnRotateRightMessage(WPARAM, LPARAM)
{
    return TurnPictures(kTurnRightAngle);
}

LRESULT CMainFrame::OnFlipVerticalMessage(WPARAM, LPARAM)
{
    return TurnPictures(kFlipTopBottomAngle);
}

LRESULT CMainFrame::OnFlipHorizontalMessage(WPARAM, LPARAM)
{
    return TurnPictures(kFlipLeftRightAngle);
}

void CMainFrame::OnRotateLeft()
{
    TurnPictures(kTurnLeftAngle);
}

void CMainFrame::OnRotateRight()
{
    TurnPictures(kTurnRightAngle);
}

void CMainFrame::OnFlipVertical()
{
    TurnPictures(kFlipTopBottomAngle);
}

void CMainFrame::OnFlipHorizontal()
{
    TurnPictures(kFlipLeftRightAngle);
}

void CMainFrame::OnUpdateRotate(CCmdUI* ui)
{
    ui->Enable(!IsEditToolActive() && !g_selectedItems.empty() && IsRegularFile(g_thumbnailPanel.GetCurrentPath()));
}

LRESULT CMainFrame::TurnPictures(int angle)
{
    const std::optional<PictureTurn> turn = PictureTurnFromAngle(angle);
    if (!turn)
        return 0;
    switch (m_viewMode) {
    case kEditorView: {
        // In the editor the turn buttons turn the preview of its angle and rotation tools.
        constexpr CPictureEditor::Turn kEditorTurns[] = {CPictureEditor::Turn::Left, CPictureEditor::Turn::Right,
            CPictureEditor::Turn::Flip, CPictureEditor::Turn::Mirror};
        return m_editor.TurnPreview(kEditorTurns[static_cast<int>(*turn)]);
    }
    case kSinglePictureView: {
        const CString path = g_thumbnailPanel.GetCurrentPath();
        const int pictureId = g_thumbnailPanel.GetCurrentPictureId();
        const CString failure = TurnFileAndThumbnail(*g_mainCatalog, path, *turn);
        g_thumbnailPanel.RefreshPictureCell(pictureId, FALSE, TRUE);
        m_pictureEntity.m_edited = 1;
        m_pictureEntity.LoadPicture({path, pictureId, FALSE, TRUE});
        CRect area;
        InvalidateRect(GetViewRect(&area), TRUE);
        InvalidateRect(GetStripRect(&area), TRUE);
        UpdateInfoBar();
        TellTurnFailure(failure);
        return 1;
    }
    case kThumbnailView:
        if (!g_selectedItems.empty())
            TurnSelectedPictures(angle);
        return 1;
    default:
        return 0;
    }
}

void CMainFrame::TurnSelectedPictures(int angle)
{
    const PictureTurn turn = *PictureTurnFromAngle(angle);
    const std::vector<CThumbnailPanel::SelectedItem> items = g_thumbnailPanel.GetSelectedItems();
    g_progressPopup.SetTitle(LoadStringResource(kTurningPicturesTitle));
    g_progressPopup.SetTotal(static_cast<int>(items.size()));
    // The first file that stayed as it was, told once the popup is gone.
    CString firstFailure;
    g_progressPopup.RunJob([&items, turn, &firstFailure](CProgressPopupDlg& popup) {
        CPictureCatalog catalog;
        for (const CThumbnailPanel::SelectedItem& item : items) {
            if (g_progressCancelled)
                break;
            if (item.path.IsEmpty() || item.kind == CThumbnailCell::kFolderKind)
                continue;
            const CString failure = TurnFileAndThumbnail(catalog, item.path, turn);
            if (firstFailure.IsEmpty())
                firstFailure = failure;
            popup.StepIt();
        }
        return 0;
    });
    for (const CThumbnailPanel::SelectedItem& item : items)
        g_thumbnailPanel.RefreshPictureCell(item.id, FALSE, TRUE);
    InvalidateThumbnailsIf(TRUE);
    UpdateInfoBar();
    TellTurnFailure(firstFailure);
}
