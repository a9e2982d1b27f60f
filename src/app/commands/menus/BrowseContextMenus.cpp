/*
 * Turns what a right click met, handed in as plain values, into a ContextMenuChoice that names a
 * menu template, a pop-up in it and the items to remove or grey. The functions keep no state and
 * touch no window or menu, so the same input gives the same choice. A default choice, whose menu
 * is 0, means that nothing is shown. Removed positions are written for a menu whose removed
 * commands are already gone, so whoever applies a choice must keep that order.
 * CommonlyGreyedCommands stands apart: its list is added to the greyed commands of the chosen
 * menu.
 */
#include "BrowseContextMenus.h"

#include "LeftPage.h"
#include "MainFrameView.h"
#include "NodeTreePanes.h"
#include "SelectionKind.h"
#include "ShellFolderTree.h"

namespace {

ContextMenuChoice MenuOf(UINT menu, int popup = 0)
{
    ContextMenuChoice choice;
    choice.menu = menu;
    choice.popup = popup;
    return choice;
}

// The pictures of dates, persons and tags come from the catalogue, not from one folder of the disk.
bool IsCatalogueList(int listKind)
{
    return listKind == kDateList || listKind == kPersonList || listKind == kTagList;
}

} // namespace

// The selection picks the group of pop-ups; the list kind matters just for selections of pictures
// alone, since folders and mixed selections have one pop-up whatever list they stand in.
ContextMenuChoice ChooseItemMenu(int selectionKind, int listKind, bool singlePictureView)
{
    using namespace browse_ids;
    using namespace command_ids;
    int popup = 0;
    switch (selectionKind) {
    case kOnePicture:
        // The album list is tested first, then the catalogue lists, and other lists fall to the
        // plain pop-up: one picture gives 7 in an album, 5 in the tag list and 0 elsewhere.
        popup = listKind == kAlbumList  ? kOneAlbumPicturePopup
            : IsCatalogueList(listKind) ? kOneCataloguePicturePopup
                                        : kOnePicturePopup;
        break;
    case kSeveralPictures:
        popup = listKind == kAlbumList  ? kSeveralAlbumPicturesPopup
            : IsCatalogueList(listKind) ? kSeveralCataloguePicturesPopup
                                        : kSeveralPicturesPopup;
        break;
    case kPicturesAndFolders:
        popup = kPicturesAndFoldersPopup;
        break;
    case kOneFolder:
        popup = kOneFolderPopup;
        break;
    case kSeveralFolders:
        popup = kSeveralFoldersPopup;
        break;
    default:
        // A selection kind without a pop-up, such as an empty selection, ends here with menu 0.
        return {};
    }
    ContextMenuChoice choice = MenuOf(kItemMenu, popup);
    // The single-picture view has no caption to type over.
    if (singlePictureView)
        choice.removedCommands.push_back(kRenameCommand);
    return choice;
}

// The two buttons are judged independently. With neither usable nor shown, Apply and Cancel are
// grey and the rotations stay; with both, the two rotations are grey instead.
ContextMenuChoice ChooseEditorMenu(const EditorButtons& buttons)
{
    using namespace browse_ids;
    using namespace command_ids;
    ContextMenuChoice choice = MenuOf(kEditorMenu);
    if (!buttons.applyUsable)
        choice.greyedCommands.push_back(kApplyToolCommand);
    // Rotation and Cancel exclude each other: while Cancel is shown a tool's work is pending, and
    // the rotations wait until it is applied or cancelled.
    if (buttons.cancelShown)
        choice.greyedCommands.insert(choice.greyedCommands.end(), {kRotateRightCommand, kRotateLeftCommand});
    else
        choice.greyedCommands.push_back(kCancelToolCommand);
    return choice;
}

