/*
 * Converts between a list of items and one slash-terminated settings string. The two functions are
 * counterparts, provided that no item contains a slash and the last one is not empty.
 */
#include "SettingsLists.h"

#include <string_view>

std::vector<CString> ParseSettingsList(const CString& value)
{
    std::vector<CString> items;
    const std::u16string_view text = value.View();
    // A lone "/" left at the end closes the list: "a//" holds only "a".
    for (size_t start = 0; start < text.size() && text.substr(start) != u"/";) {
        const size_t slash = text.find(u'/', start);
        if (slash == std::u16string_view::npos) {
            items.emplace_back(text.substr(start));
            break;
        }
        // An empty slice is kept as an item: "a//b/" gives "a", "" and "b".
        items.emplace_back(text.substr(start, slash - start));
        start = slash + 1;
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
