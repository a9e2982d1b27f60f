#pragma once
// The registry stand-in: keys and values that the components record about themselves, kept in one file shared by
// every process of the user. Each call reads the file, and each change rewrites it whole under a lock that other
// processes respect, so two processes registering at once never lose each other's keys; readers see the file
// before or after a change, never half of one. Names of keys and values
// match without case. String and DWORD values are kept.
//
// The file is MIRELTO_REGISTRY when that is set, else $XDG_CONFIG_HOME/mirelto/registry (~/.config/...).

#include "CString.h"
#include "HResult.h"

struct RegistryKeyTag;
using HKEY = RegistryKeyTag*;
using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The environment variable that names the registry file.
inline constexpr const char* kRegistryFileVariable = "MIRELTO_REGISTRY";
CString GetRegistryFilePath();

// The calls keep the system's order of parameters, without the reserved ones, the class name and the security
// attributes. Results are ERROR_SUCCESS or a system error number. A key whose handle is still open but that was
// deleted answers ERROR_KEY_DELETED; a registry file that cannot be read as one answers ERROR_BADDB and is never
// overwritten.
LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, REGSAM access, HKEY* result, DWORD* disposition = nullptr);
LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);
// A null or empty value name is the key's default value. REG_SZ data is UTF-16, up to its first zero.
LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD type, const BYTE* data, DWORD size);
// size holds the buffer's byte count and receives the value's (a string's with its terminator); with no buffer
// only the size is told; ERROR_MORE_DATA when the buffer is too small.
LONG RegQueryValueExW(HKEY key, const char16_t* valueName, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValueW(HKEY key, const char16_t* valueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
LONG RegDeleteKeyW(HKEY key, const char16_t* subKey);
// Deletes the key with everything under it; with no subkey name, everything under key but key itself.
LONG RegDeleteTreeW(HKEY key, const char16_t* subKey);
// nameSize holds the buffer's unit count and receives the name's length without its terminator.
LONG RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* nameSize);
LONG RegEnumValueW(HKEY key, DWORD index, char16_t* name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* values);

// An open key, closed when the object goes.
class CRegKey {
public:
    CRegKey() = default;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    ~CRegKey() { Close(); }

    LONG Create(HKEY parent, const CString& subKey, REGSAM access = KEY_READ | KEY_WRITE);
    LONG Open(HKEY parent, const CString& subKey, REGSAM access = KEY_READ | KEY_WRITE);
    LONG Close();

    LONG SetStringValue(const char16_t* valueName, const CString& value);
    LONG SetDWORDValue(const char16_t* valueName, DWORD value);
    LONG QueryStringValue(const char16_t* valueName, CString& value) const;
    LONG QueryDWORDValue(const char16_t* valueName, DWORD& value) const;
    LONG DeleteValue(const char16_t* valueName);
    LONG DeleteSubKey(const CString& subKey);
    LONG RecurseDeleteKey(const CString& subKey);

    operator HKEY() const { return m_hKey; }

    HKEY m_hKey = nullptr;
};
