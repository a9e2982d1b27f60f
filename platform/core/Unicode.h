#pragma once
// Conversions between UTF-16 (CString), UTF-8 (the narrow code page of this system, the catalogue's and the
// web service's text) and the legacy character sets some stored texts need. Malformed input never fails: each
// bad sequence becomes U+FFFD.

#include "CString.h"

#include <string>
#include <string_view>

std::string WideToUtf8(const char16_t* text);
std::string WideToUtf8(std::u16string_view text);
inline std::string WideToUtf8(const CString& text)
{
    return WideToUtf8(text.View());
}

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
