/*
 * Finds where a name ends in the text and compares element names with requested ones, without
 * copying either.
 */
#include "XmlNames.h"

namespace {

constexpr bool IsNameDelimiter(char16_t ch)
{
    switch (ch) {
    case u'<':
    case u'>':
    case u'=':
    case u'\\':
    case u'/':
    case u'?':
    case u'!':
        return true;
    default:
        return IsXmlBlank(ch);
    }
}

} // namespace

std::size_t XmlNameEnd(std::u16string_view text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.size() && !IsNameDelimiter(text[end]))
        ++end;
    return end;
}

// The start must not lie beyond the text's end, or substr throws; at the end itself the name is
// empty.
std::u16string_view XmlNameAt(std::u16string_view text, std::size_t start)
{
    return text.substr(start, XmlNameEnd(text, start) - start);
}

bool XmlNameMatches(std::u16string_view elementName, std::u16string_view requested)
{
    if (!requested.starts_with(elementName))
        return false;
    return requested.size() == elementName.size() || IsXmlRequestedNameEnd(requested[elementName.size()]);
}
