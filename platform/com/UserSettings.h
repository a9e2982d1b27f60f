#pragma once
// Settings of the user's that a component keeps in the registry stand-in, under a key of HKEY_CURRENT_USER:
// where its service is. A missing or empty value gives the component's default.

#include <string>

// The text value as UTF-8; the fallback when the key or the value is missing or the value is empty.
std::string ReadUserSettingText(const char16_t* key, const char16_t* name, const char* fallback);
// The number value when it is a port (1 to 65535); the fallback otherwise.
int ReadUserSettingPort(const char16_t* key, const char16_t* name, int fallback);
// The number value when it is above 0; the fallback otherwise.
unsigned ReadUserSettingCount(const char16_t* key, const char16_t* name, unsigned fallback);
