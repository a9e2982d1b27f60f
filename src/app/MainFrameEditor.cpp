// The picture editor's messages and commands: they hand the tool panel's requests and the menu's tool commands
// to the editor, and give the editor what it needs of the window (the view, the zoom controls, what follows a
// save).

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "CmdUI.h"
#include "FaceList.h"
#include "FaceView.h"
#include "FileSystem.h"
#include "ImportFaceDlg.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "StringTable.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

// Ties the frame's messages, timer, keys and menu commands to m_editor and m_editToolPanel. Tool
// messages mostly pass straight to the editor, while Enter, Escape and the menu's tool commands go
// through the panel's own button handlers, so a key or menu command runs the same code as a click.
// In the other direction the editor asks the frame for its view rectangle, redraws, the zoom lock,
// the outline timer and the refresh after a save. The two batch tools end differently from the
// rest: the frame's FinishBatch methods run the batch and then call FinishTool themselves.
constexpr int kFitZoomPosition = 10;
constexpr int kEditToolUndoButton = 1052;
constexpr int kEditToolRedoButton = 1056;
// The cut-outs' outlines march at this pace.
constexpr UINT_PTR kOutlineTimer = 1;
constexpr UINT kOutlineMilliseconds = 200;
constexpr UINT kNoFacesToImportMessage = 42259;
constexpr UINT kEditorOkBox = 0;

// Whether the catalogue holds any face: its face list loaded for the question and cleared again.
bool CatalogueHoldsFaces()
{
    CPictureCatalog catalog;
    catalog.LoadFaceList(0);
    bool any = false;
    {
        // The read lock covers only this block, so it is released before ClearFaceList touches the
        // same cache. The answer is kept in a local because the shared list is emptied before the
        // return.
        const CFaceListReadLock reading;
        any = !g_faceListCache.empty();
    }
    CPictureCatalog::ClearFaceList();
    return any;
}

} // namespace

// --- IPictureEditorHost.

CRect CMainFrame::EditorViewRect()
{
    CRect view;
    GetViewRect(&view);
    return view;
}

