/*
 * Converts text one code point at a time: DecodeUtf8 feeds AppendUtf16 on the way in, and
 * EncodeUtf8 joins surrogate pairs and feeds AppendUtf8 on the way out. Bytes that are not valid
 * UTF-8 travel as lone surrogates, and the encoder's mode decides whether they become bytes again
 * or U+FFFD. The conversion to other character sets goes through UTF-8 and iconv.
 */
#include "Unicode.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// The lone surrogates that carry the bytes outside valid sequences: U+DC00 + byte.
constexpr char32_t kCarriedByteBase = 0xDC00;
constexpr char32_t kFirstCarriedByte = 0xDC80;
constexpr char32_t kLastCarriedByte = 0xDCFF;

bool IsSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The highest bits go into the lead byte and six into each byte after it: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // U+1F600 leaves 0xF600 here; its upper ten bits give D83D and its lower ten DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one code point at text[i], advancing i past it; a byte that does not begin a valid sequence gives the
// surrogate that carries it and is consumed alone, so that the next valid sequence is found again.
char32_t DecodeUtf8(std::string_view text, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    // The caller must ensure i < text.size().
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    const char32_t carried = kCarriedByteBase + lead;
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length. C0 AF decodes to 0x2F, below 0x80, so it is
    // refused as overlong and its bytes are carried as DCC0 and DCAF.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return carried;
    }
    // The index of the last byte needed must lie inside the text. With only E2 82 left, 0 + 2 >= 2
    // holds, and both bytes are carried one by one.
    if (i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return carried;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return carried;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Encoded surrogates must be refused for the round trip to hold: ED B2 80 would decode to
    // U+DC80, which already stands for the single byte 80.
    if (cp < minimum || cp > 0x10FFFF || IsSurrogate(cp)) {
        ++i;
        return carried;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

enum class LoneSurrogates { GiveCarriedBytes, Replace };

std::string EncodeUtf8(std::u16string_view text, LoneSurrogates lone)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half is then skipped, or
            // it would be taken for a lone surrogate, and one in DC80..DCFF for a carried byte.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (lone == LoneSurrogates::GiveCarriedBytes && cp >= kFirstCarriedByte && cp <= kLastCarriedByte) {
            // U+DCE9 gives the single byte E9. It bypasses AppendUtf8, which would write three
            // bytes for it.
            out += static_cast<char>(cp - kCarriedByteBase);
            continue;
        } else if (IsSurrogate(cp)) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

} // namespace

std::string WideToUtf8(const char16_t* text)
{
    // The pointer form stops at the first zero, while a view may contain zeros; null gives an
    // empty string.
    return text ? WideToUtf8(std::u16string_view(text)) : std::string();
}

std::string WideToUtf8(std::u16string_view text)
{
    return EncodeUtf8(text, LoneSurrogates::GiveCarriedBytes);
}

std::string WideToValidUtf8(std::u16string_view text)
{
    return EncodeUtf8(text, LoneSurrogates::Replace);
}

CString Utf8ToCString(const char* utf8)
{
    return utf8 ? Utf8ToCString(std::string_view(utf8)) : CString();
}

CString Utf8ToCString(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        AppendUtf16(out, DecodeUtf8(utf8, i));
    return CString(std::move(out));
}

int Utf8ToWide(char16_t* dst, int count, const char* src)
{
    const CString text = Utf8ToCString(src);
    const int needed = text.GetLength() + 1;
    if (!dst || count <= 0)
        return needed;
    // The terminator counts as a character: "abc" needs 4. With count 3 only the letters are
    // copied and dst is left without a terminator; with count 10, 4 are written and returned. A
    // null src counts as empty text and needs 1.
    const int copied = std::min(needed, count);
    std::char_traits<char16_t>::copy(dst, text.GetString(), static_cast<size_t>(copied));
    return copied;
}

int AnsiToWide(char16_t* dst, int count, const char* src)
{
    return Utf8ToWide(dst, count, src);
}

std::string WideToCharset(std::u16string_view text, const char* charset)
{
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Closes the descriptor on every way out from here.
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    std::string input = WideToUtf8(text);
    std::string out(input.size() * 4 + 8, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // iconv moves both pointers and both counts as it goes, so after an error they stand at
        // the character that failed, and the next round goes on from there.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        // Other errors end the conversion; what was converted so far is returned.
        if (errno != EILSEQ)
            break;
        // A character the target cannot hold: skip its whole UTF-8 sequence and go on.
        do {
            // The first step passes the lead byte, the others its continuation bytes (10xxxxxx):
            // for a character encoded as E2 82 AC, three bytes go.
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    // Cuts off the part of the buffer that iconv did not fill.
    out.resize(out.size() - outLeft);
    return out;
}
