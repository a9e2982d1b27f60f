/*
 * Joins the main window's commands and the tool panel's messages to the picture editor. Menu
 * commands and panel messages arrive through the message map and mostly end in a call on m_editor
 * or on the panel; the editor in turn calls back here for its view rectangle, repaints, zoom lock
 * and outline timer. The tool commands first have the host open the current picture and then press
 * the panel's button, so menu and panel share one path. The update handlers repeat the conditions
 * under which their commands make sense.
 */
#include "EditorCommands.h"

#include "BrowseState.h"
#include "CmdUI.h"
#include "FaceList.h"
#include "FaceView.h"
#include "FileSystem.h"
#include "ImportFaceDlg.h"
#include "MainFrameView.h"
#include "SelectionKind.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The cut-outs' outlines march at this pace.
constexpr UINT kOutlineMilliseconds = 200;
constexpr UINT kNoFacesToImportMessage = 42259;
constexpr UINT kEditorOkBox = 0;

// Whether the catalogue holds any face: its face list loaded for the question and cleared again.
bool CatalogueHoldsFaces()
{
    // The list is loaded into the shared face cache, not into this local catalogue object, which
    // is why it has to be cleared before returning.
    CPictureCatalog catalog;
    catalog.LoadFaceList(0);
    bool any = false;
    {
        // The lock covers just the look at the cache and is let go at the end of the block, before
        // ClearFaceList changes it. The answer is kept in a variable because the list is gone by
        // the time it is returned.
        const CFaceListReadLock reading;
        any = !g_faceListCache.empty();
    }
    CPictureCatalog::ClearFaceList();
    return any;
}

// Looks at the grid's current item, not at the whole selection; the commands that open the editor
// are greyed by it.
bool IsCurrentItemAFile()
{
    return IsRegularFile(g_thumbnailPanel.GetCurrentPath());
}

} // namespace

