#pragma once
// Where the picture search service is: its scheme and host, a setting of the user's kept in the registry under
// HKEY_CURRENT_USER\Software\Mirelto\MltShell, value "PictureSearchHost".

#include "CString.h"

inline constexpr const char16_t* kSearchSettingsKey = u"Software\\Mirelto\\MltShell";
inline constexpr const char16_t* kSearchHostValue = u"PictureSearchHost";
inline constexpr const char16_t* kDefaultSearchHost = u"http://search.mirelto.com";

// The setting, or the default when it is missing or empty; without a trailing slash.
CString GetPictureSearchHost();
