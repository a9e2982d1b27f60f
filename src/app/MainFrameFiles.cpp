// The main window's file commands on pictures: delete to the trash, delete the chosen folder once the user has
// agreed; and what the turn commands (commands/turns) ask of the frame.

#include "MainFrame.h"

#include "BrowseState.h"
#include "CatalogPaths.h"
#include "CmdUI.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "FileTransferPopup.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "PictureFileTransfer.h"
#include "PictureScanner.h"
#include "ProgressPopupDlg.h"
#include "ShellFileOperation.h"
#include "StringTable.h"
#include "Unicode.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr UINT kDeleteFolderQuestion = 30771;
constexpr UINT kDeleteLargeFolderQuestion = 30772;
constexpr UINT kFolderNotTrashedText = 30773;
constexpr UINT kOkBox = 0;
constexpr UINT kOkCancelBox = 4;
constexpr int kOkAnswer = 6;
// The most entries a look into a folder about to be deleted reads on the user-interface thread: a large tree is
// counted in part rather than held up for.
constexpr int kMostEntriesCounted = 20000;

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

} // namespace

void CMainFrame::OnDeleteFromDisk()
{
    if (!m_editorCommands.QueryEndEditOfSelection())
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

// --- What the turns ask of the frame.

BOOL CMainFrame::TurnEditorPreview(CPictureEditor::Turn turn)
{
    return m_editorCommands.Editor().TurnPreview(turn);
}

void CMainFrame::ShowTurnedPicture(const CString& path, int pictureId)
{
    m_pictureEntity.m_edited = 1;
    m_pictureEntity.LoadPicture({path, pictureId, FALSE, TRUE});
    CRect area;
    InvalidateRect(GetViewRect(&area), TRUE);
    InvalidateRect(GetStripRect(&area), TRUE);
    UpdateInfoBar();
}

void CMainFrame::ShowTurnedSelection()
{
    InvalidateThumbnailsIf(TRUE);
    UpdateInfoBar();
}
