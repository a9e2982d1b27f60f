#pragma once
// The main window's glue to the picture editor: it owns the editor of the shown picture and is the host the
// editor asks for its view, its timer and what follows a save. It takes the editor's commands of the menus,
// the canvas menus and the tool panel's private messages and hands them to the editor or the panel; the batch
// text and watermark tools stamp the pictures selected when their command was given, on a worker behind the
// progress popup.

#include "CmdTarget.h"
#include "EditToolPanel.h"
#include "PictureEditor.h"

#include <set>

class CCmdUI;
class CMltImageEntity;
class CWnd;
class IPictureStamp;
struct BatchOutput;

// What the editor's commands ask of the window that holds them.
class IEditorCommandsHost {
public:
    // The browse area's view (MainFrameView's codes).
    virtual int GetViewMode() const = 0;
    // The rectangle of the view the editor paints, in the window's client coordinates.
    virtual RECT* GetViewRect(RECT* out) const = 0;
    // What the grid's selection holds (SelectionKind).
    virtual int GetSelectionKind() const = 0;
    // The editor view shown with the current picture, and the view shown before it back again.
    virtual void OnEditPicture() = 0;
    virtual void OnReturnToPreviousView() = 0;
    // Whether the editor may be left; asks to save an edit; FALSE when the user cancelled.
    virtual BOOL QuerySaveEditedPicture() = 0;
    // "另存为" outside the editor: one picture as a copy under a new name, several into a chosen folder.
    virtual void SaveSelectedPictureAs() = 0;
    virtual void CopySelectionIntoChosenFolder() = 0;
    // The zoom slider at fit with the zoom controls greyed, or usable again.
    virtual void LockZoom(BOOL lock) = 0;
    // The edited picture's file was rewritten: the window's title and information bar show it anew.
    virtual void ShowSavedPictureDetails() = 0;

protected:
    ~IEditorCommandsHost() = default;
};

class CEditorCommands : public CCmdTarget, public IPictureEditorHost {
public:
    // The window is the one whose view the editor paints and whose timer marches the cut-outs' outlines; the
    // editor edits the picture the window shows, and its history lies in the history folder.
    CEditorCommands(IEditorCommandsHost& host, CWnd& window, CMltImageEntity& picture, CEditToolPanel& panel,
        const CString& historyFolder);

    CPictureEditor& Editor() { return m_editor; }

    // Before the selection is deleted: when it holds the edited picture, its edit ends first, asking as leaving the
    // editor does; FALSE when the user cancelled.
    BOOL QueryEndEditOfSelection();
    // Enter and Escape in the editor view: Apply or Redo, Cancel or Undo or back to the previous view; TRUE when
    // the key was the editor's.
    BOOL HandleEditorKey(UINT key);
    // The double click on the canvas: the first usable button of Apply, Redo, Undo and Cancel, else leaving the
    // editor.
    void PressFirstEditButtonOrLeave();
    // A tick of the window's timer; TRUE when it was the outline timer's.
    BOOL TakeTimer(UINT_PTR id);

    // IPictureEditorHost.
    CRect EditorViewRect() override;
    void RedrawEditorView() override;
    void LockZoom(BOOL lock) override;
    void EditedPictureSaved(const CString& path) override;
    void RunOutlineTimer(BOOL run) override;
    void OfferFacesForImport() override;

    // The window's timer that the outline runs on; the window keeps its other timers off this id.
    static constexpr UINT_PTR kOutlineTimer = 1;

protected:
    // The tool panel's messages.
    LRESULT OnEditTool(WPARAM tool, LPARAM);
    LRESULT OnFinishEditTool(WPARAM apply, LPARAM);
    LRESULT OnEditToolParameter(WPARAM parameter, LPARAM);
    LRESULT OnEditFrameChosen(WPARAM, LPARAM);
    LRESULT OnEditParameterA(WPARAM parameter, LPARAM);
    LRESULT OnEditParameterB(WPARAM parameter, LPARAM);
    LRESULT OnBackgroundChosen(WPARAM path, LPARAM);
    // WM_EDIT_IMPORT_PICTURE: lParam kImportPictureByPath with the address of a path, or a face id.
    LRESULT OnImportToCanvas(WPARAM what, LPARAM kind);

    // The canvas menus.
    void OnExtractForeground();
    void OnEditForeground();
    void OnCancelRectangle();
    void OnDeleteForeground();
    void OnDeleteCanvasPicture();

    // Saving.
    void OnSaveEditedPicture();
    void OnSaveAs();
    void OnFileMenuSaveAs();
    void OnUpdateSaveEditedPicture(CCmdUI* ui);
    void OnUpdateSaveAs(CCmdUI* ui);
    void OnUpdateFileMenuSaveAs(CCmdUI* ui);

    // The menu's tools: the editor opens with the command's tool.
    void OnToolCommand(UINT command);
    void OnCancelTool();
    void OnApplyTool();
    void OnUndoAllEffects();
    void OnEnterEditor();
    void OnUpdateEnterEditor(CCmdUI* ui);
    void OnUpdateEditTool(CCmdUI* ui);
    void OnUpdateCancelTool(CCmdUI* ui);
    void OnUpdateApplyTool(CCmdUI* ui);

    // The batch tools (EditorBatchTools.cpp).
    void OnBatchAddText();
    void OnBatchWatermark();
    void OnUpdateBatchTool(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    // The panel's button when it shows and can be pressed, else null.
    CWnd* UsableButton(UINT id);

    // The batch tools' Apply or Cancel: FALSE when the run was refused and the tool goes on.
    BOOL FinishBatchText(BOOL apply);
    BOOL FinishBatchWatermark(BOOL apply);
    // The selected pictures, kept for the batch run that the tool's Apply starts.
    void KeepBatchSelection();
    // Stamps the kept pictures behind the popup; one message then lists each picture not written, with the
    // reason. Whether it wrote over any picture's own file.
    bool RunBatchBehindPopup(const IPictureStamp& stamp, const BatchOutput& output);

    IEditorCommandsHost& m_host;
    CWnd& m_window;
    CMltImageEntity& m_picture;
    CEditToolPanel& m_panel;
    CPictureEditor m_editor;
    // The pictures chosen by the last batch command, walked in ascending id order.
    std::set<int> m_batchPictures;
};
