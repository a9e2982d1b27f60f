/*
 * Implements the registry calls on a tree kept in one text file. A key handle stands only for a
 * path of names: an operation resolves the path, loads the file afresh and looks the node up in
 * that tree. Reads go through ReadRegistry, changes through ChangeRegistry, which holds a write
 * lock from the load to the rewrite of the file. A handle can thus outlive its key, and calls on
 * the key itself then answer ERROR_KEY_DELETED. CRegKey wraps the calls around one handle that it
 * holds.
 */
#include "Registry.h"

#include "FileSystem.h"
#include "HandleTable.h"
#include "RegistryTree.h"
#include "Unicode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

using mlt::com::RegistryNode;
using mlt::com::RegistryTree;
using mlt::com::RegistryValue;

namespace {

using KeyPath = std::vector<CString>;

// Far above what the libraries' registrations take: a larger file is not a registry of ours.
constexpr std::size_t kMaxRegistryFileBytes = 16 * 1024 * 1024;

// What an open handle refers to: the key's names from the root down, not a node, because a tree
// lives only as long as one operation.
struct OpenKey {
    KeyPath path;
};

mlt::core::CHandleTable<HKEY, OpenKey>& OpenKeys()
{
    static mlt::core::CHandleTable<HKEY, OpenKey> table;
    return table;
}

// The path a handle stands for; nothing for an unknown handle.
std::optional<KeyPath> PathOf(HKEY key)
{
    // The roots are fixed handle values that never enter OpenKeys, so they are matched before the
    // table is asked.
    if (key == HKEY_CLASSES_ROOT)
        return KeyPath{mlt::com::kClassesRootName};
    if (key == HKEY_CURRENT_USER)
        return KeyPath{mlt::com::kCurrentUserName};
    std::optional<KeyPath> path;
    // The path is copied out of the table, so the caller's copy stays good when the handle is
    // closed afterwards.
    OpenKeys().With(key, [&](const OpenKey& open) { path = open.path; });
    return path;
}

// The handle's path followed by the parts of a backslash-separated subkey; nothing for an unknown handle or a
// subkey with an empty part.
std::optional<KeyPath> PathOf(HKEY key, const char16_t* subKey)
{
    std::optional<KeyPath> path = PathOf(key);
    // A null or empty subkey means the key itself.
    if (!path || !subKey || !*subKey)
        return path;
    const CString names(subKey);
    int start = 0;
    // The test is <= so that a trailing backslash is caught: for "A\" the second round starts at
    // 2, the length, finds an empty part and refuses. For "A\B" start ends at 4, past the length
    // of 3, and the loop stops with the parts A and B.
    while (start <= names.GetLength()) {
        int end = names.Find(u'\\', start);
        if (end < 0)
            end = names.GetLength();
        if (end == start)
            return std::nullopt;
        path->push_back(names.Mid(start, end - start));
        start = end + 1;
    }
    return path;
}

// A key's default value is stored under the empty name, so a null name and an empty one mean the
// same value.
CString ValueName(const char16_t* name)
{
    return name ? CString(name) : CString();
}

// Holds the lock that changes of the registry file take in turns, across processes (a lock file beside it) and
// across the threads of this process. Readers need none: a change replaces the whole file at once.
class CRegistryWriteLock {
public:
    // The initialiser takes the mutex before the file lock, so at most one thread of the process
    // waits in flock. The lock sits on a separate file because the registry file is replaced by
    // each write, and a lock on the replaced file would not hold off those who open the new one.
    explicit CRegistryWriteLock(const CString& registryPath) : m_processLock(ProcessMutex())
    {
        const std::string lockPath = WideToUtf8(registryPath) + ".lock";
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd >= 0) {
            // flock waits until the lock is free; a signal can end the wait early with EINTR, and
            // then it is asked again.
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {}
        }
    }
    CRegistryWriteLock(const CRegistryWriteLock&) = delete;
    CRegistryWriteLock& operator=(const CRegistryWriteLock&) = delete;
    // Closing the descriptor gives up the file lock. The mutex follows, as members are destroyed
    // after this body has run.
    ~CRegistryWriteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // False when the lock file could not be opened; the caller must then leave the registry alone.
    bool Held() const { return m_fd >= 0; }

private:
    static std::mutex& ProcessMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::lock_guard<std::mutex> m_processLock;
    int m_fd = -1;
};

// A missing file counts as an empty registry, the state before the first registration. A file that
// exists but cannot be read gives nothing instead, which stops ChangeRegistry from writing a
// nearly empty tree over it.
std::optional<RegistryTree> LoadTree(const CString& registryPath)
{
    std::string text;
    if (!PathExists(registryPath))
        return RegistryTree();
    if (!ReadSmallFile(registryPath, kMaxRegistryFileBytes, text))
        return std::nullopt;
    return mlt::com::RegistryFromText(text);
}

