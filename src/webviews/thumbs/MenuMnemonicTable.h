#pragma once
// The keyboard letters of an owner-drawn pop-up menu, which the system does not give such items: the letter
// after each item's "&" with the item's command. The window that tracks the menu answers WM_MENUCHAR with it.

#include "WinTypes.h"

#include <optional>
#include <utility>
#include <vector>

class CMenu;
class CWnd;

class CMenuMnemonicTable {
public:
    // Replaces the table by the items of the pop-up that have a command.
    void Build(const CMenu& popup);
    // The command of the typed character; a lower-case letter also finds its upper-case mnemonic.
    std::optional<UINT> CommandFor(UINT character) const;
    // WM_MENUCHAR: posts the command to the window and closes the menu; 0 (ignored) when no item has the letter.
    LRESULT Answer(CWnd& window, UINT character) const;

private:
    std::vector<std::pair<UINT, UINT>> m_entries; // character, command
};