// The tool commands use ranges of a single id because a range handler is given the command's id,
// which lets one OnToolCommand serve them all. A new tool needs its range entry and its update
// entry here and a row in OnToolCommand's table. Undoing all effects shares its update handler
// with Save, so the two are enabled and greyed together.
BEGIN_MESSAGE_MAP(CEditorCommands, CCmdTarget)
ON_MESSAGE(WM_EDIT_TOOL, &CEditorCommands::OnEditTool)
ON_MESSAGE(WM_FINISH_EDIT_TOOL, &CEditorCommands::OnFinishEditTool)
ON_MESSAGE(WM_EDIT_ANGLE_CHANGED, &CEditorCommands::OnEditToolParameter)
ON_MESSAGE(WM_EDIT_BRIGHTNESS_PREVIEW, &CEditorCommands::OnEditParameterA)
ON_MESSAGE(WM_EDIT_COLOR_PREVIEW, &CEditorCommands::OnEditParameterB)
ON_MESSAGE(WM_EDIT_FRAME_CHOSEN, &CEditorCommands::OnEditFrameChosen)
ON_MESSAGE(WM_EDIT_BACKGROUND_CHOSEN, &CEditorCommands::OnBackgroundChosen)
ON_MESSAGE(WM_EDIT_IMPORT_PICTURE, &CEditorCommands::OnImportToCanvas)
ON_COMMAND(command_ids::kExtractForegroundCommand, &CEditorCommands::OnExtractForeground)
ON_COMMAND(command_ids::kCancelRectangleCommand, &CEditorCommands::OnCancelRectangle)
ON_COMMAND(command_ids::kEditForegroundCommand, &CEditorCommands::OnEditForeground)
ON_COMMAND(command_ids::kDeleteForegroundCommand, &CEditorCommands::OnDeleteForeground)
ON_COMMAND(command_ids::kDeleteCanvasPictureCommand, &CEditorCommands::OnDeleteCanvasPicture)
ON_COMMAND(command_ids::kSaveEditedPictureCommand, &CEditorCommands::OnSaveEditedPicture)
ON_UPDATE_COMMAND_UI(command_ids::kSaveEditedPictureCommand, &CEditorCommands::OnUpdateSaveEditedPicture)
ON_COMMAND(command_ids::kSaveEditedPictureAsCommand, &CEditorCommands::OnSaveAs)
ON_UPDATE_COMMAND_UI(command_ids::kSaveEditedPictureAsCommand, &CEditorCommands::OnUpdateSaveAs)
ON_COMMAND(command_ids::kFileMenuSaveAsCommand, &CEditorCommands::OnFileMenuSaveAs)
ON_UPDATE_COMMAND_UI(command_ids::kFileMenuSaveAsCommand, &CEditorCommands::OnUpdateFileMenuSaveAs)
ON_COMMAND(command_ids::kUndoAllEffectsCommand, &CEditorCommands::OnUndoAllEffects)
ON_UPDATE_COMMAND_UI(command_ids::kUndoAllEffectsCommand, &CEditorCommands::OnUpdateSaveEditedPicture)
ON_COMMAND(command_ids::kBatchAddTextCommand, &CEditorCommands::OnBatchAddText)
ON_UPDATE_COMMAND_UI(command_ids::kBatchAddTextCommand, &CEditorCommands::OnUpdateBatchTool)
ON_COMMAND(command_ids::kBatchWatermarkCommand, &CEditorCommands::OnBatchWatermark)
ON_UPDATE_COMMAND_UI(command_ids::kBatchWatermarkCommand, &CEditorCommands::OnUpdateBatchTool)
ON_COMMAND(command_ids::kEnterEditorCommand, &CEditorCommands::OnEnterEditor)
ON_UPDATE_COMMAND_UI(command_ids::kEditPictureCommand, &CEditorCommands::OnUpdateEnterEditor)
ON_UPDATE_COMMAND_UI(command_ids::kEnterEditorCommand, &CEditorCommands::OnUpdateEnterEditor)
ON_COMMAND_RANGE(command_ids::kBrightnessContrastToolCommand, command_ids::kBrightnessContrastToolCommand,
    &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(
    command_ids::kColourBalanceToolCommand, command_ids::kColourBalanceToolCommand, &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kCropToolCommand, command_ids::kCropToolCommand, &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kResizeToolCommand, command_ids::kResizeToolCommand, &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kAngleToolCommand, command_ids::kAngleToolCommand, &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kRedEyeToolCommand, command_ids::kRedEyeToolCommand, &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kArtFrameToolCommand, command_ids::kArtFrameToolCommand, &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(
    command_ids::kBackgroundToolCommand, command_ids::kBackgroundToolCommand, &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kStickerToolCommand, command_ids::kStickerToolCommand, &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(
    command_ids::kWatermarkToolCommand, command_ids::kWatermarkToolCommand, &CEditorCommands::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kAddTextToolCommand, command_ids::kAddTextToolCommand, &CEditorCommands::OnToolCommand)
ON_UPDATE_COMMAND_UI(command_ids::kBrightnessContrastToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kColourBalanceToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kCropToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kResizeToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kAngleToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kRedEyeToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kArtFrameToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kBackgroundToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kStickerToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kWatermarkToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kAddTextToolCommand, &CEditorCommands::OnUpdateEditTool)
ON_COMMAND(command_ids::kApplyToolCommand, &CEditorCommands::OnApplyTool)
ON_COMMAND(command_ids::kApplyToolMenuCommand, &CEditorCommands::OnApplyTool)
ON_COMMAND(command_ids::kCancelToolCommand, &CEditorCommands::OnCancelTool)
ON_COMMAND(command_ids::kCancelToolMenuCommand, &CEditorCommands::OnCancelTool)
ON_UPDATE_COMMAND_UI(command_ids::kApplyToolCommand, &CEditorCommands::OnUpdateApplyTool)
ON_UPDATE_COMMAND_UI(command_ids::kApplyToolMenuCommand, &CEditorCommands::OnUpdateApplyTool)
ON_UPDATE_COMMAND_UI(command_ids::kCancelToolCommand, &CEditorCommands::OnUpdateCancelTool)
ON_UPDATE_COMMAND_UI(command_ids::kCancelToolMenuCommand, &CEditorCommands::OnUpdateCancelTool)
END_MESSAGE_MAP()

CEditorCommands::CEditorCommands(IEditorCommandsHost& host, CWnd& window, CMltImageEntity& picture,
    CEditToolPanel& panel, const CString& historyFolder)
    : m_host(host),
      m_window(window),
      m_picture(picture),
      m_panel(panel),
      m_editor(picture, *this, historyFolder)
{
    // The panel and the editor are tied to each other once both exist. The panel is handed the
    // address of a member, so it must not use the editor after this object is gone.
    m_panel.SetEditor(&m_editor);
    m_editor.SetPanel(&m_panel);
}

// --- IPictureEditorHost.

CRect CEditorCommands::EditorViewRect()
{
    // The rectangle is in the window's client coordinates: it is passed as it is to RedrawWindow,
    // and OnEditForeground converts its corner to the screen.
    CRect view;
    m_host.GetViewRect(&view);
    return view;
}

void CEditorCommands::RedrawEditorView()
{
    const CRect view = EditorViewRect();
    // RDW_UPDATENOW has the view painted before the call returns, instead of at some later paint
    // message.
    m_window.RedrawWindow(&view, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CEditorCommands::LockZoom(BOOL lock)
{
    m_host.LockZoom(lock);
}

void CEditorCommands::EditedPictureSaved(const CString& path)
{
    // Without an open catalogue there is no thumbnail to replace, but the details shown are still
    // refreshed.
    if (g_mainCatalog)
        g_mainCatalog->ReplacePictureThumbnail(path, 0);
    m_host.ShowSavedPictureDetails();
}

// The ticks come to the window as timer messages and reach the editor through TakeTimer. Starting
// a timer that already runs just restarts it under the same id, so repeated calls do not add up.
// At 200 ms the outline moves about five steps a second.
void CEditorCommands::RunOutlineTimer(BOOL run)
{
    if (run)
        m_window.SetTimer(kOutlineTimer, kOutlineMilliseconds, nullptr);
    else
        m_window.KillTimer(kOutlineTimer);
}

void CEditorCommands::OfferFacesForImport()
{
    // Asked before the dialog is built, so that a catalogue without faces gives a message in place
    // of an empty choice.
    if (!CatalogueHoldsFaces()) {
        ShowMessageBox(LoadStringResource(kNoFacesToImportMessage), kEditorOkBox, false);
        return;
    }
    // The dialog hands each chosen face to the main window itself (WM_EDIT_IMPORT_PICTURE with the face's id).
    CImportFaceDlg dialog;
    dialog.DoModal();
}

// TRUE means the tick was the outline's and is dealt with; FALSE leaves the timer to the caller.
BOOL CEditorCommands::TakeTimer(UINT_PTR id)
{
    if (id != kOutlineTimer)
        return FALSE;
    m_editor.AdvanceOutline();
    return TRUE;
}

// --- The tool panel's messages.

LRESULT CEditorCommands::OnEditTool(WPARAM tool, LPARAM)
{
    m_editor.StartTool(static_cast<int>(tool));
    return 0;
}

// Only 1 in wParam applies the tool; any other value ends it without applying.
LRESULT CEditorCommands::OnFinishEditTool(WPARAM apply, LPARAM)
{
    // The batch tools have endings of their own, since they write the selected files before the
    // tool is finished and then go back to the previous view. Their result is not passed on: when
    // a running picture scan refuses the batch, they return before FinishTool and the tool stays
    // open.
    if (m_editor.GetTool() == kEditToolBatchWatermark) {
        FinishBatchWatermark(apply == 1);
        return 0;
    }
    if (m_editor.GetTool() == kEditToolBatchAddText) {
        FinishBatchText(apply == 1);
        return 0;
    }
    m_editor.FinishTool(apply == 1);
    return 0;
}

// wParam carries the address of the panel's value, not the value. The message therefore has to be
// sent rather than posted, unless that value outlives the delivery; the same holds for the two
// preview messages below.
LRESULT CEditorCommands::OnEditToolParameter(WPARAM parameter, LPARAM)
{
    m_editor.OnAngleChanged(reinterpret_cast<const float*>(parameter));
    return 0;
}

LRESULT CEditorCommands::OnEditFrameChosen(WPARAM, LPARAM)
{
    m_editor.OnFrameChosen();
    return 0;
}

LRESULT CEditorCommands::OnEditParameterA(WPARAM parameter, LPARAM)
{
    m_editor.PreviewBrightness(reinterpret_cast<const int*>(parameter));
    return 0;
}

LRESULT CEditorCommands::OnEditParameterB(WPARAM parameter, LPARAM)
{
    m_editor.PreviewColorBalance(reinterpret_cast<const int*>(parameter));
    return 0;
}

LRESULT CEditorCommands::OnBackgroundChosen(WPARAM path, LPARAM)
{
    // A message without a path is ignored and leaves the background as it was.
    if (path)
        m_editor.ChooseBackground(*reinterpret_cast<const CString*>(path));
    return 0;
}

LRESULT CEditorCommands::OnImportToCanvas(WPARAM what, LPARAM kind)
{
    // lParam decides how wParam is read: as the address of a path, or as a face's id held in the
    // number itself. A sender that mixes them up would have an id used as a pointer. A null path
    // and an unknown kind do nothing.
    if (kind == kImportPictureByPath && what)
        m_editor.ImportPictureToCanvas(*reinterpret_cast<const CString*>(what));
    else if (kind == kImportFaceById)
        m_editor.ImportFaceToCanvas(static_cast<int>(what));
    return 0;
}

// --- The canvas menus.

void CEditorCommands::OnExtractForeground()
{
    m_editor.ExtractForeground();
}

void CEditorCommands::OnEditForeground()
{
    // The editor is given the view's corner in screen coordinates, so the client point is
    // converted in place first.
    CPoint viewOnScreen = EditorViewRect().TopLeft();
    m_window.ClientToScreen(&viewOnScreen);
    m_editor.TouchUpSelectedForeground(viewOnScreen);
}

void CEditorCommands::OnCancelRectangle()
{
    m_editor.CancelRectangle();
}

void CEditorCommands::OnDeleteForeground()
{
    m_editor.DeleteSelectedForeground();
}

void CEditorCommands::OnDeleteCanvasPicture()
{
    m_editor.DeleteSelectedCanvasPicture();
}

// Tells whether an action on the selected pictures may go ahead. The user is asked only in the
// editor view and only when the edited picture is among those selected: with c being edited and a
// and b selected, the answer is TRUE without a question.
BOOL CEditorCommands::QueryEndEditOfSelection()
{
    if (m_host.GetViewMode() != kEditorView)
        return TRUE;
    const CString& edited = m_editor.EditedPath();
    const std::vector<CThumbnailPanel::SelectedItem> selected = g_thumbnailPanel.GetSelectedItems();
    const bool holdsEdited = std::any_of(selected.begin(), selected.end(),
        [&edited](const CThumbnailPanel::SelectedItem& item) { return item.path == edited; });
    // The order matters: the host's question is reached only when the selection holds the edited
    // picture, and its answer then decides.
    return !holdsEdited || m_host.QuerySaveEditedPicture();
}

// --- Enter, Escape and the canvas's double click press the editor's first usable button; the tool panel hands the
// keys here too.

CWnd* CEditorCommands::UsableButton(UINT id)
{
    // Before the panel has a window there are no buttons to look up, so the answer is null. A
    // hidden or disabled button also counts as missing, which lets callers simply try the next
    // one.
    CWnd* button = m_panel.GetSafeHwnd() ? m_panel.GetDlgItem(static_cast<int>(id)) : nullptr;
    return button && button->IsWindowVisible() && button->IsWindowEnabled() ? button : nullptr;
}

// TRUE tells the caller that the key is used up. Enter and Escape are used up even when no button
// was usable, so they do not go on to other handling.
BOOL CEditorCommands::HandleEditorKey(UINT key)
{
    // A pending tool is applied first; with none pending, Enter repeats an undone step if the redo
    // button is usable.
    if (key == VK_RETURN) {
        if (m_panel.IsApplyPending())
            m_panel.OnApplyTool();
        else if (UsableButton(CEditToolPanel::kRedoId))
            m_panel.OnRedo();
        return TRUE;
    }
    // Escape backs out by one stage at a time: it cancels the running tool, else undoes a step,
    // and leaves the editor only when neither is possible. After two undoable steps with no tool
    // open, the third Escape is the one that leaves.
    if (key == VK_ESCAPE) {
        if (m_panel.IsCancelAvailable())
            m_panel.OnCancelTool();
        else if (UsableButton(CEditToolPanel::kUndoId))
            m_panel.OnUndo();
        else
            m_host.OnReturnToPreviousView();
        return TRUE;
    }
    return FALSE;
}

void CEditorCommands::PressFirstEditButtonOrLeave()
{
    // The order is the priority: a tool waiting to be applied wins over redo, redo over undo, and
    // cancel comes last. One press handles one button.
    for (const UINT id :
        {CEditToolPanel::kApplyId, CEditToolPanel::kRedoId, CEditToolPanel::kUndoId, CEditToolPanel::kCancelId}) {
        if (CWnd* button = UsableButton(id)) {
            // Sent in the form of a real click, with the id and BN_CLICKED in wParam and the
            // button's handle in lParam, so the panel's own command handling runs.
            m_panel.SendMessage(
                WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
            return;
        }
    }
    // With no usable button, the window gets the command that leaves the editor.
    m_window.SendMessage(WM_COMMAND, command_ids::kReturnFromEditorCommand, 0);
}

// --- Saving.

void CEditorCommands::OnSaveEditedPicture()
{
    m_editor.Save();
}

void CEditorCommands::OnUpdateSaveEditedPicture(CCmdUI* ui)
{
    // Both flags start at 0, and only the first of them counts here. Together with the view, the
    // idle tool and the valid picture it has to hold before Save is enabled.
    int state[2] = {0, 0};
    m_editor.GetUndoRedoState(state);
    ui->Enable(
        m_host.GetViewMode() == kEditorView && !m_editor.IsToolRunning() && m_editor.IsEditImageValid() && state[0]);
}

void CEditorCommands::OnSaveAs()
{
    m_editor.SaveAsWithDialog();
}

void CEditorCommands::OnUpdateSaveAs(CCmdUI* ui)
{
    // Asks less than Save does: a picture without changes may still be saved under another name.
    ui->Enable(m_editor.IsEditImageValid());
}

// The file menu's "另存为" (and Ctrl+Shift+S): in the editor it saves the edited picture under a new name; one
// picture of the grid or the single-picture view it saves as a copy under a new name; several it copies into a
// chosen folder.
void CEditorCommands::OnFileMenuSaveAs()
{
    const int kind = m_host.GetSelectionKind();
    // The view is tested before the selection, because in the editor the edited picture is meant
    // whatever is selected in the grid. Any other kind of selection, such as folders, does
    // nothing.
    if (m_host.GetViewMode() == kEditorView)
        OnSaveAs();
    else if (kind == kOnePicture)
        m_host.SaveSelectedPictureAs();
    else if (kind == kSeveralPictures)
        m_host.CopySelectionIntoChosenFolder();
}

void CEditorCommands::OnUpdateFileMenuSaveAs(CCmdUI* ui)
{
    const int kind = m_host.GetSelectionKind();
    // The two kinds together form the branch for the views outside the editor. The cases have to
    // match those of OnFileMenuSaveAs, or the menu would offer a command that does nothing.
    ui->Enable(m_host.GetViewMode() == kEditorView ? m_editor.IsEditImageValid()
                                                   : kind == kOnePicture || kind == kSeveralPictures);
}

// --- The menu's tools.

void CEditorCommands::OnUndoAllEffects()
{
    m_editor.UndoAllEffects();
}

void CEditorCommands::OnEnterEditor()
{
    m_host.OnEditPicture();
}

void CEditorCommands::OnUpdateEnterEditor(CCmdUI* ui)
{
    ui->Enable(IsCurrentItemAFile());
}

void CEditorCommands::OnUpdateEditTool(CCmdUI* ui)
{
    // The editor view is not required, since the tool command opens the editor itself; a tool
    // already running blocks the start of another.
    ui->Enable(!m_editor.IsToolRunning() && IsCurrentItemAFile());
}

void CEditorCommands::OnUpdateApplyTool(CCmdUI* ui)
{
    ui->Enable(m_panel.IsApplyPending());
}

void CEditorCommands::OnUpdateCancelTool(CCmdUI* ui)
{
    ui->Enable(m_panel.IsCancelAvailable());
}

// The menu's tool commands open the editor and press the tool's button.
void CEditorCommands::OnToolCommand(UINT command)
{
    // Pairs a command with the panel method that its button runs, so that a new tool is a new row
    // and not another branch.
    struct ToolCommand {
        UINT command;
        void (CEditToolPanel::*press)();
    };
    static constexpr ToolCommand kToolCommands[] = {
        {command_ids::kBrightnessContrastToolCommand, &CEditToolPanel::OnBrightnessContrast},
        {command_ids::kColourBalanceToolCommand, &CEditToolPanel::OnColorBalance},
        {command_ids::kCropToolCommand, &CEditToolPanel::OnCrop},
        {command_ids::kResizeToolCommand, &CEditToolPanel::OnResize},
        {command_ids::kAngleToolCommand, &CEditToolPanel::OnAdjustAngle},
        {command_ids::kRedEyeToolCommand, &CEditToolPanel::OnRedEye},
        {command_ids::kArtFrameToolCommand, &CEditToolPanel::OnArtFrame},
        {command_ids::kStickerToolCommand, &CEditToolPanel::OnCompose},
        {command_ids::kBackgroundToolCommand, &CEditToolPanel::OnBackground},
        {command_ids::kWatermarkToolCommand, &CEditToolPanel::OnAddWatermark},
        {command_ids::kAddTextToolCommand, &CEditToolPanel::OnAddText},
    };
    const auto tool = std::find_if(std::begin(kToolCommands), std::end(kToolCommands),
        [command](const ToolCommand& entry) { return entry.command == command; });
    // An id without a row returns here, before the editor is opened.
    if (tool == std::end(kToolCommands))
        return;
    // The editor is opened first because the button's method works on the picture that this puts
    // into it.
    m_host.OnEditPicture();
    (m_panel.*tool->press)();
}

// Goes through the panel and not straight to the editor, as Enter does, so the menu and the key
// end a tool in the same way. Both command ids for applying lead here, and the cancel pair works
// likewise below.
void CEditorCommands::OnApplyTool()
{
    m_panel.OnApplyTool();
}

void CEditorCommands::OnCancelTool()
{
    m_panel.OnCancelTool();
}
