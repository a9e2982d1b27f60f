#pragma once
// Menus: a CMenu owns one menu (HMENU) of items: commands with their text, separators and pop-ups (menus of
// their own), each enabled or greyed, checked or not, drawn by the window layer or by their owner (MF_OWNERDRAW:
// WM_MEASUREITEM and WM_DRAWITEM, which the owner window hands to the CMenu object attached to the item's menu,
// so that a derived menu class draws its own items). TrackPopupMenu shows a pop-up menu and waits for the
// user's choice; the owner gets WM_INITMENUPOPUP before each pop-up shows, and WM_MENUCHAR for a typed character
// that is no item's mnemonic.
//
// Menu data may be built and changed on any thread; a menu is shown on the user-interface thread (a worker's
// TrackPopupMenu is carried there as a modal call).

#include "CString.h"
#include "Object.h"
#include "WinUser.h"

class CWnd;

// Item flags (AppendMenu, InsertMenu, ModifyMenu) and states (GetMenuState, EnableMenuItem, CheckMenuItem).
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;

// Whether a state of GetMenuState is a separator's. A pop-up item's state carries its item count in the high
// byte, where a count of 8 to 15 sets the separator's bit: only a state without MF_POPUP can be one.
constexpr bool IsSeparatorState(UINT state)
{
    return (state & MF_POPUP) == 0 && (state & MF_SEPARATOR) != 0;
}

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu : public CObject {
    DECLARE_DYNAMIC(CMenu)

public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    // Destroys the menu it owns (with its pop-ups).
    ~CMenu() override;

    // The object attached to a menu, or one that the menu keeps for it; null for a stale handle.
    static CMenu* FromHandle(HMENU menu);
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // A menu resource of the module of AfxGetResourceHandle.
    BOOL LoadMenu(UINT resourceId);
    // Destroys the menu and every pop-up in it.
    BOOL DestroyMenu();
    // Takes an existing menu over: its owner-drawn items are drawn by this object from now on.
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
    // For MF_OWNERDRAW items the last argument is the item's data (DRAWITEMSTRUCT::itemData).
    BOOL AppendMenu(UINT flags, UINT_PTR id, const void* itemData);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id, const void* itemData);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id, const void* itemData);
    // Deletes the item (and destroys its pop-up); RemoveMenu keeps the pop-up.
    BOOL DeleteMenu(UINT position, UINT flags);
    BOOL RemoveMenu(UINT position, UINT flags);
    // Each returns the item's state before, or 0xFFFFFFFF when there is no such item.
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT CheckMenuItem(UINT item, UINT check);

    int GetMenuItemCount() const;
    // The command of the item at the position; 0xFFFFFFFF for a pop-up, 0 for a separator.
    UINT GetMenuItemID(int position) const;
    // The item's flags (for a pop-up also its item count in the high byte); 0xFFFFFFFF when there is none.
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;

    // Shows the pop-up menu at the screen point and returns when the user chose an item or left the menu:
    // with TPM_RETURNCMD the chosen command (0 for none), otherwise TRUE, the command posted to the owner as
    // WM_COMMAND. FALSE when it cannot show (another menu is open, no such menu).
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT excluded = nullptr);

    // Owner-drawn items of this menu.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem);

    HMENU m_hMenu = nullptr;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
HMENU LoadMenu(HINSTANCE module, LPCTSTR name);
BOOL DestroyMenu(HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
BOOL IsMenu(HMENU menu);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT excluded);
// The menu bar of a top-level window.
HMENU GetMenu(HWND window);
BOOL SetMenu(HWND window, HMENU menu);
BOOL DrawMenuBar(HWND window);
