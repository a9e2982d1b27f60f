#pragma once
// Element names as the reader reads and compares them.

#include <cstddef>
#include <string_view>

// What a search of the text answers when it finds nothing.
constexpr std::size_t kXmlMissing = std::u16string_view::npos;

constexpr bool IsXmlBlank(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r';
}

// After a requested name's leading element name, one of these lets the element match (see XmlNameMatches).
constexpr bool IsXmlRequestedNameEnd(char16_t ch)
{
    return ch == u' ' || ch == u'=' || ch == u'/' || ch == u'[' || ch == u']';
}

// Where a name that starts at offset start ends: at the first blank or one of < > = \ / ? ! (or the text's end).
std::size_t XmlNameEnd(std::u16string_view text, std::size_t start);

// The name that starts at offset start.
std::u16string_view XmlNameAt(std::u16string_view text, std::size_t start);

// True when the requested name is the element's name, or begins with it and goes on with a blank, '=', '/', '['
// or ']': callers may ask for "item/..." or "item[2]" and get the element "item". Case counts.
bool XmlNameMatches(std::u16string_view elementName, std::u16string_view requested);
