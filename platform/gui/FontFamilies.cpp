/*
 * Copies Qt's family list into framework strings without the bracketed entries, then sorts it and
 * removes repeats.
 */
#include "FontFamilies.h"

#include "impl/QtConvert.h"

#include <QFontDatabase>

#include <algorithm>

std::vector<CString> EnumFontFamilyNames()
{
    std::vector<CString> names;
    for (const QString& family : QFontDatabase::families()) {
        // "Family [Foundry]" names the same family again.
        if (!family.contains(u'['))
            names.push_back(mlt::gui::impl::FromQString(family));
    }
    // unique drops only neighbouring equals, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
