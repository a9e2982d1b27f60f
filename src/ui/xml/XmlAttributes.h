#pragma once
// Attributes of a start tag and the references in their values.

#include "CString.h"

#include <optional>
#include <string_view>

// The value, as written, of the first attribute called name in a start tag ("<item url='...' name=x>"): quoted
// with " or ', or bare up to a blank or the tag's end. Nothing when the tag has no such attribute.
std::optional<std::u16string_view> FindXmlAttribute(std::u16string_view startTag, std::u16string_view name);

// The value with &lt; &amp; &gt; &apos; &quot; and the character references &#...; and &#x...; replaced. An '&'
// that starts none of these, or a character reference to character 0, stays as written.
CString DecodeXmlReferences(std::u16string_view value);
