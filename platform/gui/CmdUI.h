#pragma once
// Command states: a user-interface object that carries out a command (a menu item, a bar's button) asks the
// command's handlers through a CCmdUI whether it is enabled, checked and what it reads; the update handlers
// (ON_UPDATE_COMMAND_UI) answer through it. Frames ask for the items of a pop-up menu before it shows
// (WM_INITMENUPOPUP); bars ask for their buttons when the message loop has nothing left to do
// (WM_IDLEUPDATECMDUI).

#include "WinUser.h"

class CCmdTarget;
class CMenu;
class CWnd;

class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCTSTR text);

    // Asks the target for the command's state; TRUE when an update handler answered. With disableIfNoHandler a
    // command that nobody answers for is enabled exactly when the target has a handler for it.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0; // the item's position in m_pMenu
    CMenu* m_pMenu = nullptr; // a menu item's menu
    CMenu* m_pSubMenu = nullptr; // the pop-up a menu item opens
    CWnd* m_pOther = nullptr; // the window of a control that carries out the command
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
};

// Whether the target's update handler lets the command be carried out now (TRUE when it has none).
BOOL IsCommandEnabled(CCmdTarget& target, UINT id);
// Updates the command items of a pop-up menu from the target's handlers, as a frame does before it shows.
void UpdateMenuCommands(CCmdTarget& target, CMenu& popup, BOOL disableIfNoHandler);
