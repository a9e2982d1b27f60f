#pragma once
// The trees of the main window's left-hand panes (favourites 1031, shell folders 1037, albums 103, persons
// 104): they tell the main window of selections, double and right clicks with messages 1126 to 1128 (wParam the
// tree's control id), and turn Delete and some Ctrl shortcuts into its commands.

#include "ImageTreeCtrl.h"

constexpr UINT WM_PANE_TREE_SELECTED = WM_USER + 102;
constexpr UINT WM_PANE_TREE_DOUBLE_CLICKED = WM_USER + 103;
constexpr UINT WM_PANE_TREE_RIGHT_CLICKED = WM_USER + 104;

constexpr int kAlbumTreeId = 103;
constexpr int kPersonTreeId = 104;
constexpr int kFavouritesTreeId = 1031;
constexpr int kShellFolderTreeId = 1037;

class CPaneTreeCtrl : public CImageTreeCtrl {
protected:
    void OnSelChanged(NMHDR* header, LRESULT* result);
    void OnClick(NMHDR* header, LRESULT* result);
    void OnRightClick(NMHDR* header, LRESULT* result);
    void OnDoubleClick(NMHDR* header, LRESULT* result);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);

    DECLARE_MESSAGE_MAP()

private:
    void TellMainWindow(UINT message) const;
    void SendCommand(UINT command) const;
    // Takes the focus; false when the window that had it is the main window's rename edit (the click is lost).
    bool TakeFocusUnlessRenaming();
    // The favourites tree's root item takes no clicks.
    bool IsFavouritesRoot(HTREEITEM item) const;
};
