/*
 * Reads the state of the main window at a right click, asks the rules of BrowseContextMenus.h for
 * a choice and runs the resulting menu. Clicks in the browse area enter through ShowItemOrAreaMenu
 * and clicks in the left pane's trees through the message handler OnTreeContextMenu; both end in
 * TrackContextMenu. That method blocks while the menu is open, and for this time m_contextMenu and
 * m_contextMenuGreyed describe the open menu, so that TrackedMenu and GreyOwnCommands can be
 * called from within its loop. Afterwards both are emptied.
 */
#include "ContextMenus.h"

#include "BrowseState.h"
#include "Clipboard.h"
#include "ComputerDrives.h"
#include "EditToolPanel.h"
#include "FolderTreePane.h"
#include "MainFrameView.h"
#include "NodeTreePanes.h"
#include "PaneTreeCtrl.h"
#include "ShellFolderTree.h"
#include "ThumbnailPanel.h"
#include "TreeCtrl.h"

namespace {

// Accepts null for a panel that was not created. IsWindowVisible also looks at the parents, so a
// button on a hidden panel does not count as usable.
bool IsUsableButton(const CWnd* button)
{
    return button && button->IsWindowVisible() && button->IsWindowEnabled();
}

} // namespace

BEGIN_MESSAGE_MAP(CContextMenus, CCmdTarget)
ON_MESSAGE(WM_PANE_TREE_RIGHT_CLICKED, &CContextMenus::OnTreeContextMenu)
END_MESSAGE_MAP()

void CContextMenus::ShowItemOrAreaMenu(CPoint client, bool itemPressed, CPictureEditor::CanvasMenu canvasMenu)
{
    // The menu is tracked in screen coordinates, while the grid test further down needs the client
    // point, so both are kept.
    CPoint screen = client;
    m_host.FrameWindow().ClientToScreen(&screen);
    // A canvas menu wins over the item and the empty area, and it bypasses the rules: the choice
    // carries no removals or greyed commands of its own.
    if (canvasMenu != CPictureEditor::CanvasMenu::None) {
        ContextMenuChoice choice;
        choice.menu = kCanvasMenu;
        switch (canvasMenu) {
        case CPictureEditor::CanvasMenu::Rectangle:
            choice.popup = kRectangleMenuPopup;
            break;
        case CPictureEditor::CanvasMenu::CanvasPicture:
            choice.popup = kCanvasPictureMenuPopup;
            break;
        default:
            choice.popup = kForegroundMenuPopup;
            break;
        }
        TrackContextMenu(choice, screen);
        return;
    }
    const int viewMode = m_host.GetViewMode();
    if (itemPressed) {
        if (viewMode == kEditorView) {
            // GetDlgItem needs a window, so a panel not yet created yields null for both buttons,
            // which reads as Apply unusable and Cancel not shown.
            const CWnd* apply
                = m_editToolPanel.GetSafeHwnd() ? m_editToolPanel.GetDlgItem(CEditToolPanel::kApplyId) : nullptr;
            const CWnd* cancel
                = m_editToolPanel.GetSafeHwnd() ? m_editToolPanel.GetDlgItem(CEditToolPanel::kCancelId) : nullptr;
            TrackContextMenu(ChooseEditorMenu({IsUsableButton(apply), cancel && cancel->IsWindowVisible()}), screen);
        } else {
            TrackContextMenu(ChooseItemMenu(m_host.GetSelectionKind(), g_thumbnailPanel.GetListKind(),
                                 viewMode == kSinglePictureView),
                screen);
        }
        return;
    }
    CRect grid;
    m_host.GetThumbnailRect(&grid);
    // Empty space has a menu in the thumbnail view alone, and there just inside the grid; a click
    // beside the grid or in another view falls through without one.
    if (viewMode == kThumbnailView && grid.PtInRect(client))
        TrackContextMenu(ChooseEmptyAreaMenu(ReadEmptyAreaState()), screen);
}

EmptyAreaState CContextMenus::ReadEmptyAreaState()
{
    EmptyAreaState state;
    state.leftPage = m_host.LeftPage();
    state.searchResults = g_thumbnailPanel.GetListKind() == kSearchResultList;
    const CFolderTreePane& folderPane = m_host.FolderPane();
    if (folderPane.GetSafeHwnd()) {
        state.folderPath = folderPane.GetSelectedFolderPath();
        // The computer entry is a label and not a path, so the drive is not asked about it.
        state.folderOnOpticalDisc = state.folderPath != kComputerPathText && IsOnOpticalDisc(state.folderPath);
    }
    // The handle is tested first because a tree whose pane was not created cannot be asked for its
    // selection.
    const auto hasSelection = [](const CTreeCtrl& tree) { return tree.GetSafeHwnd() && tree.GetSelectedItem(); };
    state.albumSelected = hasSelection(m_host.AlbumPane().GetTree());
    state.personSelected = hasSelection(m_host.PersonPane().GetTree());
    return state;
}

