#pragma once
// Conversions between UTF-16 (CString), UTF-8 (the narrow code page of this system, the catalogue's and the
// web service's text) and the legacy character sets some stored texts need. Malformed input never fails.
//
// File names are bytes, and not every name on a disk is valid UTF-8. So that every file can be shown, turned,
// renamed and deleted, and no two names become one, the narrow-to-wide conversion is lossless: each byte that is
// not part of a valid sequence becomes a lone surrogate U+DC80..U+DCFF, which the way back turns into that byte
// again. Paths, catalogue rows, journals and settings keep the exact bytes that way, and valid UTF-8 converts as
// it always did; the desktop draws such a surrogate as U+FFFD. Text that leaves the program for a peer that
// wants valid UTF-8 (the web service) goes through WideToValidUtf8.

#include "CString.h"

#include <string>
#include <string_view>

// Lone surrogates U+DC80..U+DCFF give back the bytes they stand for; any other lone surrogate gives U+FFFD.
std::string WideToUtf8(const char16_t* text);
std::string WideToUtf8(std::u16string_view text);
inline std::string WideToUtf8(const CString& text)
{
    return WideToUtf8(text.View());
}

// Always valid UTF-8: every lone surrogate, a carried byte included, gives U+FFFD.
std::string WideToValidUtf8(std::u16string_view text);
inline std::string WideToValidUtf8(const CString& text)
{
    return WideToValidUtf8(text.View());
}

// Each byte outside a valid sequence (overlong, truncated, an encoded surrogate, beyond U+10FFFF) gives the lone
// surrogate U+DC00 + byte.
CString Utf8ToCString(const char* utf8);
CString Utf8ToCString(std::string_view utf8);

// Converts up to the source's terminating zero, which is written too when there is room. With count 0 (or a
// null dst) nothing is written and the needed count, terminator included, is returned; otherwise the number of
// characters written.
int Utf8ToWide(char16_t* dst, int count, const char* src);
// The narrow ("ANSI") code page is UTF-8 here.
int AnsiToWide(char16_t* dst, int count, const char* src);

// Text in a named character set (iconv names such as "GB2312"); characters it cannot hold are dropped.
// Empty when the character set is unknown.
std::string WideToCharset(std::u16string_view text, const char* charset);
