/*
 * Looks up one attribute in the text of a start tag and turns the references in a value into
 * characters. The lookup walks the tag from left to right, pairing names with values, and hands
 * back a view into the caller's text, so that text has to outlive the result. Decoding is a
 * separate step that builds its own string, with the reference readers trying the named forms
 * before the numeric ones. Malformed input is not an error here: stray marks are stepped over and
 * unknown references are copied as they stand.
 */
#include "XmlAttributes.h"

#include "XmlNames.h"

#include <algorithm>
#include <utility>

namespace {

// A forward-only cursor over one start tag. Find resumes where the previous call stopped, so a
// lookup of another name needs a new reader.
class CStartTagReader {
public:
    // Starting at 1 skips the '<'; the scan for attributes then begins right after the element's
    // name.
    explicit CStartTagReader(std::u16string_view startTag) : m_tag(startTag), m_offset(XmlNameEnd(startTag, 1)) {}

    std::optional<std::u16string_view> Find(std::u16string_view name)
    {
        while (true) {
            SkipBlanks();
            if (m_offset >= m_tag.size() || m_tag[m_offset] == u'>')
                return std::nullopt;
            const std::u16string_view attribute = ReadName();
            // ReadName stops at once on '=' or '/', so without this step the loop would never
            // advance.
            if (attribute.empty()) {
                ++m_offset; // a stray '=' or '/'
                continue;
            }
            SkipBlanks();
            // An attribute without '=' keeps this empty value, which differs from the nullopt
            // given for an absent one.
            std::u16string_view value;
            if (m_offset < m_tag.size() && m_tag[m_offset] == u'=') {
                ++m_offset;
                SkipBlanks();
                value = ReadValue();
            }
            // Compared only after the value has been consumed, so that text inside a quoted value
            // is not taken for an attribute name.
            if (attribute == name)
                return value;
        }
    }

private:
    void SkipBlanks()
    {
        while (m_offset < m_tag.size() && IsXmlBlank(m_tag[m_offset]))
            ++m_offset;
    }

    std::u16string_view ReadName()
    {
        const std::size_t start = m_offset;
        while (m_offset < m_tag.size() && !IsXmlBlank(m_tag[m_offset]) && m_tag[m_offset] != u'='
            && m_tag[m_offset] != u'>' && m_tag[m_offset] != u'/')
            ++m_offset;
        return m_tag.substr(start, m_offset - start);
    }

    std::u16string_view ReadValue()
    {
        if (m_offset >= m_tag.size())
            return {};
        const char16_t quote = m_tag[m_offset];
        if (quote == u'"' || quote == u'\'') {
            const std::size_t start = m_offset + 1;
            // An unclosed quote makes find return npos, and min cuts the value at the tag's end.
            // m_offset then becomes size + 1, which is why the other methods test with < or >=
            // rather than for equality.
            const std::size_t end = std::min(m_tag.find(quote, start), m_tag.size());
            m_offset = end + 1;
            return m_tag.substr(start, end - start);
        }
        const std::size_t start = m_offset;
        while (m_offset < m_tag.size() && !IsXmlBlank(m_tag[m_offset]) && m_tag[m_offset] != u'>')
            ++m_offset;
        return m_tag.substr(start, m_offset - start);
    }

    std::u16string_view m_tag;
    std::size_t m_offset;
};

struct Reference {
    char16_t character = 0;
    std::size_t length = 0; // after the '&'
};

int DigitValue(char16_t ch, int base)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (base == 16 && ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (base == 16 && ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

// A character reference: '#', decimal digits or 'x' and hexadecimal digits, then ';' at most seven characters
// after the '#'. It gives the number's low 16 bits.
std::optional<Reference> ReadCharacterReference(std::u16string_view rest)
{
    // Eight units cover the '#' and seven more, leaving at most six decimal or five hexadecimal
    // digits, so number cannot overflow.
    const std::size_t semicolon = rest.substr(0, 8).find(u';');
    if (!rest.starts_with(u'#') || semicolon == kXmlMissing)
        return std::nullopt;
    // Index 1 exists: the text begins with '#' and a ';' was found after it.
    const bool hex = rest[1] == u'x';
    const int base = hex ? 16 : 10;
    const std::size_t first = hex ? 2 : 1;
    // Rejects references without digits: "#;" has its semicolon at 1 and "#x;" at 2.
    if (semicolon <= first)
        return std::nullopt;
    unsigned number = 0;
    for (const char16_t ch : rest.substr(first, semicolon - first)) {
        const int digit = DigitValue(ch, base);
        if (digit < 0)
            return std::nullopt;
        number = number * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    const auto character = static_cast<char16_t>(number & 0xFFFF);
    if (character == 0)
        return std::nullopt;
    // For "#65;" the semicolon is at 3, so the length is 4 and the character is 'A'.
    return Reference{character, semicolon + 1};
}

std::optional<Reference> ReadReference(std::u16string_view rest)
{
    static constexpr std::pair<std::u16string_view, char16_t> kNamed[] = {
        {u"lt;", u'<'},
        {u"amp;", u'&'},
        {u"gt;", u'>'},
        {u"apos;", u'\''},
        {u"quot;", u'"'},
    };
    for (const auto& [name, character] : kNamed) {
        if (rest.starts_with(name))
            return Reference{character, name.size()};
    }
    return ReadCharacterReference(rest);
}

} // namespace

std::optional<std::u16string_view> FindXmlAttribute(std::u16string_view startTag, std::u16string_view name)
{
    return CStartTagReader(startTag).Find(name);
}

CString DecodeXmlReferences(std::u16string_view value)
{
    std::u16string decoded;
    decoded.reserve(value.size());
    for (std::size_t offset = 0; offset < value.size();) {
        if (value[offset] == u'&') {
            if (const std::optional<Reference> reference = ReadReference(value.substr(offset + 1))) {
                decoded += reference->character;
                // Moves past the '&' and the reference without rescanning the result, so
                // "&amp;lt;" becomes "&lt;" and not '<'.
                offset += 1 + reference->length;
                continue;
            }
        }
        decoded += value[offset++];
    }
    return CString(std::move(decoded));
}
