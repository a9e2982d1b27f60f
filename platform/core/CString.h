#pragma once
// CString: the framework's text object over UTF-16 code units. Case-insensitive operations fold ASCII letters
// only, as the C run-time does in its default locale, so comparisons never depend on the user's locale.

#include "WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CString;

namespace mlt::detail {

// One argument of CString::Format, captured by value with its kind so that a mismatch between the format and
// the arguments gives a defined text instead of reading the wrong bytes.
struct FormatArg {
    enum class Kind { Signed, Unsigned, Floating, Text, NarrowText, Pointer };
    Kind kind = Kind::Signed;
    long long signedValue = 0;
    unsigned long long unsignedValue = 0;
    double floatingValue = 0.0;
    std::u16string_view text;
    std::string_view narrowText;
    const void* pointer = nullptr;
};

FormatArg MakeFormatArg(const CString& value);
FormatArg MakeFormatArg(const char16_t* value);
FormatArg MakeFormatArg(const std::u16string& value);
FormatArg MakeFormatArg(std::u16string_view value);
FormatArg MakeFormatArg(const char* value);
FormatArg MakeFormatArg(const std::string& value);
FormatArg MakeFormatArg(double value);
FormatArg MakeFormatArg(const void* value);

template <typename T>
FormatArg MakeFormatArg(T value) requires std::is_integral_v<T> || std::is_enum_v<T>
{
    FormatArg arg;
    if constexpr (std::is_signed_v<T> || std::is_enum_v<T>) {
        arg.kind = FormatArg::Kind::Signed;
        arg.signedValue = static_cast<long long>(value);
        arg.unsignedValue = static_cast<unsigned long long>(arg.signedValue);
    } else {
        arg.kind = FormatArg::Kind::Unsigned;
        arg.unsignedValue = static_cast<unsigned long long>(value);
        arg.signedValue = static_cast<long long>(value);
    }
    return arg;
}

inline FormatArg MakeFormatArg(float value)
{
    return MakeFormatArg(static_cast<double>(value));
}
inline FormatArg MakeFormatArg(char16_t* value)
{
    return MakeFormatArg(static_cast<const char16_t*>(value));
}
inline FormatArg MakeFormatArg(char* value)
{
    return MakeFormatArg(static_cast<const char*>(value));
}
template <typename T>
FormatArg MakeFormatArg(T* value) requires(
    !std::is_same_v<std::remove_cv_t<T>, char> && !std::is_same_v<std::remove_cv_t<T>, char16_t>)
{
    return MakeFormatArg(static_cast<const void*>(value));
}

std::u16string FormatText(std::u16string_view format, const std::vector<FormatArg>& args);

} // namespace mlt::detail

class CString {
public:
    CString() = default;
    CString(const char16_t* text);
    CString(const char16_t* text, int length);
    CString(char16_t ch, int repeat = 1);
    CString(std::u16string text) : m_text(std::move(text)) {}
    CString(std::u16string_view text) : m_text(text) {}
    // Narrow text is UTF-8, the code page of this system.
    explicit CString(const char* utf8);
    explicit CString(std::string_view utf8);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    // Gives back the room held beyond the text's length.
    void FreeExtra() { m_text.shrink_to_fit(); }

    char16_t GetAt(int index) const { return m_text.at(static_cast<size_t>(index)); }
    void SetAt(int index, char16_t ch) { m_text.at(static_cast<size_t>(index)) = ch; }
    char16_t operator[](int index) const { return GetAt(index); }

    const char16_t* GetString() const { return m_text.c_str(); }
    operator const char16_t*() const { return m_text.c_str(); }
    const std::u16string& Str() const { return m_text; }
    std::u16string_view View() const { return m_text; }

    CString& operator=(const char16_t* text);
    CString& operator=(char16_t ch);
    CString& operator+=(const CString& other);
    CString& operator+=(const char16_t* text);
    CString& operator+=(char16_t ch);

    // <0, 0 or >0 like wcscmp; the NoCase forms fold ASCII letters.
    int Compare(const char16_t* other) const;
    int CompareNoCase(const char16_t* other) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char16_t* charSet) const;
    CString SpanExcluding(const char16_t* charSet) const;

    // Index of the first match at or after start, -1 when none.
    int Find(char16_t ch, int start = 0) const;
    int Find(const char16_t* sub, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int FindOneOf(const char16_t* charSet) const;

    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char16_t target);
    CString& Trim(const char16_t* targets);
    CString& TrimLeft();
    CString& TrimLeft(char16_t target);
    CString& TrimLeft(const char16_t* targets);
    CString& TrimRight();
    CString& TrimRight(char16_t target);
    CString& TrimRight(const char16_t* targets);

    int Replace(char16_t oldCh, char16_t newCh);
    int Replace(const char16_t* oldText, const char16_t* newText);
    int Remove(char16_t ch);
    int Insert(int index, char16_t ch);
    int Insert(int index, const char16_t* text);
    int Delete(int index, int count = 1);

    // Next token after start, skipping leading delimiters; start becomes -1 after the last token.
    CString Tokenize(const char16_t* delimiters, int& start) const;

    // printf-style formatting (%d %i %u %x %X %o %c %s %S %f %e %g %p, flags, width, precision, '*' and the
    // l, ll, h, I64 length prefixes). %s takes UTF-16 text, %S narrow (UTF-8) text.
    template <typename... Args>
    void Format(const char16_t* format, const Args&... args)
    {
        m_text = mlt::detail::FormatText(format ? format : u"", {mlt::detail::MakeFormatArg(args)...});
    }
    template <typename... Args>
    void AppendFormat(const char16_t* format, const Args&... args)
    {
        m_text += mlt::detail::FormatText(format ? format : u"", {mlt::detail::MakeFormatArg(args)...});
    }

    // Direct access for code that fills a buffer; ReleaseBuffer(-1) cuts at the first zero.
    char16_t* GetBuffer(int minLength);
    char16_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const char16_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char16_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char16_t* b) { return !(a == b); }
    friend bool operator!=(const char16_t* a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }
    friend bool operator>(const CString& a, const CString& b) { return b.m_text < a.m_text; }

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char16_t* b);
    friend CString operator+(const char16_t* a, const CString& b);
    friend CString operator+(const CString& a, char16_t b);
    friend CString operator+(char16_t a, const CString& b);

private:
    std::u16string m_text;
};

template <>
struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::u16string>()(s.Str()); }
};

// ASCII case folding of one code unit.
constexpr char16_t FoldToLower(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') ? char16_t(ch - u'A' + u'a') : ch;
}
constexpr char16_t FoldToUpper(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') ? char16_t(ch - u'a' + u'A') : ch;
}

// Length of a zero-terminated UTF-16 text; 0 for null.
size_t WideLength(const char16_t* text);
