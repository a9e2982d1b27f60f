/*
 * Brings the turn commands and messages together in TurnPictures, where an angle names the turn
 * and the host's view mode picks what is turned. The shown picture is turned directly, while a
 * grid selection runs as a job of the progress popup. Both go through TurnFileAndThumbnail, which
 * rewrites the file first and remakes the thumbnail only if that succeeded. In both, the cells and
 * the host's view are refreshed before a failure is told, and an empty failure text means success.
 */
#include "TurnCommands.h"

#include "BrowseState.h"
#include "CmdUI.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"
#include "MainFrameView.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PictureCatalog.h"
#include "PictureTurn.h"
#include "ProgressPopupDlg.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"
#include "TurnMessages.h"
#include "Unicode.h"

#include <cerrno>
#include <optional>
#include <vector>

namespace {

constexpr UINT kTurningPicturesTitle = 41286;
constexpr UINT kTurnUnreadableText = 30610;
constexpr UINT kTurnWouldLoseText = 30611;
constexpr UINT kTurnErrorBox = 0;
// The angles serve as codes. As rotations 180 and -180 would be the same, so the sign alone tells
// the two flips apart.
constexpr int kTurnLeftAngle = -90;
constexpr int kTurnRightAngle = 90;
constexpr int kFlipTopBottomAngle = 180;
constexpr int kFlipLeftRightAngle = -180;

// What the user is told of a file that a turn left as it was.
CString TurnFailureText(TurnResult result, int error, const CString& path)
{
    // Stays empty for Turned, which the callers read as success.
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
        // A file error that left errno at 0 is told as EIO, so that the text never rests on a code
        // that means no error.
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
    // A path that is gone, or names something other than a regular file, is told as ENOENT before
    // the monitor is touched.
    if (!IsRegularFile(path))
        return FileErrorText(ENOENT, path);
    {
        // Lives to the end of the inner block. On failure the text is built before the suspension
        // is destroyed, so errno is read before its clean-up can change it.
        CFolderMonitorSuspension suspension({path});
        suspension.AddTemporariesIn(PathFolder(path));
        // Cleared so that a value left by an earlier call is not taken for the cause of this
        // failure.
        errno = 0;
        if (const TurnResult result = TurnPictureFile(WideToUtf8(path).c_str(), turn); result != TurnResult::Turned)
            return TurnFailureText(result, errno, path);
    }
    // Reached only after a successful rewrite; a failed turn keeps the thumbnail it had.
    catalog.ReplacePictureThumbnail(path, 1);
    return {};
}

// Takes the empty text as success, so callers can pass on their result unchecked.
void TellTurnFailure(const CString& failure)
{
    if (!failure.IsEmpty())
        ShowMessageBox(failure, kTurnErrorBox, false);
}

} // namespace

// The message handlers give TurnPictures' answer back to the sender, while the command handlers
// drop it. One update handler serves the four commands.
BEGIN_MESSAGE_MAP(CTurnCommands, CCmdTarget)
ON_MESSAGE(WM_ROTATE_LEFT, &CTurnCommands::OnRotateLeftMessage)
ON_MESSAGE(WM_ROTATE_RIGHT, &CTurnCommands::OnRotateRightMessage)
ON_MESSAGE(WM_FLIP_VERTICAL, &CTurnCommands::OnFlipVerticalMessage)
ON_MESSAGE(WM_FLIP_HORIZONTAL, &CTurnCommands::OnFlipHorizontalMessage)
ON_COMMAND(command_ids::kRotateLeftCommand, &CTurnCommands::OnRotateLeft)
ON_COMMAND(command_ids::kRotateRightCommand, &CTurnCommands::OnRotateRight)
ON_COMMAND(command_ids::kFlipVerticalCommand, &CTurnCommands::OnFlipVertical)
ON_COMMAND(command_ids::kFlipHorizontalCommand, &CTurnCommands::OnFlipHorizontal)
ON_UPDATE_COMMAND_UI(command_ids::kRotateLeftCommand, &CTurnCommands::OnUpdateTurn)
ON_UPDATE_COMMAND_UI(command_ids::kRotateRightCommand, &CTurnCommands::OnUpdateTurn)
ON_UPDATE_COMMAND_UI(command_ids::kFlipVerticalCommand, &CTurnCommands::OnUpdateTurn)
ON_UPDATE_COMMAND_UI(command_ids::kFlipHorizontalCommand, &CTurnCommands::OnUpdateTurn)
END_MESSAGE_MAP()

LRESULT CTurnCommands::OnRotateLeftMessage(WPARAM, LPARAM)
{
    return TurnPictures(kTurnLeftAngle);
}

LRESULT CTurnCommands::OnRotateRightMessage(WPARAM, LPARAM)
{
    return TurnPictures(kTurnRightAngle);
}

