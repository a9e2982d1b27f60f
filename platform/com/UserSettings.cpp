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

int ReadUserSettingPort(const char16_t* key, const char16_t* name, int fallback)
{
    CRegKey settings;
    DWORD value = 0;
    if (settings.Open(HKEY_CURRENT_USER, key, KEY_READ) != ERROR_SUCCESS
        || settings.QueryDWORDValue(name, value) != ERROR_SUCCESS || value == 0 || value > kMaxPort)
        return fallback;
    return static_cast<int>(value);
}
