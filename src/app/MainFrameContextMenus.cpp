// The right-click menus of the browse area and of the left pane's trees: which menu (BrowseContextMenus.h), built
// as an owner-drawn copy, trimmed, greyed and tracked at the pointer. Their commands reach the frame's command
// table; an item whose command nothing carries out yet is greyed like any menu item without a handler.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "Clipboard.h"
#include "ComputerDrives.h"
#include "TreeCtrl.h"

#include <algorithm>

namespace {

bool IsUsableButton(const CWnd* button)
{
    return button && button->IsWindowVisible() && button->IsWindowEnabled();
}

} // namespace

void CMainFrame::OnRButtonUp(UINT flags, CPoint point)
{
    if (g_viewLoaded && g_thumbDragActive) {
        // The right button ends a drag as the left one does.
        m_dragCommands.Release(point);
    } else if (g_viewLoaded) {
        ShowItemOrAreaMenu(point);
        m_contextMenuPending = FALSE;
    }
    CMltClientFrame::OnRButtonUp(flags, point);
}

void CMainFrame::ShowItemOrAreaMenu(CPoint client)
{
    CPoint screen = client;
    ClientToScreen(&screen);
    if (m_canvasMenu != CPictureEditor::CanvasMenu::None) {
        ContextMenuChoice choice;
        choice.menu = kCanvasMenu;
        switch (m_canvasMenu) {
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
        m_canvasMenu = CPictureEditor::CanvasMenu::None;
        TrackContextMenu(choice, screen);
        return;
    }
    if (m_contextMenuPending) {
        if (m_viewMode == kEditorView) {
            const CWnd* apply
                = m_editToolPanel.GetSafeHwnd() ? m_editToolPanel.GetDlgItem(CEditToolPanel::kApplyId) : nullptr;
            const CWnd* cancel
                = m_editToolPanel.GetSafeHwnd() ? m_editToolPanel.GetDlgItem(CEditToolPanel::kCancelId) : nullptr;
            TrackContextMenu(ChooseEditorMenu({IsUsableButton(apply), cancel && cancel->IsWindowVisible()}), screen);
        } else {
            TrackContextMenu(
                ChooseItemMenu(GetSelectionKind(), g_thumbnailPanel.GetListKind(), m_viewMode == kSinglePictureView),
                screen);
        }
        return;
    }
    CRect grid;
    GetThumbnailRect(&grid);
    if (m_viewMode == kThumbnailView && grid.PtInRect(client))
        TrackContextMenu(ChooseEmptyAreaMenu(ReadEmptyAreaState()), screen);
}

EmptyAreaState CMainFrame::ReadEmptyAreaState() const
{
    EmptyAreaState state;
    state.leftPage = m_leftPage;
    state.searchResults = g_thumbnailPanel.GetListKind() == kSearchResultList;
    if (m_folderPane.GetSafeHwnd()) {
        state.folderPath = m_folderPane.GetSelectedFolderPath();
        state.folderOnOpticalDisc = state.folderPath != kComputerPathText && IsOnOpticalDisc(state.folderPath);
    }
    const auto hasSelection = [](const CTreeCtrl& tree) { return tree.GetSafeHwnd() && tree.GetSelectedItem(); };
    state.albumSelected = hasSelection(m_albumPane.GetTree());
    state.personSelected = hasSelection(m_personPane.GetTree());
    return state;
}

LRESULT CMainFrame::OnTreeContextMenu(WPARAM controlId, LPARAM)
{
    if (IsSearchPaneShown())
        return 0;
    CPoint cursor;
    GetCursorPos(&cursor);
    TreeClickState state;
    state.treeId = static_cast<int>(controlId);
    switch (state.treeId) {
    case kAlbumTreeId:
    case kPersonTreeId: {
        CTreeCtrl& tree
            = state.treeId == kAlbumTreeId ? static_cast<CTreeCtrl&>(m_albumPane.GetTree()) : m_personPane.GetTree();
        if (!tree.GetSafeHwnd())
            return 0;
        CPoint inTree = cursor;
        tree.ScreenToClient(&inTree);
        const HTREEITEM item = tree.HitTest(inTree);
        tree.SelectItem(item);
        state.itemHit = item != nullptr;
        break;
    }
    case kFavouritesTreeId: {
        CPaneTreeCtrl& favourites = m_folderPane.GetFavouritesTree();
        const HTREEITEM item = favourites.GetSafeHwnd() ? favourites.GetSelectedItem() : nullptr;
        if (!item)
            return 0;
        state.favouritesRootSelected = item == favourites.GetRootItem();
        break;
    }
    case kShellFolderTreeId:
        state.folderPath = m_folderPane.GetSelectedFolderPath();
        state.folderOnOpticalDisc = state.folderPath != kComputerPathText && IsOnOpticalDisc(state.folderPath);
        break;
    default:
        return 0;
    }
    TrackContextMenu(ChooseTreeMenu(state), cursor);
    return 0;
}

void CMainFrame::TrackContextMenu(const ContextMenuChoice& choice, CPoint screen)
{
    if (!choice.Shows())
        return;
    auto menu = std::make_unique<CMenuEx>();
    menu->LoadOwnerDrawMenu(choice.menu);
    CMenu* popup = menu->GetSubMenu(choice.popup);
    if (!popup)
        return;
    for (const UINT command : choice.removedCommands)
        popup->DeleteMenu(command, MF_BYCOMMAND);
    for (const UINT position : choice.removedPositions)
        popup->DeleteMenu(position, MF_BYPOSITION);

    m_contextMenuGreyed = choice.greyedCommands;
    const UINT filesFormat = RegisterClipboardFormat(u"Preferred DropEffect");
    for (const UINT command : CommonlyGreyedCommands(IsSignedInToWebSpace(), IsClipboardFormatAvailable(filesFormat)))
        m_contextMenuGreyed.push_back(command);
    for (const UINT command : m_contextMenuGreyed)
        popup->EnableMenuItem(command, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);

    // The typed letters choose among the items this pop-up still shows.
    CMenuEx::MnemonicList mnemonics;
    menu->GetMnemonics(mnemonics);
    mnemonics.remove_if([popup](const CMenuEx::Mnemonic& mnemonic) {
        return popup->GetMenuState(mnemonic.second, MF_BYCOMMAND) == 0xFFFFFFFF;
    });
    m_popupMnemonics = std::move(mnemonics);

    m_contextMenu = std::move(menu);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
    m_contextMenu.reset();
    m_contextMenuGreyed.clear();
}

void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CMltClientFrame::OnInitMenuPopup(popup, index, sysMenu);
    if (!popup || !m_contextMenu)
        return;
    // The update handlers enable what they carry out; what this menu greys stays grey.
    for (const UINT command : m_contextMenuGreyed)
        popup->EnableMenuItem(command, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
}
