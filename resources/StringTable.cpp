/*
 * Finds texts by binary search over entries sorted by id; both loading forms go through Find and
 * build a CString from its result.
 */
#include "StringTable.h"

#include <algorithm>

const std::u16string_view* CStringTable::Find(UINT id) const
{
    const auto it = std::lower_bound(
        m_entries.begin(), m_entries.end(), id, [](const StringResource& e, UINT key) { return e.id < key; });
    return it != m_entries.end() && it->id == id ? &it->text : nullptr;
}

CString CStringTable::Load(UINT id) const
{
    const std::u16string_view* text = Find(id);
    return text ? CString(*text) : CString();
}

BOOL CStringTable::LoadString(CString& text, UINT id) const
{
    const std::u16string_view* found = Find(id);
    // Assigned on failure too, so the caller's previous text does not survive.
    text = found ? CString(*found) : CString();
    return found != nullptr;
}