LRESULT CTurnCommands::OnFlipVerticalMessage(WPARAM, LPARAM)
{
    return TurnPictures(kFlipTopBottomAngle);
}

LRESULT CTurnCommands::OnFlipHorizontalMessage(WPARAM, LPARAM)
{
    return TurnPictures(kFlipLeftRightAngle);
}

void CTurnCommands::OnRotateLeft()
{
    TurnPictures(kTurnLeftAngle);
}

void CTurnCommands::OnRotateRight()
{
    TurnPictures(kTurnRightAngle);
}

void CTurnCommands::OnFlipVertical()
{
    TurnPictures(kFlipTopBottomAngle);
}

void CTurnCommands::OnFlipHorizontal()
{
    TurnPictures(kFlipLeftRightAngle);
}

void CTurnCommands::OnUpdateTurn(CCmdUI* ui)
{
    // The same test holds in every view, so an empty selection greys the commands in the editor
    // too.
    ui->Enable(
        !m_host.IsEditToolActive() && !g_selectedItems.empty() && IsRegularFile(g_thumbnailPanel.GetCurrentPath()));
}

LRESULT CTurnCommands::TurnPictures(int angle)
{
    const std::optional<PictureTurn> turn = PictureTurnFromAngle(angle);
    // An angle that names no turn gets the answer of a view that takes none.
    if (!turn)
        return 0;
    switch (m_host.GetViewMode()) {
    case kEditorView: {
        // In the editor the turn buttons turn the preview of its angle and rotation tools.
        constexpr CPictureEditor::Turn kEditorTurns[] = {CPictureEditor::Turn::Left, CPictureEditor::Turn::Right,
            CPictureEditor::Turn::Flip, CPictureEditor::Turn::Mirror};
        // The enumerator's value is the index, so the table has to keep the order of PictureTurn:
        // a left turn comes in as -90 and must find Turn::Left.
        return m_host.TurnEditorPreview(kEditorTurns[static_cast<int>(*turn)]);
    }
    case kSinglePictureView: {
        // Path and id are read once, before the rewrite, so that the refresh and the host deal
        // with the picture that was turned.
        const CString path = g_thumbnailPanel.GetCurrentPath();
        const int pictureId = g_thumbnailPanel.GetCurrentPictureId();
        const CString failure = TurnFileAndThumbnail(*g_mainCatalog, path, *turn);
        // Done after a failure as well, and ahead of the message box, so that the window is up to
        // date while the user reads.
        g_thumbnailPanel.RefreshPictureCell(pictureId, FALSE, TRUE);
        m_host.ShowTurnedPicture(path, pictureId);
        TellTurnFailure(failure);
        // Says that the view took the turn, not that the file was changed.
        return 1;
    }
    case kThumbnailView:
        // With nothing selected no popup opens, yet the answer is still 1.
        if (!g_selectedItems.empty())
            TurnSelectedPictures(angle);
        return 1;
    default:
        return 0;
    }
}

void CTurnCommands::TurnSelectedPictures(int angle)
{
    // Dereferenced without a test because TurnPictures has already turned the same angle into a
    // PictureTurn; a new caller must check it likewise.
    const PictureTurn turn = *PictureTurnFromAngle(angle);
    const std::vector<CThumbnailPanel::SelectedItem> items = g_thumbnailPanel.GetSelectedItems();
    g_progressPopup.SetTitle(LoadStringResource(kTurningPicturesTitle));
    g_progressPopup.SetTotal(static_cast<int>(items.size()));
    // The first file that stayed as it was, told once the popup is gone.
    CString firstFailure;
    // The job holds items and firstFailure by reference, so RunJob must not return before the job
    // has ended.
    g_progressPopup.RunJob([&items, turn, &firstFailure](CProgressPopupDlg& popup) {
        // The job works with a catalogue object of its own, not with g_mainCatalog, which the
        // single picture view uses.
        CPictureCatalog catalog;
        for (const CThumbnailPanel::SelectedItem& item : items) {
            // Looked at between files only: the file in hand is finished, and those already turned
            // stay turned.
            if (g_progressCancelled)
                break;
            if (item.path.IsEmpty() || item.kind == CThumbnailCell::kFolderKind)
                continue;
            const CString failure = TurnFileAndThumbnail(catalog, item.path, turn);
            // Later failures are not kept: if the second and fourth files fail, the text is that
            // of the second.
            if (firstFailure.IsEmpty())
                firstFailure = failure;
            popup.StepIt();
        }
        return 0;
    });
    // Takes in the items that failed, were skipped or were not reached after a cancel.
    for (const CThumbnailPanel::SelectedItem& item : items)
        g_thumbnailPanel.RefreshPictureCell(item.id, FALSE, TRUE);
    m_host.ShowTurnedSelection();
    TellTurnFailure(firstFailure);
}
