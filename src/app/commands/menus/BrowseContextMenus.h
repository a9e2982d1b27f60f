#pragma once
// Which right-click menu the browse area and the left pane's trees show, and what of it goes or is greyed: the
// rules alone, over what the main window reads of its state, so that they read (and are tested) as tables.
// The main window builds the chosen menu, applies the rules that hold for every menu (sign-in, clipboard) and
// tracks it.

#include "CString.h"
#include "ProgramCommandIds.h"
#include "WinTypes.h"

#include <vector>

// The menus and controls the browse area's input names (its commands are in ProgramCommandIds.h). In a namespace
// of their own, so that in a batched build they meet no file-local constant of the frame's other topics.
namespace browse_ids {
// The menu templates of the right clicks.
enum ContextMenuId : UINT {
    kFolderMenu = 10,
    kAlbumMenu = 458,
    kFavouritesMenu = 459,
    kEditorMenu = 676,
    kItemMenu = 1440,
};

// The pop-ups of the item menu, by what is selected in which list.
enum ItemMenuPopup : int {
    kOnePicturePopup = 0,
    kSeveralPicturesPopup = 1,
    kPicturesAndFoldersPopup = 2,
    kOneFolderPopup = 3,
    kSeveralFoldersPopup = 4,
    kOneCataloguePicturePopup = 5,
    kSeveralCataloguePicturesPopup = 6,
    kOneAlbumPicturePopup = 7,
    kSeveralAlbumPicturesPopup = 8,
};

// The grabbing hand over a dragged picture.
inline constexpr UINT kGrabCursor = 218;
} // namespace browse_ids

// A menu to show: the template, its pop-up, the commands that go, then (one after another) the positions that
// go, and the commands greyed. A template of 0 shows nothing.
struct ContextMenuChoice {
    UINT menu = 0;
    int popup = 0;
    std::vector<UINT> removedCommands;
    std::vector<UINT> removedPositions;
    std::vector<UINT> greyedCommands;

    bool Shows() const { return menu != 0; }
};

// The item menu for a right click on a cell or on the shown picture. selectionKind and listKind are the main
// window's and the thumbnail panel's (SelectionKind, ListKind); nothing for an empty selection.
ContextMenuChoice ChooseItemMenu(int selectionKind, int listKind, bool singlePictureView);

// What the editor's tool panel shows of its Apply and Cancel buttons.
struct EditorButtons {
    bool applyUsable = false; // visible and enabled
    bool cancelShown = false;
};
ContextMenuChoice ChooseEditorMenu(const EditorButtons& buttons);

// What a right click on the grid's empty space meets: the left page, whether the grid shows a search result, the
// disk page's folder (the shell tree's selected path) and whether it lies on an optical disc, whether the album
// or the person tree has a selected item.
struct EmptyAreaState {
    int leftPage = 0;
    bool searchResults = false;
    CString folderPath;
    bool folderOnOpticalDisc = false;
    bool albumSelected = false;
    bool personSelected = false;
};
ContextMenuChoice ChooseEmptyAreaMenu(const EmptyAreaState& state);

// A right click on a tree of the left pane: its control id; whether an item lies under the pointer (album and
// person trees); the favourites tree's selected item is its root; the shell tree's selected path and whether it
// lies on an optical disc.
struct TreeClickState {
    int treeId = 0;
    bool itemHit = false;
    bool favouritesRootSelected = false;
    CString folderPath;
    bool folderOnOpticalDisc = false;
};
ContextMenuChoice ChooseTreeMenu(const TreeClickState& state);

// The commands every menu greys: the uploads while nobody is signed in to the service, the pastes while the
// clipboard holds no files.
std::vector<UINT> CommonlyGreyedCommands(bool signedIn, bool clipboardHoldsFiles);