ContextMenuChoice ChooseEmptyAreaMenu(const EmptyAreaState& state)
{
    using namespace browse_ids;
    using namespace command_ids;
    // Search results are ruled out before the left page is looked at, so the page's folder, album
    // or person is not offered for pictures that the search collected.
    if (state.searchResults)
        return {};
    switch (state.leftPage) {
    case kDiskPage: {
        if (state.folderPath.IsEmpty() || state.folderPath == kComputerPathText)
            return {};
        // The shown folder itself: nothing of it is cut, copied, renamed or deleted from its own empty space.
        ContextMenuChoice choice = MenuOf(kFolderMenu);
        choice.removedCommands = {kCopyFolderCommand, kCutFolderCommand, kRenameFolderCommand, kDeleteFolderCommand};
        if (state.folderOnOpticalDisc)
            choice.greyedCommands.push_back(kNewFolderCommand);
        return choice;
    }
    case kAlbumPage: {
        if (!state.albumSelected)
            return {};
        // Paste, select all, clear the selection and the album's properties are left.
        ContextMenuChoice choice = MenuOf(kAlbumMenu);
        choice.removedCommands
            = {kNewTreeItemCommand, kDeleteTreeItemCommand, kCopyNodeToFolderCommand, kUploadNodeCommand};
        // Positions count what remains after the commands above are gone, and shift with each
        // deletion: 0, 4, 4 takes the entries that stood at 0, 5 and 6.
        choice.removedPositions = {0, 4, 4};
        return choice;
    }
    case kPersonPage: {
        if (!state.personSelected)
            return {};
        // Select all, clear the selection and the person's properties are left.
        ContextMenuChoice choice = MenuOf(kAlbumMenu);
        choice.removedCommands = {kNewTreeItemCommand, kDeleteTreeItemCommand, kCopyNodeToFolderCommand,
            kUploadNodeCommand, kPasteIntoNodeCommand};
        // Paste is gone here as well, so the positions differ from the album's: 0, 0, 2, 2 takes
        // the entries that stood at 0, 1, 4 and 5.
        choice.removedPositions = {0, 0, 2, 2};
        return choice;
    }
    default:
        return {};
    }
}

ContextMenuChoice ChooseTreeMenu(const TreeClickState& state)
{
    using namespace browse_ids;
    using namespace command_ids;
    switch (state.treeId) {
    case kAlbumTreeId: {
        ContextMenuChoice choice = MenuOf(kAlbumMenu);
        // A click below the items still shows the menu. kNewTreeItemCommand is left out of this
        // list because it needs no item under the pointer.
        if (!state.itemHit)
            choice.greyedCommands
                = {kSelectAllCommand, kClearSelectionCommand, kPasteIntoNodeCommand, kDeleteTreeItemCommand,
                    kAlbumPropertiesCommand, kCopyNodeToFolderCommand, kUploadNodeCommand, kFindFacesInFolderCommand};
        return choice;
    }
    case kPersonTreeId: {
        // No pasting into a person; the separator before the paste goes with it.
        ContextMenuChoice choice = MenuOf(kAlbumMenu);
        choice.removedCommands = {kPasteIntoNodeCommand};
        // Counted after the paste command has been removed; with the paste still in place the
        // index would be applied to a different menu.
        choice.removedPositions = {2};
        if (!state.itemHit)
            choice.greyedCommands = {kClearSelectionCommand, kSelectAllCommand, kFindFacesInFolderCommand,
                kDeleteTreeItemCommand, kAlbumPropertiesCommand, kCopyNodeToFolderCommand, kUploadNodeCommand};
        return choice;
    }
    case kFavouritesTreeId:
        return state.favouritesRootSelected ? ContextMenuChoice{} : MenuOf(kFavouritesMenu);
    case kShellFolderTreeId: {
        if (state.folderPath.IsEmpty() || state.folderPath == kComputerPathText)
            return {};
        ContextMenuChoice choice = MenuOf(kFolderMenu);
        // A disc takes no new content from here, so both commands that would write into the folder
        // are greyed.
        if (state.folderOnOpticalDisc)
            choice.greyedCommands = {kNewFolderCommand, kPasteIntoFolderCommand};
        return choice;
    }
    default:
        return {};
    }
}

std::vector<UINT> CommonlyGreyedCommands(bool signedIn, bool clipboardHoldsFiles)
{
    using namespace browse_ids;
    using namespace command_ids;
    // The two conditions add up: signed out and without files on the clipboard, four commands come
    // back. Commands that the shown menu lacks do no harm, as EnableMenuItem merely reports them
    // as not found.
    std::vector<UINT> greyed;
    if (!signedIn)
        greyed.insert(greyed.end(), {kUploadNodeCommand, kUploadSelectionCommand});
    if (!clipboardHoldsFiles)
        greyed.insert(greyed.end(), {kPasteIntoFolderCommand, kPasteIntoNodeCommand});
    return greyed;
}
