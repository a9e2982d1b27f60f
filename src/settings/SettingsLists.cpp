#include "SettingsLists.h"

std::vector<CString> ParseSettingsList(const CString& value)
{
    std::vector<CString> items;
    CString rest = value;
    while (!rest.IsEmpty() && rest != u"/") {
        const int slash = rest.Find(u'/');
        if (slash < 0) {
            items.push_back(rest);
            break;
        }
        items.push_back(rest.Left(slash));
        rest = rest.Mid(slash + 1);
    }
    return items;
}

CString FormatSettingsList(const std::vector<CString>& items)
{
    CString value;
    for (const CString& item : items)
        value += item + u"/";
    return value;
}
