/*
 * Turns mouse and keyboard input on a pane's tree into messages and commands for the main window.
 * The mouse handlers run first and decide whether the base class sees a click at all; the
 * reflected notifications then report selections, right clicks and double clicks. One class serves
 * several trees, so behaviour that differs is chosen by the control id. Messages are sent, not
 * posted, so the main window has dealt with them before the tree goes on.
 */
#include "PaneTreeCtrl.h"

#include "AppState.h"
#include "ProgramCommandIds.h"
#include "VirtualKeys.h"

namespace {

bool ControlHeld()
{
    // The high byte tells whether the key is down; the low bit, which only toggles, is masked out.
    return (GetKeyState(VK_CONTROL) & 0xFF00) != 0;
}

// The shell folder tree's Ctrl shortcuts; 0 for any other key.
UINT ShellFolderShortcut(UINT key)
{
    switch (key) {
    case 'A':
        return command_ids::kSelectAllCommand;
    case 'C':
        return command_ids::kCopyFolderCommand;
    case 'F':
        return command_ids::kSearchPicturesCommand;
    case 'V':
        return command_ids::kPasteIntoFolderCommand;
    case 'X':
        return command_ids::kCutFolderCommand;
    default:
        return 0;
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CPaneTreeCtrl, CImageTreeCtrl)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CPaneTreeCtrl::OnSelChanged)
ON_NOTIFY_REFLECT(NM_CLICK, &CPaneTreeCtrl::OnClick)
ON_NOTIFY_REFLECT(NM_RCLICK, &CPaneTreeCtrl::OnRightClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, &CPaneTreeCtrl::OnDoubleClick)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CPaneTreeCtrl::TellMainWindow(UINT message) const
{
    ::SendMessage(g_mainWindow.load(), message, GetDlgCtrlID(), 0);
}

void CPaneTreeCtrl::SendCommand(UINT command) const
{
    ::SendMessage(g_mainWindow.load(), WM_COMMAND, command, 0);
}

void CPaneTreeCtrl::OnSelChanged(NMHDR*, LRESULT* result)
{
    TellMainWindow(WM_PANE_TREE_SELECTED);
    *result = 0;
}

void CPaneTreeCtrl::OnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CPaneTreeCtrl::OnRightClick(NMHDR*, LRESULT* result)
{
    TellMainWindow(WM_PANE_TREE_RIGHT_CLICKED);
    *result = 0;
}

void CPaneTreeCtrl::OnDoubleClick(NMHDR*, LRESULT* result)
{
    if (GetDlgCtrlID() != kShellFolderTreeId)
        TellMainWindow(WM_PANE_TREE_DOUBLE_CLICKED);
    *result = 0;
}

bool CPaneTreeCtrl::TakeFocusUnlessRenaming()
{
    const CWnd* previous = SetFocus();
    // The focus has already moved by now, even when the answer is false. The test for a null
    // g_renameEditWindow keeps a window without a handle from matching it.
    return !(g_mainWindow.load() && previous && g_renameEditWindow && previous->GetSafeHwnd() == g_renameEditWindow);
}

bool CPaneTreeCtrl::IsFavouritesRoot(HTREEITEM item) const
{
    // An empty tree's root is null and would equal a null item, so callers check the item first.
    return GetDlgCtrlID() == kFavouritesTreeId && item == GetRootItem();
}

void CPaneTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (!TakeFocusUnlessRenaming())
        return;
    if (const HTREEITEM item = HitTest(point)) {
        if (IsFavouritesRoot(item))
            return;
        // Clicking the selected item changes no selection, so the main window is told here
        // instead.
        if (item == GetSelectedItem())
            TellMainWindow(WM_PANE_TREE_SELECTED);
    }
    CImageTreeCtrl::OnLButtonDown(flags, point);
}

void CPaneTreeCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    if (!TakeFocusUnlessRenaming())
        return;
    if (const HTREEITEM item = HitTest(point)) {
        if (IsFavouritesRoot(item))
            return;
        // The right-click message carries only the tree's id, so the clicked item is selected
        // first for the main window to find.
        Select(item, TVGN_CARET);
    }
    CImageTreeCtrl::OnRButtonDown(flags, point);
}

void CPaneTreeCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (const HTREEITEM item = HitTest(point); item && IsFavouritesRoot(item))
        return;
    CImageTreeCtrl::OnLButtonDblClk(flags, point);
}

void CPaneTreeCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const bool shellFolders = GetDlgCtrlID() == kShellFolderTreeId;
    if (key == VK_DELETE)
        SendCommand(shellFolders ? command_ids::kDeleteFolderCommand : command_ids::kDeleteTreeItemCommand);
    else if (shellFolders && ControlHeld())
        if (const UINT command = ShellFolderShortcut(key))
            SendCommand(command);
    // The key goes on to the base class even after a command, so the tree must survive that
    // command.
    CImageTreeCtrl::OnKeyDown(key, repeat, flags);
}
