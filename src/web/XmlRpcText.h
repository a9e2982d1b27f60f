#pragma once
// The XML text functions that the value reader and the reply parser share. They work on 8-bit text and a byte
// offset into it; white space is what the C library's isspace accepts in the C locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace XmlRpc {

// Appends raw with the five markup characters as "&lt;", "&gt;", "&amp;", "&apos;" and "&quot;"; other bytes
// are copied.
void XmlRpcAppendEscaped(std::string& text, std::string_view raw);
// Decodes those five entities; any other "&" is copied as it stands (numeric references included).
std::string XmlRpcUnescape(std::string_view text);

// The text between the tag (found anywhere from the offset) and its end tag; the offset moves past the end tag.
// Empty with the offset unchanged when either is missing.
std::string XmlRpcTagContent(std::string_view tag, std::string_view text, std::size_t& offset);
// Moves the offset just past the next occurrence of the tag.
bool XmlRpcSkipPast(std::string_view tag, std::string_view text, std::size_t& offset);
// Moves the offset past white space and the tag when the tag follows the white space.
bool XmlRpcTagAt(std::string_view tag, std::string_view text, std::size_t& offset);
// The tag after white space, from "<" up to and including the next ">" (or to the end of the text); empty when
// no "<" follows.
std::string_view XmlRpcNextTag(std::string_view text, std::size_t& offset);

bool XmlRpcIsSpace(char c);
inline char XmlRpcAsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Whether the text begins with the prefix, ASCII letters compared without case whatever the process's locale.
bool XmlRpcStartsWithNoCase(std::string_view text, std::string_view prefix);

// A host name or a request target that may be written into a request line or a header as it stands: no
// blank and no control character, nothing that could end the line early.
bool XmlRpcIsCleanRequestText(std::string_view text);

namespace detail {

// Looks for tags in one text and remembers the last hit of each tag, so that a reader that moves forward
// through a large reply and searches for the same closing tags again and again stays linear in its length.
class XmlRpcTagSearch {
public:
    explicit XmlRpcTagSearch(std::string_view text) : m_text(text) {}

    std::string_view text() const { return m_text; }
    // Position of the first occurrence of the tag at or after the offset, or npos.
    std::size_t find(std::string_view tag, std::size_t offset);

    std::string tagContent(std::string_view tag, std::size_t& offset);
    bool skipPast(std::string_view tag, std::size_t& offset);

private:
    struct Hit {
        std::string tag;
        std::size_t from = 0;
        std::size_t at = 0;
    };
    static constexpr std::size_t kRemembered = 4;

    std::string_view m_text;
    Hit m_hits[kRemembered];
    std::size_t m_nextSlot = 0;
};

} // namespace detail
} // namespace XmlRpc