// Collects just the fields that ChooseTreeMenu reads for the clicked tree and leaves the others at
// their defaults.
LRESULT CContextMenus::OnTreeContextMenu(WPARAM controlId, LPARAM)
{
    if (m_host.IsSearchPaneShown())
        return 0;
    CPoint cursor;
    GetCursorPos(&cursor);
    TreeClickState state;
    state.treeId = static_cast<int>(controlId);
    switch (state.treeId) {
    case kAlbumTreeId:
    case kPersonTreeId: {
        CTreeCtrl& tree = state.treeId == kAlbumTreeId ? static_cast<CTreeCtrl&>(m_host.AlbumPane().GetTree())
                                                       : m_host.PersonPane().GetTree();
        if (!tree.GetSafeHwnd())
            return 0;
        CPoint inTree = cursor;
        tree.ScreenToClient(&inTree);
        const HTREEITEM item = tree.HitTest(inTree);
        // The clicked item becomes the selection before the menu opens, so that menu and selection
        // agree. A click below the items gives null, which clears the selection and leaves itemHit
        // false.
        tree.SelectItem(item);
        state.itemHit = item != nullptr;
        break;
    }
    case kFavouritesTreeId: {
        CPaneTreeCtrl& favourites = m_host.FolderPane().GetFavouritesTree();
        const HTREEITEM item = favourites.GetSafeHwnd() ? favourites.GetSelectedItem() : nullptr;
        // Here the existing selection counts and no hit test is made. Without this exit, an empty
        // tree would compare null with a null root and pass for a selected root.
        if (!item)
            return 0;
        state.favouritesRootSelected = item == favourites.GetRootItem();
        break;
    }
    case kShellFolderTreeId:
        state.folderPath = m_host.FolderPane().GetSelectedFolderPath();
        state.folderOnOpticalDisc = state.folderPath != kComputerPathText && IsOnOpticalDisc(state.folderPath);
        break;
    default:
        return 0;
    }
    TrackContextMenu(ChooseTreeMenu(state), cursor);
    return 0;
}

void CContextMenus::TrackContextMenu(const ContextMenuChoice& choice, CPoint screen)
{
    if (!choice.Shows())
        return;
    // Built in a local first: if the template has no such pop-up, the method leaves without having
    // touched the members or the window's mnemonics.
    auto menu = std::make_unique<CMenuEx>();
    menu->LoadOwnerDrawMenu(choice.menu);
    CMenu* popup = menu->GetSubMenu(choice.popup);
    if (!popup)
        return;
    // Commands go before positions, because the positions in the choice are counted in the already
    // shortened menu. Swapping the two loops would delete other entries.
    for (const UINT command : choice.removedCommands)
        popup->DeleteMenu(command, MF_BYCOMMAND);
    for (const UINT position : choice.removedPositions)
        popup->DeleteMenu(position, MF_BYPOSITION);

    // Kept in a member as well as applied below, because update handlers may enable items again
    // while the menu is open and GreyOwnCommands then needs the list.
    m_contextMenuGreyed = choice.greyedCommands;
    const UINT filesFormat = RegisterClipboardFormat(u"Preferred DropEffect");
    for (const UINT command :
        CommonlyGreyedCommands(m_host.IsSignedInToWebSpace(), IsClipboardFormatAvailable(filesFormat)))
        m_contextMenuGreyed.push_back(command);
    for (const UINT command : m_contextMenuGreyed)
        popup->EnableMenuItem(command, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);

    // The typed letters choose among the items this pop-up still shows.
    CMenuEx::MnemonicList mnemonics;
    menu->GetMnemonics(mnemonics);
    // The letters were gathered from the whole template. GetMenuState answers 0xFFFFFFFF for a
    // command the pop-up lacks, so letters of removed items and of other pop-ups are dropped.
    mnemonics.remove_if([popup](const CMenuEx::Mnemonic& mnemonic) {
        return popup->GetMenuState(mnemonic.second, MF_BYCOMMAND) == 0xFFFFFFFF;
    });
    m_popupMnemonics = std::move(mnemonics);

    // Moved before tracking so that TrackedMenu finds it during the loop. The move passes on
    // ownership and not the object, so popup stays valid; it dies with the reset below.
    m_contextMenu = std::move(menu);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, &m_host.FrameWindow());
    m_contextMenu.reset();
    m_contextMenuGreyed.clear();
}

// Does nothing outside tracking or without a pop-up. It must run after the update handlers to have
// the last word.
void CContextMenus::GreyOwnCommands(CMenu* popup) const
{
    if (!popup || !m_contextMenu)
        return;
    for (const UINT command : m_contextMenuGreyed)
        popup->EnableMenuItem(command, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
}