// Runs a look-up on the registry as it is now.
LONG ReadRegistry(const std::function<LONG(const RegistryTree&)>& read)
{
    const std::optional<RegistryTree> tree = LoadTree(GetRegistryFilePath());
    return tree ? read(*tree) : ERROR_BADDB;
}

// Runs a change and writes the registry back when it succeeded.
LONG ChangeRegistry(const std::function<LONG(RegistryTree&)>& change)
{
    const CString path = GetRegistryFilePath();
    // The folder must exist first, since the lock file is created in it.
    if (!CreateFolderTree(PathFolder(path)))
        return ERROR_ACCESS_DENIED;
    // Taken before the load and held until the write is done. If two changes loaded the same old
    // file, the later write would drop what the earlier one had added.
    CRegistryWriteLock lock(path);
    if (!lock.Held())
        return ERROR_ACCESS_DENIED;
    std::optional<RegistryTree> tree = LoadTree(path);
    if (!tree)
        return ERROR_BADDB;
    const LONG result = change(*tree);
    // Only the tree in memory was touched so far, so a failed change leaves the file as it was.
    if (result != ERROR_SUCCESS)
        return result;
    return WriteWholeFileAtomically(path, mlt::com::RegistryToText(*tree)) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Runs an operation on the key a handle stands for.
LONG ReadKey(HKEY key, const std::function<LONG(const RegistryNode&)>& read)
{
    const std::optional<KeyPath> path = PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    // A known handle does not prove that the key still exists: this process or another may have
    // deleted it since, and only the look-up in the fresh tree tells.
    return ReadRegistry([&](const RegistryTree& tree) {
        const RegistryNode* node = tree.Find(*path);
        return node ? read(*node) : ERROR_KEY_DELETED;
    });
}

// The counterpart of ReadKey for changes: the node belongs to the tree that ChangeRegistry writes
// back, and change runs under the write lock.
LONG ChangeKey(HKEY key, const std::function<LONG(RegistryNode&)>& change)
{
    const std::optional<KeyPath> path = PathOf(key);
    if (!path)
        return ERROR_INVALID_HANDLE;
    return ChangeRegistry([&](RegistryTree& tree) {
        RegistryNode* node = tree.Find(*path);
        return node ? change(*node) : ERROR_KEY_DELETED;
    });
}

// On entry *size is the buffer's length in bytes, on return the length needed, also when the
// buffer was too small. Without data the call only asks for type and size; data without a size is
// refused.
LONG CopyValue(const RegistryValue& value, DWORD* type, BYTE* data, DWORD* size)
{
    if (type)
        *type = value.type;
    // Declared outside the branch below because bytes may point into it until the copy at the end.
    std::u16string text;
    const void* bytes = &value.number;
    DWORD needed = sizeof value.number;
    if (value.type == REG_SZ) {
        // The terminator is part of the value's size: "abc" needs 4 units, 8 bytes.
        text = value.text + u'\0';
        bytes = text.data();
        needed = static_cast<DWORD>(text.size() * sizeof(char16_t));
    }
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // Must be read before *size is overwritten with the needed length.
    const DWORD available = *size;
    *size = needed;
    if (!data)
        return ERROR_SUCCESS;
    if (available < needed)
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes, needed);
    return ERROR_SUCCESS;
}

// Copies a name with its terminator into a buffer of *size units; *size becomes its length.
LONG CopyName(const CString& source, char16_t* name, DWORD* size)
{
    if (!name || !size)
        return ERROR_INVALID_PARAMETER;
    // The terminator needs a unit too: a name of 3 units takes a *size of at least 4, and *size
    // comes back as 3. When the buffer is too small, *size stays as it was, unlike in CopyValue.
    if (*size <= static_cast<DWORD>(source.GetLength()))
        return ERROR_MORE_DATA;
    std::copy_n(source.GetString(), source.GetLength() + 1, name);
    *size = static_cast<DWORD>(source.GetLength());
    return ERROR_SUCCESS;
}

} // namespace

// The variable named by kRegistryFileVariable comes first, then XDG_CONFIG_HOME, then .config in
// the home folder. An empty variable counts as unset, and a relative XDG_CONFIG_HOME is passed
// over. The path is worked out again for each operation, so a changed environment takes effect at
// the next one.
CString GetRegistryFilePath()
{
    if (const char* chosen = std::getenv(kRegistryFileVariable); chosen && *chosen)
        return Utf8ToCString(chosen);
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return PathJoin(Utf8ToCString(config), u"mirelto/registry");
    return PathJoin(GetHomeFolder(), u".config/mirelto/registry");
}