void CMainFrame::RedrawEditorView()
{
    const CRect view = EditorViewRect();
    RedrawWindow(&view, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Locking moves the slider to position 10 and keeps g_zoomSliderPos in step with it. Unlocking
// only enables the controls again; the earlier zoom position is not restored.
void CMainFrame::LockZoom(BOOL lock)
{
    if (lock) {
        m_thumbSlider.SetPos(kFitZoomPosition);
        g_zoomSliderPos = kFitZoomPosition;
    }
    m_thumbSlider.Enable(!lock);
    for (CWnd* button :
        std::initializer_list<CWnd*>{&m_zoomInButton, &m_zoomOutButton, &m_actualSizeButton, &m_fitButton}) {
        // The buttons may not have windows yet, and EnableWindow needs one.
        if (button->GetSafeHwnd())
            button->EnableWindow(!lock);
    }
}

// The catalogue's thumbnail is replaced first, so that the title, bottom bar and information bar
// are refreshed after it. Without a main catalogue only the window's parts are refreshed.
void CMainFrame::EditedPictureSaved(const CString& path)
{
    if (g_mainCatalog)
        g_mainCatalog->ReplacePictureThumbnail(path, 0);
    ShowCurrentItemTitle();
    m_bottomBar.Invalidate(FALSE);
    UpdateInfoBar();
}

// Starting it twice is harmless: SetTimer with the same id replaces the running timer and does not
// add a second one.
void CMainFrame::RunOutlineTimer(BOOL run)
{
    if (run)
        SetTimer(kOutlineTimer, kOutlineMilliseconds, nullptr);
    else
        KillTimer(kOutlineTimer);
}

void CMainFrame::OfferFacesForImport()
{
    // Asked before the dialog is built, so the user gets a message and not an empty choice of
    // faces.
    if (!CatalogueHoldsFaces()) {
        ShowMessageBox(LoadStringResource(kNoFacesToImportMessage), kEditorOkBox, false);
        return;
    }
    // The dialog hands each chosen face to this window itself (WM_EDIT_IMPORT_PICTURE with the face's id).
    CImportFaceDlg dialog;
    dialog.DoModal();
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    if (id == kOutlineTimer) {
        m_editor.AdvanceOutline();
    } else {
        // Every timer of this window other than the outline's goes to the rename commands, so a
        // new timer id needs its own branch before this one.
        m_renameCommands.OnTimer(id);
    }
    CMltClientFrame::OnTimer(id);
}

// --- The editor's messages.

LRESULT CMainFrame::OnEditTool(WPARAM tool, LPARAM)
{
    m_editor.StartTool(static_cast<int>(tool));
    return 0;
}

LRESULT CMainFrame::OnFinishEditTool(WPARAM apply, LPARAM)
{
    // Only 1 applies; any other value cancels. The batch methods return FALSE before ending the
    // tool when a picture scan stands in the way, so the tool then stays open, and the message
    // still answers 0.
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

LRESULT CMainFrame::OnEditToolParameter(WPARAM parameter, LPARAM)
{
    // The message carries a pointer, not the angle itself, so the sender's float must live until
    // the handler returns: the message has to be sent, not posted.
    m_editor.OnAngleChanged(reinterpret_cast<const float*>(parameter));
    return 0;
}

LRESULT CMainFrame::OnEditFrameChosen(WPARAM, LPARAM)
{
    m_editor.OnFrameChosen();
    return 0;
}

LRESULT CMainFrame::OnEditParameterA(WPARAM parameter, LPARAM)
{
    // As with the angle, this points to the sender's own numbers, which are read during the call.
    m_editor.PreviewBrightness(reinterpret_cast<const int*>(parameter));
    return 0;
}

LRESULT CMainFrame::OnEditParameterB(WPARAM parameter, LPARAM)
{
    m_editor.PreviewColorBalance(reinterpret_cast<const int*>(parameter));
    return 0;
}

LRESULT CMainFrame::OnBackgroundChosen(WPARAM path, LPARAM)
{
    if (path)
        m_editor.ChooseBackground(*reinterpret_cast<const CString*>(path));
    return 0;
}

void CMainFrame::OnExtractForeground()
{
    m_editor.ExtractForeground();
}

void CMainFrame::OnEditForeground()
{
    // ClientToScreen changes the point in place, so it works on a local copy of the view's corner.
    CPoint viewOnScreen = EditorViewRect().TopLeft();
    ClientToScreen(&viewOnScreen);
    m_editor.TouchUpSelectedForeground(viewOnScreen);
}

void CMainFrame::OnCancelRectangle()
{
    m_editor.CancelRectangle();
}

void CMainFrame::OnDeleteForeground()
{
    m_editor.DeleteSelectedForeground();
}

void CMainFrame::OnDeleteCanvasPicture()
{
    m_editor.DeleteSelectedCanvasPicture();
}

LRESULT CMainFrame::OnImportToCanvas(WPARAM what, LPARAM kind)
{
    // The kind decides how the first parameter is read: as a pointer to a path or as a face id. A
    // null path matches neither branch and nothing is imported.
    if (kind == kImportPictureByPath && what)
        m_editor.ImportPictureToCanvas(*reinterpret_cast<const CString*>(what));
    else if (kind == kImportFaceById)
        m_editor.ImportFaceToCanvas(static_cast<int>(what));
    return 0;
}

// TRUE lets the caller go on with the selected pictures. The user is asked only when the edited
// file is among them: with a.jpg in the editor and only b.jpg and c.jpg selected, the answer is
// TRUE without a question.
BOOL CMainFrame::QueryEndEditOfSelection()
{
    if (m_viewMode != kEditorView)
        return TRUE;
    const CString& edited = m_editor.EditedPath();
    const std::vector<CThumbnailPanel::SelectedItem> selected = g_thumbnailPanel.GetSelectedItems();
    const bool holdsEdited = std::any_of(selected.begin(), selected.end(),
        [&edited](const CThumbnailPanel::SelectedItem& item) { return item.path == edited; });
    return !holdsEdited || QuerySaveEditedPicture();
}

// --- Keys: Enter and Escape press the editor's first usable button; the tool panel hands them here too.

BOOL CMainFrame::HandleEditorKey(UINT key)
{
    // The panel may have no window yet; then no button counts as usable.
    const auto usable = [this](int id) {
        const CWnd* button = m_editToolPanel.GetSafeHwnd() ? m_editToolPanel.GetDlgItem(id) : nullptr;
        return button && button->IsWindowVisible() && button->IsWindowEnabled();
    };
    if (key == VK_RETURN) {
        if (m_editToolPanel.IsApplyPending())
            m_editToolPanel.OnApplyTool();
        else if (usable(kEditToolRedoButton))
            m_editToolPanel.OnRedo();
        // Enter is taken even when there was nothing to press, so the caller does not handle it a
        // second time.
        return TRUE;
    }
    // Escape does one thing a press, from the inside out: it cancels the running tool, else
    // undoes, and leaves the editor only when neither is possible.
    if (key == VK_ESCAPE) {
        if (m_editToolPanel.IsCancelAvailable())
            m_editToolPanel.OnCancelTool();
        else if (usable(kEditToolUndoButton))
            m_editToolPanel.OnUndo();
        else
            OnReturnToPreviousView();
        return TRUE;
    }
    return FALSE;
}

// --- Commands.

void CMainFrame::OnSaveEditedPicture()
{
    m_editor.Save();
}

void CMainFrame::OnUpdateSaveEditedPicture(CCmdUI* ui)
{
    int state[2] = {0, 0};
    m_editor.GetUndoRedoState(state);
    // The first value filled in by GetUndoRedoState must be non-zero as well; both start at 0, so
    // the command stays grey unless the editor sets it.
    ui->Enable(m_viewMode == kEditorView && !m_editor.IsToolRunning() && m_editor.IsEditImageValid() && state[0]);
}

void CMainFrame::OnSaveAs()
{
    m_editor.SaveAsWithDialog();
}

void CMainFrame::OnUpdateSaveAs(CCmdUI* ui)
{
    ui->Enable(m_editor.IsEditImageValid());
}

// The file menu's "另存为" (and Ctrl+Shift+S): in the editor it saves the edited picture under a new name; one
// picture of the grid or the single-picture view it saves as a copy under a new name; several it copies into a
// chosen folder.
void CMainFrame::OnFileMenuSaveAs()
{
    const int kind = GetSelectionKind();
    // The editor goes first, whatever is selected in the grid. Outside it, a selection that is
    // neither one picture nor several does nothing.
    if (m_viewMode == kEditorView)
        OnSaveAs();
    else if (kind == kOnePicture)
        SaveSelectedPictureAs();
    else if (kind == kSeveralPictures)
        CopySelectionIntoChosenFolder();
}

void CMainFrame::OnUpdateFileMenuSaveAs(CCmdUI* ui)
{
    const int kind = GetSelectionKind();
    // These conditions mirror the branches of OnFileMenuSaveAs and must change together with them.
    ui->Enable(
        m_viewMode == kEditorView ? m_editor.IsEditImageValid() : kind == kOnePicture || kind == kSeveralPictures);
}

void CMainFrame::OnUndoAllEffects()
{
    m_editor.UndoAllEffects();
}

void CMainFrame::OnUpdateEnterEditor(CCmdUI* ui)
{
    ui->Enable(IsRegularFile(g_thumbnailPanel.GetCurrentPath()));
}

void CMainFrame::OnUpdateEditTool(CCmdUI* ui)
{
    ui->Enable(!m_editor.IsToolRunning() && IsRegularFile(g_thumbnailPanel.GetCurrentPath()));
}

void CMainFrame::OnUpdateApplyTool(CCmdUI* ui)
{
    ui->Enable(m_editToolPanel.IsApplyPending());
}

void CMainFrame::OnUpdateCancelTool(CCmdUI* ui)
{
    ui->Enable(m_editToolPanel.IsCancelAvailable());
}

// The menu's tool commands open the editor and press the tool's button.
void CMainFrame::OnToolCommand(UINT command)
{
    struct ToolCommand {
        UINT command;
        void (CEditToolPanel::*press)();
    };
    // Each row pairs a menu command with the panel handler of its button. A command without a row
    // is ignored before the editor opens.
    static constexpr ToolCommand kToolCommands[] = {
        {32783, &CEditToolPanel::OnBrightnessContrast},
        {32782, &CEditToolPanel::OnColorBalance},
        {32779, &CEditToolPanel::OnCrop},
        {41852, &CEditToolPanel::OnResize},
        {32781, &CEditToolPanel::OnAdjustAngle},
        {41853, &CEditToolPanel::OnRedEye},
        {40088, &CEditToolPanel::OnArtFrame},
        {42268, &CEditToolPanel::OnCompose},
        {40085, &CEditToolPanel::OnBackground},
        {42421, &CEditToolPanel::OnAddWatermark},
        {42422, &CEditToolPanel::OnAddText},
    };
    const auto tool = std::find_if(std::begin(kToolCommands), std::end(kToolCommands),
        [command](const ToolCommand& entry) { return entry.command == command; });
    if (tool == std::end(kToolCommands))
        return;
    // The editor is opened before the handler runs, because the handler acts on the picture being
    // edited.
    OnEditPicture();
    (m_editToolPanel.*tool->press)();
}

void CMainFrame::OnApplyTool()
{
    m_editToolPanel.OnApplyTool();
}

void CMainFrame::OnCancelTool()
{
    m_editToolPanel.OnCancelTool();
}
