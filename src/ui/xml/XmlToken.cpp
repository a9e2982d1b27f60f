/*
 * Cuts a single token out of an XML document, starting at a given offset. The first character
 * separates character data from markup, and the one or two after it choose the scanner that looks
 * for the token's end. Every scanner returns through Complete, Unterminated or Incorrect, so an
 * error is a token too, with a kind, a start and a length. Nothing is kept between calls: a caller
 * reads on at start plus length.
 */
#include "XmlToken.h"

#include "XmlNames.h"

#include <algorithm>

namespace {

using Kind = XmlTokenKind;

XmlToken Complete(Kind kind, std::size_t start, std::size_t end)
{
    XmlToken token;
    token.kind = kind;
    token.start = start;
    token.length = end - start;
    return token;
}

XmlToken Unterminated(std::u16string_view document, std::size_t start, const char16_t* what)
{
    XmlToken token = Complete(Kind::Error, start, document.size());
    // Offsets fit an int because documents beyond kMaxXmlDocumentLength are refused before they
    // reach the table.
    token.error.Format(u"%s at offset %d unterminated", what, static_cast<int>(start));
    return token;
}

// at: the offending character's offset.
XmlToken Incorrect(std::size_t start, std::size_t at, const char16_t* what)
{
    // The token's start and the offset in the message differ: in "<a>< b</a>" the token is the '<'
    // at 3, while the message names the blank at 4.
    XmlToken token = Complete(Kind::Error, start, start + 1);
    token.error.Format(u"Incorrect %s at offset %d", what, static_cast<int>(at));
    return token;
}

// The offset just past the first terminator at or after offset from; kXmlMissing when there is none.
std::size_t PastTerminator(std::u16string_view document, std::size_t from, std::u16string_view terminator)
{
    const std::size_t found = document.find(terminator, std::min(from, document.size()));
    return found == kXmlMissing ? kXmlMissing : found + terminator.size();
}

// A token that ends with terminator, searched for from offset from.
XmlToken EndingWith(std::u16string_view document, Kind kind, std::size_t start, std::size_t from,
    std::u16string_view terminator, const char16_t* what)
{
    const std::size_t end = PastTerminator(document, from, terminator);
    return end == kXmlMissing ? Unterminated(document, start, what) : Complete(kind, start, end);
}

// Past the end it gives a zero character, which matches no markup, so a document cut off after
// "<!" ends in the default branch of ScanMarkupDeclaration.
char16_t CharAt(std::u16string_view document, std::size_t offset)
{
    return offset < document.size() ? document[offset] : u'\0';
}

// A document type declaration: the declarations and comments of its internal subset are stepped over whole, so
// that their '>' does not end it.
XmlToken ScanDoctype(std::u16string_view document, std::size_t start)
{
    // Past the doctype's own "<!", which the loop would otherwise take for an inner declaration.
    std::size_t offset = start + 2;
    // An inner part without its end sets offset to kXmlMissing, which is beyond any document's
    // size: the loop ends and the whole doctype counts as unterminated.
    while (offset < document.size()) {
        const std::u16string_view rest = document.substr(offset);
        if (rest.front() == u'>')
            return Complete(Kind::Doctype, start, offset + 1);
        // Comments must be tested first, since they begin with "<!" too: taken as a declaration,
        // "<!-- > -->" would end at its inner '>'.
        if (rest.starts_with(u"<!--"))
            offset = PastTerminator(document, offset + 4, u"-->");
        else if (rest.starts_with(u"<!"))
            offset = PastTerminator(document, offset + 2, u">");
        else
            ++offset;
    }
    return Unterminated(document, start, u"Doctype");
}

XmlToken ScanMarkupDeclaration(std::u16string_view document, std::size_t start)
{
    switch (CharAt(document, start + 2)) {
    case u'-':
        if (CharAt(document, start + 3) != u'-')
            return Incorrect(start, start + 3, u"comment tag");
        // The search starts behind both opening dashes, so they cannot serve as part of the "-->":
        // "<!-->" is still open.
        return EndingWith(document, Kind::Comment, start, start + 4, u"-->", u"Comment");
    case u'[':
        if (CharAt(document, start + 3) != u'C')
            return Incorrect(start, start + 3, u"tag");
        return EndingWith(document, Kind::CDataSection, start, start + 3, u"]]>", u"CDATA Section");
    case u'D':
        return ScanDoctype(document, start);
    // ELEMENT, ENTITY, ATTLIST and NOTATION, told by their first letter alone. Those inside a
    // doctype do not get here, as ScanDoctype steps over them.
    case u'E':
    case u'A':
    case u'N':
        return EndingWith(document, Kind::Declaration, start, start + 2, u">", u"Doctype");
    default:
        return Incorrect(start, start + 2, u"! tag");
    }
}

// Every UTF-16 unit above 'z' is accepted, which lets in names in other scripts. Digits, '-', '.'
// and '/' are refused.
bool StartsElementName(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u':' || ch == u'_' || ch > u'z';
}

// A start tag ends at the first '>' outside quotes. A '/' before it makes the element empty only after the name,
// a blank or a quote: in <a b/> the slash ends an attribute name, so the element stays open.
XmlToken ScanStartTag(std::u16string_view document, std::size_t start)
{
    // The quote that opened the current value, or 0 outside values. Until the same character
    // returns, '>' and the other kind of quote are plain content.
    char16_t quote = 0;
    for (std::size_t offset = start + 1; offset < document.size(); ++offset) {
        const char16_t ch = document[offset];
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if (ch == u'>') {
            // The name's first character is known not to be '/', so a slash found here stands at
            // start + 2 or later and the character before it still belongs to the tag. In "<a
            // x='1'/>" the '>' is at 9, the slash at 8 and the quote before it at 7: an empty
            // element.
            const std::size_t slash = offset - 1;
            const bool empty = document[slash] == u'/'
                && (slash == XmlNameEnd(document, start + 1) || IsXmlBlank(document[slash - 1])
                    || document[slash - 1] == u'"' || document[slash - 1] == u'\'');
            return Complete(empty ? Kind::EmptyElementTag : Kind::StartTag, start, offset + 1);
        }
    }
    return Unterminated(document, start, u"Element tag");
}

XmlToken ScanCharacterData(std::u16string_view document, std::size_t start)
{
    // The character at start is not '<', so the token has at least one character.
    const std::size_t next = document.find(u'<', start);
    const std::size_t end = next == kXmlMissing ? document.size() : next;
    const bool blank = std::all_of(document.begin() + static_cast<std::ptrdiff_t>(start),
        document.begin() + static_cast<std::ptrdiff_t>(end), IsXmlBlank);
    return Complete(blank ? Kind::Whitespace : Kind::Text, start, end);
}

} // namespace

XmlToken ScanXmlToken(std::u16string_view document, std::size_t start)
{
    if (document[start] != u'<')
        return ScanCharacterData(document, start);
    const char16_t next = CharAt(document, start + 1);
    if (next == u'!')
        return ScanMarkupDeclaration(document, start);
    if (next == u'?')
        return EndingWith(document, Kind::ProcessingInstruction, start, start + 2, u"?>", u"Processing instruction");
    if (next == u'/')
        return EndingWith(document, Kind::EndTag, start, start + 2, u">", u"Element end tag");
    if (start + 1 < document.size() && StartsElementName(next))
        return ScanStartTag(document, start);
    // For a '<' that ends the document the reported offset is the document's length: 4 for "<a><".
    return Incorrect(start, start + 1, u"tag name character");
}
