/*
 * Keeps the accelerator tables of the whole process in one registry behind a mutex and matches key
 * messages against them. Tables loaded from a module and tables created from an array are both
 * stored by Register, so every later call treats them alike except DestroyAcceleratorTable, which
 * leaves loaded ones in place. Reading goes through EntriesOf, which hands out a copy, and a match
 * is sent to the window as a command.
 */
#include "Accelerator.h"

#include "ResourceModule.h"
#include "WindowMessages.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

struct AcceleratorTables {
    std::mutex mutex;
    std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
    std::map<std::pair<HINSTANCE, UINT>, HACCEL> loaded; // resources keep their handle
    // Handles are numbers counted up from here in steps of 4, the first being 0x60000004. None is
    // given out twice, so a destroyed table's handle finds nothing.
    std::uintptr_t lastHandle = 0x60000000;
};

// Never destroyed: frames of global objects may look up their tables during static destruction.
AcceleratorTables& Tables()
{
    static AcceleratorTables& tables = *new AcceleratorTables;
    return tables;
}

// The caller must hold the mutex: both callers lock it first, and it cannot be locked twice by one
// thread.
HACCEL Register(AcceleratorTables& tables, std::vector<ACCEL> entries)
{
    tables.lastHandle += 4;
    const auto handle = reinterpret_cast<HACCEL>(tables.lastHandle);
    tables.tables.emplace(handle, std::move(entries));
    return handle;
}

// Copies the entries so that the lock is gone before TranslateAccelerator sends its command, whose
// handler may itself load or destroy tables.
std::optional<std::vector<ACCEL>> EntriesOf(HACCEL table)
{
    AcceleratorTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    const auto found = tables.tables.find(table);
    return found != tables.tables.end() ? std::optional(found->second) : std::nullopt;
}

bool IsHeld(UINT key)
{
    return GetKeyState(static_cast<int>(key)) < 0;
}

// The entry a key message gives: a virtual key with exactly its modifiers, or a typed character.
bool Matches(const ACCEL& entry, const MSG& msg)
{
    const bool alt = (entry.fVirt & FALT) != 0;
    if (entry.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
            return false;
        // Modifiers must agree both ways: an entry with FVIRTKEY and FCONTROL (0x09) matches
        // Ctrl+S but not Ctrl+Shift+S, as Shift is held without FSHIFT.
        return msg.wParam == entry.key && IsHeld(VK_SHIFT) == ((entry.fVirt & FSHIFT) != 0)
            && IsHeld(VK_CONTROL) == ((entry.fVirt & FCONTROL) != 0) && IsHeld(VK_MENU) == alt;
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
        return false;
    // FSHIFT and FCONTROL play no part for a character; Alt shows in the message being WM_SYSCHAR.
    return msg.wParam == entry.key && (msg.message == WM_SYSCHAR) == alt;
}

} // namespace

HACCEL LoadAccelerators(HINSTANCE module, LPCTSTR name)
{
    if (!module || !IS_INTRESOURCE(name))
        return nullptr;
    const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    const AcceleratorTableTemplate* resource = module->FindAccelerators(id);
    if (!resource)
        return nullptr;
    AcceleratorTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    // A first load inserts a null handle here, which the next line takes as the sign to build the
    // table.
    HACCEL& handle = tables.loaded[{module, id}];
    if (!handle) {
        std::vector<ACCEL> entries;
        for (const AcceleratorTemplate& entry : resource->entries)
            entries.push_back(ACCEL{entry.flags, entry.key, entry.command});
        handle = Register(tables, std::move(entries));
    }
    return handle;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    AcceleratorTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    return Register(tables, std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    AcceleratorTables& tables = Tables();
    std::lock_guard lock(tables.mutex);
    for (const auto& loaded : tables.loaded) {
        if (loaded.second == table)
            return TRUE; // a resource's table lasts as long as its module
    }
    return tables.tables.erase(table) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count)
{
    const std::optional<std::vector<ACCEL>> found = EntriesOf(table);
    if (!found)
        return 0;
    if (!entries)
        return static_cast<int>(found->size());
    // A negative count copies nothing: with 5 entries and a count of -1 this gives -1, raised to 0
    // below.
    const int copied = std::min(count, static_cast<int>(found->size()));
    std::copy_n(found->begin(), std::max(copied, 0), entries);
    return std::max(copied, 0);
}

int TranslateAccelerator(HWND window, HACCEL table, MSG* msg)
{
    if (!msg || !window)
        return 0;
    const std::optional<std::vector<ACCEL>> entries = EntriesOf(table);
    if (!entries)
        return 0;
    for (const ACCEL& entry : *entries) {
        if (Matches(entry, *msg)) {
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}
