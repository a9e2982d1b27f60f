#pragma once
// The quarter turns and flips of the main window: the commands of the menu, the toolbar and the context menus,
// and the same turns the editor's tool panel and the information bar ask for by message. What they turn depends on
// the view: the editor's preview, the shown picture's file, or the files of the grid's selection on a worker
// behind the progress popup. Files turn without re-encoding (PictureTurn), and each turned file's stored
// thumbnail is made anew.

#include "CmdTarget.h"
#include "PictureEditor.h"
#include "CString.h"

class CCmdUI;

// What the turns ask of the window that holds them.
class ITurnCommandsHost {
public:
    // The browse area's view (MainFrameView's codes).
    virtual int GetViewMode() const = 0;
    // While an edit tool is in progress nothing turns.
    virtual BOOL IsEditToolActive() = 0;
    // The editor's preview turned; FALSE when its tool takes no turn.
    virtual BOOL TurnEditorPreview(CPictureEditor::Turn turn) = 0;
    // The shown picture read again from its turned file, and what shows it repainted.
    virtual void ShowTurnedPicture(const CString& path, int pictureId) = 0;
    // The grid and the information bar repainted once the selection's files turned.
    virtual void ShowTurnedSelection() = 0;

protected:
    ~ITurnCommandsHost() = default;
};

class CTurnCommands : public CCmdTarget {
public:
    explicit CTurnCommands(ITurnCommandsHost& host) : m_host(host) {}

protected:
    void OnRotateLeft();
    void OnRotateRight();
    void OnFlipVertical();
    void OnFlipHorizontal();
    void OnUpdateTurn(CCmdUI* ui);
    LRESULT OnRotateLeftMessage(WPARAM, LPARAM);
    LRESULT OnRotateRightMessage(WPARAM, LPARAM);
    LRESULT OnFlipVerticalMessage(WPARAM, LPARAM);
    LRESULT OnFlipHorizontalMessage(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // The turn by its angle (-90 left, 90 right, 180 top to bottom, -180 left to right) of what the view shows;
    // 1 when the view took it.
    LRESULT TurnPictures(int angle);
    void TurnSelectedPictures(int angle);

    ITurnCommandsHost& m_host;
};
