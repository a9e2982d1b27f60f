/*
 * Implements CString, a string of UTF-16 units held in m_text, together with a printf-like
 * formatter. Positions and lengths are int in the interface and size_t inside, so methods that
 * take them check or clamp before casting. Most raw pointers pass through ViewOf, which turns null
 * into empty text. For formatting, MakeFormatArg tags a value with its kind, FormatText parses
 * each directive into a Spec, ArgCursor hands out the arguments in order, and AppendNumber or
 * AppendPadded writes the result.
 */
#include "CString.h"

#include "Unicode.h"

#include <algorithm>
#include <cstdio>

// Counts units up to the first zero; null counts as length 0.
size_t WideLength(const char16_t* text)
{
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

namespace {

// Guards against null, from which a string_view must not be built. The view ends at the first zero
// and borrows the caller's text.
std::u16string_view ViewOf(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

bool InSet(char16_t ch, std::u16string_view set)
{
    return set.find(ch) != std::u16string_view::npos;
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. Other
// Unicode spaces, such as U+3000, do not count and survive trimming.
bool IsSpace(char16_t ch)
{
    return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

// Compares unit by unit without regard to language; with foldCase both sides are lowered first. If
// one text begins with the other, the shorter sorts first: "ab" against "abc" gives -1.
int CompareViews(std::u16string_view a, std::u16string_view b, bool foldCase)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t ca = foldCase ? FoldToLower(a[i]) : a[i];
        const char16_t cb = foldCase ? FoldToLower(b[i]) : b[i];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

CString::CString(const char16_t* text) : m_text(ViewOf(text)) {}

// Takes exactly length units, zeros included, so the caller must have that many. Null or a length
// of 0 or less gives an empty string.
CString::CString(const char16_t* text, int length)
{
    if (text && length > 0)
        m_text.assign(text, static_cast<size_t>(length));
}

CString::CString(char16_t ch, int repeat)
{
    if (repeat > 0)
        m_text.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(const char* utf8) : CString(Utf8ToCString(utf8)) {}

CString::CString(std::string_view utf8) : CString(Utf8ToCString(utf8)) {}

CString& CString::operator=(const char16_t* text)
{
    m_text.assign(ViewOf(text));
    return *this;
}

CString& CString::operator=(char16_t ch)
{
    m_text.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const char16_t* text)
{
    m_text += ViewOf(text);
    return *this;
}

CString& CString::operator+=(char16_t ch)
{
    m_text += ch;
    return *this;
}

int CString::Compare(const char16_t* other) const
{
    return CompareViews(m_text, ViewOf(other), false);
}

int CString::CompareNoCase(const char16_t* other) const
{
    return CompareViews(m_text, ViewOf(other), true);
}

// The count is what remains after first, with a negative first taken as 0. A first beyond the end
// makes the count negative, which the two-argument form clamps to 0.
CString CString::Mid(int first) const
{
    return Mid(first, GetLength() - std::max(first, 0));
}

CString CString::Mid(int first, int count) const
{
    // first is clamped before count, because the upper limit of count depends on it. For "hello",
    // Mid(3, 10) becomes first 3 and count 2, giving "lo"; no input can make substr throw.
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    // Clamped here as well, since the start is worked out from count: Right(3) of "hello" starts
    // at 2 and Right(9) at 0.
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

// Returns the leading run of units found in the set: "123abc" with the digits gives "123". A null
// set matches nothing, so the result is empty.
CString CString::SpanIncluding(const char16_t* charSet) const
{
    const auto set = ViewOf(charSet);
    size_t n = 0;
    while (n < m_text.size() && InSet(m_text[n], set))
        ++n;
    return CString(m_text.substr(0, n));
}

// The counterpart stops at the first unit from the set; with a null or empty set the whole text
// comes back.
CString CString::SpanExcluding(const char16_t* charSet) const
{
    const auto set = ViewOf(charSet);
    size_t n = 0;
    while (n < m_text.size() && !InSet(m_text[n], set))
        ++n;
    return CString(m_text.substr(0, n));
}

int CString::Find(char16_t ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char16_t* sub, int start) const
{
    // Unlike the search for a single unit, start may equal the length, so an empty sub is found at
    // the very end. The null check has to come first, since find would read through the pointer.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const size_t at = m_text.find(sub, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char16_t ch) const
{
    const size_t at = m_text.rfind(ch);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char16_t* charSet) const
{
    const auto set = ViewOf(charSet);
    for (size_t i = 0; i < m_text.size(); ++i)
        if (InSet(m_text[i], set))
            return static_cast<int>(i);
    return -1;
}

// Folds one UTF-16 unit at a time, so the length never changes.
CString& CString::MakeLower()
{
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), FoldToLower);
    return *this;
}

CString& CString::MakeUpper()
{
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), FoldToUpper);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_text.begin(), m_text.end());
    return *this;
}

// Trims the right end first, so that erasing at the front has fewer units to move.
CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

CString& CString::Trim(char16_t target)
{
    return TrimRight(target).TrimLeft(target);
}

CString& CString::Trim(const char16_t* targets)
{
    return TrimRight(targets).TrimLeft(targets);
}

CString& CString::TrimLeft()
{
    const auto it = std::find_if_not(m_text.begin(), m_text.end(), IsSpace);
    m_text.erase(m_text.begin(), it);
    return *this;
}

CString& CString::TrimLeft(char16_t target)
{
    // The unit becomes a zero-terminated set for the overload below. A target of zero therefore
    // gives an empty set and trims nothing.
    const char16_t set[2] = {target, 0};
    return TrimLeft(set);
}

CString& CString::TrimLeft(const char16_t* targets)
{
    const auto set = ViewOf(targets);
    const auto it = std::find_if_not(m_text.begin(), m_text.end(), [&](char16_t c) { return InSet(c, set); });
    m_text.erase(m_text.begin(), it);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_text.empty() && IsSpace(m_text.back()))
        m_text.pop_back();
    return *this;
}

CString& CString::TrimRight(char16_t target)
{
    const char16_t set[2] = {target, 0};
    return TrimRight(set);
}

CString& CString::TrimRight(const char16_t* targets)
{
    const auto set = ViewOf(targets);
    while (!m_text.empty() && InSet(m_text.back(), set))
        m_text.pop_back();
    return *this;
}

int CString::Replace(char16_t oldCh, char16_t newCh)
{
    int count = 0;
    for (auto& c : m_text)
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    return count;
}

// Builds the result in a second string from left to right, so replaced text is never searched
// again and matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba" and returns 1.
int CString::Replace(const char16_t* oldText, const char16_t* newText)
{
    const auto from = ViewOf(oldText);
    const auto to = ViewOf(newText);
    // An empty search text would be found at every position without moving pos forward, and the
    // loop would not end.
    if (from.empty())
        return 0;
    int count = 0;
    std::u16string result;
    size_t pos = 0;
    for (size_t hit; (hit = m_text.find(from, pos)) != std::u16string::npos; pos = hit + from.size()) {
        result.append(m_text, pos, hit - pos);
        result.append(to);
        ++count;
    }
    // With no match m_text is left as it is; otherwise the tail after the last match still has to
    // be added.
    if (count) {
        result.append(m_text, pos);
        m_text = std::move(result);
    }
    return count;
}

int CString::Remove(char16_t ch)
{
    const auto before = m_text.size();
    std::erase(m_text, ch);
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char16_t ch)
{
    const char16_t text[2] = {ch, 0};
    return Insert(index, text);
}

// An index outside the text is moved to the nearer end instead of being refused. Returns the new
// length, as Delete does.
int CString::Insert(int index, const char16_t* text)
{
    index = std::clamp(index, 0, GetLength());
    m_text.insert(static_cast<size_t>(index), ViewOf(text));
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // An index outside the text deletes nothing, and a count that is too large stops at the end:
    // Delete(3, 10) on "hello" leaves "hel" and returns 3.
    if (index >= 0 && index < GetLength() && count > 0)
        m_text.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

// Returns the next token and moves start behind it; callers begin with 0 and stop once start is
// -1. Runs of delimiters count as one. For "a,,b" with ",", the calls give "a" with start 2, "b"
// with start 5, then an empty string with start -1.
CString CString::Tokenize(const char16_t* delimiters, int& start) const
{
    const auto set = ViewOf(delimiters);
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    size_t from = static_cast<size_t>(start);
    while (from < m_text.size() && InSet(m_text[from], set))
        ++from;
    if (from >= m_text.size()) {
        start = -1;
        return CString();
    }
    size_t to = from;
    while (to < m_text.size() && !InSet(m_text[to], set))
        ++to;
    // Steps over the delimiter that ended the token. After a token that reaches the end this is
    // one past the length, which the check at the top of the next call catches.
    start = static_cast<int>(to + 1);
    return CString(m_text.substr(from, to - from));
}

// Makes room for at least minLength units and never shortens the text. The added units are zeros,
// which is what lets ReleaseBuffer find the end of what the caller wrote. The pointer holds until
// the string next changes its storage.
char16_t* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

char16_t* CString::GetBufferSetLength(int length)
{
    m_text.resize(static_cast<size_t>(std::max(length, 0)));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at its first zero. A given length can shorten the
    // string but not lengthen it, as the smaller value is taken below.
    if (newLength < 0)
        newLength = static_cast<int>(WideLength(m_text.c_str()));
    m_text.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

namespace {

// One allocation of the joined length: copying the first text and appending the second would double the room of
// the first, which a joined path then holds for as long as it is kept.
std::u16string Joined(std::u16string_view a, std::u16string_view b)
{
    std::u16string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
}

} // namespace

CString operator+(const CString& a, const CString& b)
{
    return CString(Joined(a.m_text, b.m_text));
}

CString operator+(const CString& a, const char16_t* b)
{
    return CString(Joined(a.m_text, ViewOf(b)));
}

CString operator+(const char16_t* a, const CString& b)
{
    return CString(Joined(ViewOf(a), b.m_text));
}

CString operator+(const CString& a, char16_t b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char16_t a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

namespace mlt::detail {

FormatArg MakeFormatArg(const CString& value)
{
    FormatArg arg;
    arg.kind = FormatArg::Kind::Text;
    arg.text = value.View();
    return arg;
}

FormatArg MakeFormatArg(const char16_t* value)
{
    FormatArg arg;
    arg.kind = FormatArg::Kind::Text;
    // Null text prints as "(null)" instead of being read.
    arg.text = value ? std::u16string_view(value) : std::u16string_view(u"(null)");
    return arg;
}

FormatArg MakeFormatArg(const std::u16string& value)
{
    // The explicit view selects the string_view overload; passing value itself would call this
    // function again without end.
    return MakeFormatArg(std::u16string_view(value));
}

FormatArg MakeFormatArg(std::u16string_view value)
{
    FormatArg arg;
    arg.kind = FormatArg::Kind::Text;
    arg.text = value;
    return arg;
}

FormatArg MakeFormatArg(const char* value)
{
    FormatArg arg;
    arg.kind = FormatArg::Kind::NarrowText;
    arg.narrowText = value ? std::string_view(value) : std::string_view("(null)");
    return arg;
}

FormatArg MakeFormatArg(const std::string& value)
{
    FormatArg arg;
    arg.kind = FormatArg::Kind::NarrowText;
    arg.narrowText = value;
    return arg;
}

FormatArg MakeFormatArg(double value)
{
    FormatArg arg;
    arg.kind = FormatArg::Kind::Floating;
    arg.floatingValue = value;
    return arg;
}

FormatArg MakeFormatArg(const void* value)
{
    FormatArg arg;
    arg.kind = FormatArg::Kind::Pointer;
    arg.pointer = value;
    return arg;
}

namespace {

// One conversion directive ("%-8.3s"), parsed from the format text.
struct Spec {
    std::string flags;
    // -1 stands for not given, here and for the precision, because a precision of 0 has a meaning
    // of its own: it cuts text to nothing.
    int width = -1;
    int precision = -1;
    bool wideLength = false; // 'l' on %c / %s
    bool longLong = false;
    bool shortLength = false;
    char16_t conversion = 0;
};

// Hands out the arguments from first to last, and null once they are used up, so a format with too
// many directives reads no memory beyond the list. It refers to the vector, which must outlive it.
class ArgCursor {
public:
    explicit ArgCursor(const std::vector<FormatArg>& args) : m_args(args) {}
    const FormatArg* Next() { return m_index < m_args.size() ? &m_args[m_index++] : nullptr; }

private:
    const std::vector<FormatArg>& m_args;
    size_t m_index = 0;
};

// Gives an integer for whatever kind arrives: a floating value loses its fraction, so 3.9 becomes
// 3, a pointer gives its address, and text or a missing argument gives 0.
long long AsSigned(const FormatArg* a)
{
    if (!a)
        return 0;
    switch (a->kind) {
    case FormatArg::Kind::Signed:
    case FormatArg::Kind::Unsigned:
        return a->signedValue;
    case FormatArg::Kind::Floating:
        return static_cast<long long>(a->floatingValue);
    case FormatArg::Kind::Pointer:
        return static_cast<long long>(reinterpret_cast<std::uintptr_t>(a->pointer));
    default:
        return 0;
    }
}

// Lets %f take an integer argument, so 3 prints as 3.000000. Text, pointers and a missing argument
// give 0.
double AsDouble(const FormatArg* a)
{
    if (!a)
        return 0.0;
    switch (a->kind) {
    case FormatArg::Kind::Floating:
        return a->floatingValue;
    case FormatArg::Kind::Unsigned:
        return static_cast<double>(a->unsignedValue);
    case FormatArg::Kind::Signed:
        return static_cast<double>(a->signedValue);
    default:
        return 0.0;
    }
}

// Lets %s accept any kind: narrow text is converted from UTF-8 and the number 42 becomes "42". A
// missing argument gives empty text.
std::u16string AsText(const FormatArg* a)
{
    if (!a)
        return {};
    switch (a->kind) {
    case FormatArg::Kind::Text:
        return std::u16string(a->text);
    case FormatArg::Kind::NarrowText:
        return Utf8ToCString(a->narrowText).Str();
    case FormatArg::Kind::Signed:
        return Utf8ToCString(std::to_string(a->signedValue)).Str();
    case FormatArg::Kind::Unsigned:
        return Utf8ToCString(std::to_string(a->unsignedValue)).Str();
    case FormatArg::Kind::Floating:
        return Utf8ToCString(std::to_string(a->floatingValue)).Str();
    case FormatArg::Kind::Pointer:
        return u"(pointer)";
    }
    return {};
}

void AppendAscii(std::u16string& out, const char* text)
{
    // The step through unsigned char stops a byte above 127 from being sign-extended; 0xE9 becomes
    // U+00E9, not U+FFE9.
    for (; *text; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
}

// Rebuilds a directive for snprintf from the parsed parts. Flags "-", width 8, precision 3, length
// "ll" and conversion 'd' give "%-8.3lld".
std::string NarrowSpec(const Spec& spec, const char* length, char conversion)
{
    std::string s = "%" + spec.flags;
    if (spec.width >= 0)
        s += std::to_string(spec.width);
    if (spec.precision >= 0)
        s += "." + std::to_string(spec.precision);
    s += length;
    s += conversion;
    return s;
}

// Lets snprintf do the number formatting and widens its output. The length and conversion must
// suit T, since snprintf trusts the format text: "ll" goes with the 64-bit integers and an empty
// length with double and pointers.
template <typename T>
void AppendNumber(std::u16string& out, const Spec& spec, const char* length, char conversion, T value)
{
    const std::string fmt = NarrowSpec(spec, length, conversion);
    char small[128];
    const int needed = std::snprintf(small, sizeof small, fmt.c_str(), value);
    if (needed < 0)
        return;
    // snprintf returns the length without the closing zero, so 127 still fits the buffer and 128
    // does not. Longer output is formatted again into a string of the exact size; a width of 200
    // needs 201 bytes.
    if (static_cast<size_t>(needed) < sizeof small) {
        AppendAscii(out, small);
        return;
    }
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(big.data(), big.size(), fmt.c_str(), value);
    AppendAscii(out, big.c_str());
}

// Cuts the text to the precision first and then pads to the width, counting UTF-16 units. With
// "%-8.3s", "abcdef" becomes "abc" followed by five spaces. Padding uses spaces whatever the flags
// say.
void AppendPadded(std::u16string& out, const Spec& spec, std::u16string_view text)
{
    if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision))
        text = text.substr(0, static_cast<size_t>(spec.precision));
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    const size_t pad = width > text.size() ? width - text.size() : 0;
    const bool leftAlign = spec.flags.find('-') != std::string::npos;
    if (!leftAlign)
        out.append(pad, u' ');
    out.append(text);
    if (leftAlign)
        out.append(pad, u' ');
}

} // namespace

// Copies plain text and expands directives in one pass, with i standing at the next unread unit.
// The parts of a directive are read in fixed order: flags, width, precision, length prefixes,
// conversion. A '*' takes its argument before the value does, so "%*d" with 5 and 42 gives "
// 42".
std::u16string FormatText(std::u16string_view format, const std::vector<FormatArg>& args)
{
    std::u16string out;
    out.reserve(format.size() + 16 * args.size());
    ArgCursor cursor(args);
    size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i++];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i < format.size() && format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        Spec spec;
        // Reading flags before the width makes a leading zero a flag: "%08d" has the flag '0' and
        // the width 8.
        while (i < format.size() && std::u16string_view(u"-+ #0").find(format[i]) != std::u16string_view::npos)
            spec.flags += static_cast<char>(format[i++]);
        if (i < format.size() && format[i] == u'*') {
            ++i;
            spec.width = static_cast<int>(AsSigned(cursor.Next()));
            // A negative width from an argument means left alignment with its absolute value, as
            // in printf.
            if (spec.width < 0) {
                spec.flags += '-';
                spec.width = -spec.width;
            }
        } else {
            // max lifts the -1 of a missing width to 0 before the first digit: "12" goes from -1
            // to 1 to 12. Without digits the width stays -1.
            for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i)
                spec.width = std::max(spec.width, 0) * 10 + (format[i] - u'0');
        }
        if (i < format.size() && format[i] == u'.') {
            ++i;
            // A dot without digits means precision 0, so "%.s" writes nothing.
            spec.precision = 0;
            if (i < format.size() && format[i] == u'*') {
                ++i;
                spec.precision = static_cast<int>(AsSigned(cursor.Next()));
                // A negative precision from an argument counts as not given.
                if (spec.precision < 0)
                    spec.precision = -1;
            } else {
                for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i)
                    spec.precision = spec.precision * 10 + (format[i] - u'0');
            }
        }
        // Bounds how much padding one directive can produce; "%9999d" is written 4096 wide.
        spec.width = std::min(spec.width, 4096);
        spec.precision = std::min(spec.precision, 4096);
        // Length prefixes: only their effect on the value's width matters; every integer arrives as 64 bits.
        for (bool more = true; more && i < format.size();) {
            const std::u16string_view rest = format.substr(i);
            if (rest.starts_with(u"I64")) {
                spec.longLong = true;
                i += 3;
            } else if (rest.starts_with(u"I32")) {
                i += 3;
            } else if (format[i] == u'l') {
                // The first 'l' sets wideLength and finds it still unset; a second one finds it
                // set and turns on longLong. The order of these two assignments is what tells "l"
                // from "ll".
                spec.longLong = spec.wideLength;
                spec.wideLength = true;
                ++i;
            } else if (format[i] == u'h') {
                spec.shortLength = true;
                ++i;
            } else if (format[i] == u'z' || format[i] == u'j' || format[i] == u't' || format[i] == u'L') {
                spec.longLong = true;
                ++i;
            } else {
                more = false;
            }
        }
        // A format that ends inside a directive writes nothing for it: "50%" gives "50".
        if (i >= format.size())
            break;
        spec.conversion = format[i++];
        const bool wide64 = spec.longLong || spec.wideLength;
        switch (spec.conversion) {
        case u'd':
        case u'i': {
            long long v = AsSigned(cursor.Next());
            // Without a 64-bit prefix the value is cut to 32 bits, as printf would see an int:
            // 4294967295 under %d prints -1. The 'h' prefix then cuts it to 16 bits, so 65535
            // under %hd prints -1 too.
            if (!wide64)
                v = static_cast<int>(v);
            if (spec.shortLength)
                v = static_cast<short>(v);
            AppendNumber(out, spec, "ll", 'd', v);
            break;
        }
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            unsigned long long v = static_cast<unsigned long long>(AsSigned(cursor.Next()));
            // Cut through an unsigned type here, so that -1 under %x prints ffffffff and not
            // sixteen digits.
            if (!wide64)
                v = static_cast<unsigned int>(v);
            if (spec.shortLength)
                v = static_cast<unsigned short>(v);
            AppendNumber(out, spec, "ll", static_cast<char>(spec.conversion), v);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            // The length is empty because the value is a double whatever prefix the format had.
            AppendNumber(out, spec, "", static_cast<char>(spec.conversion), AsDouble(cursor.Next()));
            break;
        case u'c':
        case u'C': {
            // Takes a single UTF-16 unit, so a character outside the basic plane cannot be written
            // with one %c.
            const char16_t ch = static_cast<char16_t>(AsSigned(cursor.Next()));
            AppendPadded(out, spec, std::u16string_view(&ch, 1));
            break;
        }
        case u's':
        case u'S':
            AppendPadded(out, spec, AsText(cursor.Next()));
            break;
        case u'p': {
            const FormatArg* a = cursor.Next();
            // An argument that is missing or not a pointer prints as a null pointer, so a number
            // is never shown as an address.
            AppendNumber(out, spec, "", 'p', a && a->kind == FormatArg::Kind::Pointer ? a->pointer : nullptr);
            break;
        }
        default:
            // An unknown conversion is copied as written.
            out += u'%';
            out += spec.conversion;
            break;
        }
    }
    return out;
}

} // namespace mlt::detail
