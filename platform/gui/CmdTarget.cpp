/*
 * Looks messages and commands up in the chained message maps of a target's class and runs the
 * handler found. The search goes from the most derived class's map towards the root, and the first
 * entry that fits wins, so a derived class's entry hides its base's. OnCmdMsg takes commands and
 * command-state queries, OnTargetMessage the other messages; both rely on FindMessageEntry.
 */
#include "CmdTarget.h"

#include "WinUser.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The search reads lpEntries without a null check, so even a map with no handlers needs the
    // terminating entry.
    static const AFX_MSGMAP_ENTRY noEntries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, noEntries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {

// Commands and notifications are told apart by their code, and those from children also by the child's id;
// a control's reflected ones carry only the code.
bool MatchesCode(UINT message)
{
    return message == WM_COMMAND || message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_COMMAND
        || message == WM_REFLECT_BASE + WM_NOTIFY;
}

bool MatchesId(UINT message)
{
    return message == WM_COMMAND || message == WM_NOTIFY;
}

} // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            if (entry->nMessage != message)
                continue;
            if (MatchesCode(message) && entry->nCode != code)
                continue;
            // Both ends of the range count: with nID 100 and nLastID 105, id 105 matches and 106
            // does not.
            if (MatchesId(message) && (id < entry->nID || id > entry->nLastID))
                continue;
            return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // CN_UPDATE_COMMAND_UI (-1) is looked up as 0xFFFFFFFF; the handler's wParam later carries
    // just its low word, 0xFFFF.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (!entry)
        return FALSE;
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    // An update handler gets its CCmdUI in lParam.
    entry->pfn(*this,
        MessageParams{WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nCode)),
            reinterpret_cast<LPARAM>(pExtra)});
    return TRUE;
}

BOOL CCmdTarget::OnTargetMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // These two need a code and an id to pick an entry, and the lookup below passes 0 for both.
    if (message == WM_COMMAND || message == WM_NOTIFY)
        return FALSE;
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
    if (!entry)
        return FALSE;
    *result = entry->pfn(*this, MessageParams{message, wParam, lParam});
    return TRUE;
}
