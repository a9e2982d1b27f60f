#pragma once
// The list form of the settings files: every item followed by "/" ("FilterStrList:", "TagStrList:").

#include "CString.h"

#include <vector>

// Items in order; an empty item between two slashes is kept, and a last item without its slash is taken too.
std::vector<CString> ParseSettingsList(const CString& value);
CString FormatSettingsList(const std::vector<CString>& items);
