/*
 * Reads single values from a key under HKEY_CURRENT_USER and puts the caller's fallback in place
 * of what is missing or unusable. Each call opens the key anew, so a changed setting is seen by
 * the next read.
 */
#include "UserSettings.h"

#include "Registry.h"
#include "Unicode.h"

namespace {

constexpr DWORD kMaxPort = 65535;

} // namespace

std::string ReadUserSettingText(const char16_t* key, const char16_t* name, const char* fallback)
{
    CRegKey settings;
    CString value;
    if (settings.Open(HKEY_CURRENT_USER, key, KEY_READ) != ERROR_SUCCESS
        || settings.QueryStringValue(name, value) != ERROR_SUCCESS || value.IsEmpty())
        return fallback;
    return WideToUtf8(value);
}

namespace {

// A missing key, a missing value and a stored 0 all come back as 0, which both callers below treat
// as not set.
DWORD ReadUserSettingDword(const char16_t* key, const char16_t* name)
{
    CRegKey settings;
    DWORD value = 0;
    if (settings.Open(HKEY_CURRENT_USER, key, KEY_READ) != ERROR_SUCCESS
        || settings.QueryDWORDValue(name, value) != ERROR_SUCCESS)
        return 0;
    return value;
}

} // namespace

int ReadUserSettingPort(const char16_t* key, const char16_t* name, int fallback)
{
    const DWORD value = ReadUserSettingDword(key, name);
    // The range is checked while the value is still unsigned; 70000, for example, gives the
    // fallback.
    return value == 0 || value > kMaxPort ? fallback : static_cast<int>(value);
}

unsigned ReadUserSettingCount(const char16_t* key, const char16_t* name, unsigned fallback)
{
    const DWORD value = ReadUserSettingDword(key, name);
    return value == 0 ? fallback : value;
}
