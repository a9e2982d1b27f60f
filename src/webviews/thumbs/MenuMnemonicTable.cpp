/*
 * Turns the "&" letters of a pop-up into command lookups; Build has to run again whenever the
 * menu's items change, since CommandFor and Answer read only the pairs it stored.
 */
#include "MenuMnemonicTable.h"

#include "Menu.h"
#include "Wnd.h"

#include <algorithm>

namespace {

// The items' letters are capitals; a typed small letter lies 32 above its capital.
constexpr UINT kMnemonicCaseDistance = 32;

} // namespace

void CMenuMnemonicTable::Build(const CMenu& popup)
{
    m_entries.clear();
    const int count = popup.GetMenuItemCount();
    for (int position = 0; position < count; ++position) {
        const UINT command = popup.GetMenuItemID(position);
        // Separators (0) and pop-up items (-1) run no command.
        if (command == 0 || command == static_cast<UINT>(-1))
            continue;
        CString text;
        popup.GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
        const int ampersand = text.Find(u'&');
        if (ampersand >= 0 && ampersand + 1 < text.GetLength())
            m_entries.emplace_back(static_cast<UINT>(text[ampersand + 1]), command);
    }
}

std::optional<UINT> CMenuMnemonicTable::CommandFor(UINT character) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [character](const auto& entry) {
        // An item with D (68) is found by a typed D and by d, as 68 + 32 = 100. The search stops
        // at the first match, so the earlier item wins when two share a letter.
        return entry.first == character || entry.first + kMnemonicCaseDistance == character;
    });
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

LRESULT CMenuMnemonicTable::Answer(CWnd& window, UINT character) const
{
    const std::optional<UINT> command = CommandFor(character);
    if (!command)
        return MAKELONG(0, MNC_IGNORE);
    // Posted rather than sent, so the command is handled from the message queue, after this answer
    // has been returned to the menu.
    window.PostMessage(WM_COMMAND, *command, 0);
    return MAKELONG(0, MNC_CLOSE);
}