// Runs as a change even when the key already exists, so it takes the write lock and rewrites the
// file; RegOpenKeyExW only reads.
LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, REGSAM /*access*/, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    const std::optional<KeyPath> path = PathOf(key, subKey);
    // PathOf gives nothing for two reasons; asking again without the subkey tells an unknown
    // handle from a malformed subkey.
    if (!path)
        return PathOf(key) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
    bool created = false;
    const LONG error = ChangeRegistry([&](RegistryTree& tree) {
        return tree.FindOrCreate(*path, &created) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    });
    // The handle is made only after the file has been written, so a failure hands none out and
    // leaves result and disposition untouched.
    if (error != ERROR_SUCCESS)
        return error;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = OpenKeys().Add(OpenKey{*path});
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, REGSAM /*access*/, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    const std::optional<KeyPath> path = PathOf(key, subKey);
    if (!path)
        return PathOf(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    const LONG error = ReadRegistry(
        [&](const RegistryTree& tree) { return tree.Find(*path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; });
    if (error != ERROR_SUCCESS)
        return error;
    *result = OpenKeys().Add(OpenKey{*path});
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // The roots are not in the table; closing one succeeds and does nothing.
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    return OpenKeys().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Accepts REG_SZ and REG_DWORD and refuses other types. The data is checked and converted before
// ChangeKey, so a bad argument neither takes the lock nor loads the file.
LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD type, const BYTE* data, DWORD size)
{
    RegistryValue value;
    value.name = ValueName(valueName);
    value.type = type;
    if (type == REG_SZ) {
        if (!data && size)
            return ERROR_INVALID_PARAMETER;
        // size counts bytes, and the division drops an odd last one: 7 bytes give 3 units.
        std::u16string text(size / sizeof(char16_t), u'\0');
        if (size)
            std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
        // The text ends at its first zero. Without one, find returns npos and substr keeps
        // everything, so the terminator is optional in the data and is not stored.
        value.text = text.substr(0, text.find(u'\0'));
    } else if (type == REG_DWORD) {
        if (!data || size != sizeof(DWORD))
            return ERROR_INVALID_PARAMETER;
        std::memcpy(&value.number, data, sizeof value.number);
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    return ChangeKey(key, [&](RegistryNode& node) {
        // Moving out of the captured value works because the change is run at most once per call.
        node.SetValue(std::move(value));
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExW(HKEY key, const char16_t* valueName, DWORD* type, BYTE* data, DWORD* size)
{
    return ReadKey(key, [&](const RegistryNode& node) {
        const RegistryValue* value = node.FindValue(ValueName(valueName));
        return value ? CopyValue(*value, type, data, size) : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteValueW(HKEY key, const char16_t* valueName)
{
    return ChangeKey(key, [&](RegistryNode& node) {
        return node.RemoveValue(ValueName(valueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

namespace {

// Serves RegDeleteKeyW and RegDeleteTreeW. Without withSubkeys, a key that has children is refused
// with ERROR_ACCESS_DENIED, the answer that UnregisterKey in Registrar.cpp accepts as a reason to
// leave the key in place.
LONG DeleteKey(HKEY key, const char16_t* subKey, bool withSubkeys)
{
    const std::optional<KeyPath> path = PathOf(key, subKey);
    if (!path)
        return PathOf(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    // A root cannot be deleted.
    if (path->size() < 2)
        return ERROR_ACCESS_DENIED;
    return ChangeRegistry([&](RegistryTree& tree) {
        const RegistryNode* node = tree.Find(*path);
        if (!node)
            return ERROR_FILE_NOT_FOUND;
        if (!withSubkeys && !node->Children().empty())
            return ERROR_ACCESS_DENIED;
        // A node is removed through its parent. The parent's look-up needs no test: the node was
        // just found beneath it, and a path of two or more names leaves at least the root.
        KeyPath parentPath = *path;
        parentPath.pop_back();
        tree.Find(parentPath)->RemoveChild(path->back());
        return ERROR_SUCCESS;
    });
}

} // namespace

LONG RegDeleteKeyW(HKEY key, const char16_t* subKey)
{
    // PathOf would take an empty subkey as the key itself, so it is refused here.
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    return DeleteKey(key, subKey, false);
}

LONG RegDeleteTreeW(HKEY key, const char16_t* subKey)
{
    if (subKey && *subKey)
        return DeleteKey(key, subKey, true);
    // Without a subkey the key itself stays and loses its subkeys and values. This works on a root
    // too, which DeleteKey would refuse.
    return ChangeKey(key, [](RegistryNode& node) {
        node.RemoveAllChildren();
        node.RemoveAllValues();
        return ERROR_SUCCESS;
    });
}

// The index counts in the list as it stands at this call, since each call loads the registry anew.
// A caller that deletes keys while counting up may therefore pass some over.
LONG RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* nameSize)
{
    return ReadKey(key, [&](const RegistryNode& node) {
        if (index >= node.Children().size())
            return ERROR_NO_MORE_ITEMS;
        return CopyName(node.Children()[index]->Name(), name, nameSize);
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, char16_t* name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* dataSize)
{
    return ReadKey(key, [&](const RegistryNode& node) {
        if (index >= node.Values().size())
            return ERROR_NO_MORE_ITEMS;
        const RegistryValue& value = node.Values()[index];
        // The name is copied first; when it does not fit, type, data and dataSize are left
        // untouched.
        const LONG error = CopyName(value.name, name, nameSize);
        return error != ERROR_SUCCESS ? error : CopyValue(value, type, data, dataSize);
    });
}

LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* values)
{
    return ReadKey(key, [&](const RegistryNode& node) {
        if (subKeys)
            *subKeys = static_cast<DWORD>(node.Children().size());
        if (values)
            *values = static_cast<DWORD>(node.Values().size());
        return ERROR_SUCCESS;
    });
}

// The new handle is obtained before the old one is closed, so a failure leaves the object on its
// former key, and parent may be the very handle it holds.
LONG CRegKey::Create(HKEY parent, const CString& subKey, REGSAM access)
{
    HKEY created = nullptr;
    const LONG error = RegCreateKeyExW(parent, subKey.GetString(), access, &created);
    if (error == ERROR_SUCCESS) {
        Close();
        m_hKey = created;
    }
    return error;
}

// As in Create, the held handle is given up only after the new key has been opened.
LONG CRegKey::Open(HKEY parent, const CString& subKey, REGSAM access)
{
    HKEY opened = nullptr;
    const LONG error = RegOpenKeyExW(parent, subKey.GetString(), access, &opened);
    if (error == ERROR_SUCCESS) {
        Close();
        m_hKey = opened;
    }
    return error;
}

LONG CRegKey::Close()
{
    if (!m_hKey)
        return ERROR_SUCCESS;
    // The member is cleared as its handle is passed on, so a repeated Close finds null and
    // succeeds without closing anything twice.
    return RegCloseKey(std::exchange(m_hKey, nullptr));
}

LONG CRegKey::SetStringValue(const char16_t* valueName, const CString& value)
{
    // The size is in bytes and includes the terminator: "abc" is passed as (3 + 1) * 2 = 8.
    return RegSetValueExW(m_hKey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
        static_cast<DWORD>((value.GetLength() + 1) * sizeof(char16_t)));
}

LONG CRegKey::SetDWORDValue(const char16_t* valueName, DWORD value)
{
    return RegSetValueExW(m_hKey, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG CRegKey::QueryStringValue(const char16_t* valueName, CString& value) const
{
    // Asked twice: once for the size, once for the text, which may have changed in between.
    for (;;) {
        DWORD type = 0;
        DWORD size = 0;
        LONG error = RegQueryValueExW(m_hKey, valueName, &type, nullptr, &size);
        if (error != ERROR_SUCCESS)
            return error;
        if (type != REG_SZ)
            return ERROR_INVALID_PARAMETER;
        std::u16string text(size / sizeof(char16_t), u'\0');
        error = RegQueryValueExW(m_hKey, valueName, &type, reinterpret_cast<BYTE*>(text.data()), &size);
        // The text grew after its size was asked; start again with the new size.
        if (error == ERROR_MORE_DATA)
            continue;
        // Cutting at the first zero drops the terminator, and also the unfilled rest when the text
        // became shorter between the two calls.
        if (error == ERROR_SUCCESS)
            value = CString(std::u16string_view(text).substr(0, text.find(u'\0')));
        return error;
    }
}

LONG CRegKey::QueryDWORDValue(const char16_t* valueName, DWORD& value) const
{
    DWORD type = 0;
    // With neither data nor size, the call reports the type alone, so a value of another type is
    // refused before anything is copied into the number.
    if (const LONG error = RegQueryValueExW(m_hKey, valueName, &type, nullptr, nullptr); error != ERROR_SUCCESS)
        return error;
    if (type != REG_DWORD)
        return ERROR_INVALID_PARAMETER;
    DWORD size = sizeof value;
    return RegQueryValueExW(m_hKey, valueName, &type, reinterpret_cast<BYTE*>(&value), &size);
}

LONG CRegKey::DeleteValue(const char16_t* valueName)
{
    return RegDeleteValueW(m_hKey, valueName);
}

// Answers ERROR_ACCESS_DENIED while the subkey has subkeys of its own; RecurseDeleteKey takes
// those along.
LONG CRegKey::DeleteSubKey(const CString& subKey)
{
    return RegDeleteKeyW(m_hKey, subKey.GetString());
}

// An empty subKey reaches the other branch of RegDeleteTreeW: the held key stays and is emptied.
LONG CRegKey::RecurseDeleteKey(const CString& subKey)
{
    return RegDeleteTreeW(m_hKey, subKey.GetString());
}
