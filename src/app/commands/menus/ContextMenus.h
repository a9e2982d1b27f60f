#pragma once
// The right-click menus of the browse area and of the left pane's trees: which menu (BrowseContextMenus.h), built
// as an owner-drawn copy, trimmed, greyed and tracked at the pointer. Their commands reach the main window's
// command table; an item whose command nothing carries out yet is greyed like any menu item without a handler.

#include "BrowseContextMenus.h"
#include "CmdTarget.h"
#include "MenuEx.h"
#include "PictureEditor.h"

#include <memory>
#include <vector>

class CAlbumTreePane;
class CEditToolPanel;
class CFolderTreePane;
class CPersonTreePane;
class CWnd;

// What the menus ask of the main window.
class IContextMenusHost {
public:
    // The window that owns the menus and receives their commands.
    virtual CWnd& FrameWindow() = 0;
    // The browse area's view (MainFrameView's codes) and what the selection holds (SelectionKind's kinds).
    virtual int GetViewMode() const = 0;
    virtual int GetSelectionKind() const = 0;
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    virtual int LeftPage() const = 0;
    virtual CFolderTreePane& FolderPane() = 0;
    virtual CAlbumTreePane& AlbumPane() = 0;
    virtual CPersonTreePane& PersonPane() = 0;
    virtual bool IsSignedInToWebSpace() const = 0;
    // The picture search pane lies over the trees, which then show no menu.
    virtual bool IsSearchPaneShown() const = 0;

protected:
    ~IContextMenusHost() = default;
};

class CContextMenus : public CCmdTarget {
public:
    // The typed letters of a tracked menu go to the window's list of pop-up mnemonics, which its other pop-ups
    // fill too.
    CContextMenus(IContextMenusHost& host, CEditToolPanel& editToolPanel, CMenuEx::MnemonicList& popupMnemonics)
        : m_host(host),
          m_editToolPanel(editToolPanel),
          m_popupMnemonics(popupMnemonics)
    {}

    // A right button released in the window (client coordinates): the editor canvas's menu that the press chose,
    // else the item menu when the press met a cell or the shown picture, else the grid's empty area menu.
    void ShowItemOrAreaMenu(CPoint client, bool itemPressed, CPictureEditor::CanvasMenu canvasMenu);
    // What the tracked menu greys stays grey whatever the update handlers say.
    void GreyOwnCommands(CMenu* popup) const;
    // The menu being tracked; null when none is.
    const CMenuEx* TrackedMenu() const { return m_contextMenu.get(); }

protected:
    LRESULT OnTreeContextMenu(WPARAM controlId, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void TrackContextMenu(const ContextMenuChoice& choice, CPoint screen);
    EmptyAreaState ReadEmptyAreaState();

    IContextMenusHost& m_host;
    CEditToolPanel& m_editToolPanel;
    CMenuEx::MnemonicList& m_popupMnemonics;
    std::unique_ptr<CMenuEx> m_contextMenu;
    std::vector<UINT> m_contextMenuGreyed;
};
