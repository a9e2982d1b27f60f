/*
 * Holds an XML-RPC value in memory, writes it as XML and reads it back. The payload variant's
 * index is the kind, so the order of the alternatives must match the kind numbers. Simple values
 * lie in the variant itself, the others behind a unique_ptr that copying and comparing follow.
 * Writing recurses through appendXml into one shared text. Reading makes one XmlRpcValueReader for
 * each call; its read and readValue call each other through arrays and structs, passing one offset
 * along and sharing the nesting count and the too-deep flag.
 */
#include "XmlRpcVariant.h"

#include "Base64.h"
#include "XmlRpcException.h"
#include "XmlRpcText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <type_traits>

namespace XmlRpc {

namespace {

// Tells the payloads kept behind a unique_ptr from those stored directly. Copying and comparing
// must follow the pointer: a unique_ptr cannot be copied, and comparing two of them would compare
// addresses.
template <typename T>
struct IsOwned : std::false_type {};
template <typename T>
struct IsOwned<std::unique_ptr<T>> : std::true_type {};

// std::visit hands over const references, which would not match the unique_ptr specialization
// unless the reference and const were stripped first.
template <typename T>
constexpr bool kIsOwned = IsOwned<std::remove_cvref_t<T>>::value;

void AppendNumber(std::string& text, std::int32_t number)
{
    // The longest number, -2147483648, takes 11 characters. std::to_chars writes no terminating
    // zero, so the text is appended by its end pointer.
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    text.append(buffer, end);
}

// "%f" in the C locale, whatever the process's locale: six digits after the point, no exponent. The whole
// number is written, however large, so that no digit of a value is lost.
void AppendFixed(std::string& text, double number)
{
    // Room for 340 characters: the largest double has 309 digits before the point, and the sign,
    // the point and six decimals bring it to 317. xmlLengthBound counts on the same size, so
    // change both together.
    char buffer[std::numeric_limits<double>::max_exponent10 + 32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 6).ptr;
    text.append(buffer, end);
}

void AppendDateTime(std::string& text, const XmlRpcDateTime& date)
{
    // The usual text has 17 characters, such as 20070917T04:26:40, and snprintf cuts anything
    // beyond 19. The year is padded with blanks, the other fields with zeros.
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%4d%02d%02dT%02d:%02d:%02d", date.year, date.month, date.day, date.hour,
        date.minute, date.second);
    text += buffer;
}

} // namespace

XmlRpcVariant::XmlRpcVariant(std::string value) : m_payload(std::make_unique<std::string>(std::move(value))) {}

// The pointer must not be null and must lead to zero-terminated text, as std::string requires.
XmlRpcVariant::XmlRpcVariant(const char* value) : m_payload(std::make_unique<std::string>(value)) {}

XmlRpcVariant::XmlRpcVariant(const XmlRpcDateTime& value) : m_payload(std::make_unique<XmlRpcDateTime>(value)) {}

XmlRpcVariant::XmlRpcVariant(BinaryData bytes) : m_payload(std::make_unique<BinaryData>(std::move(bytes))) {}

// Copies the bytes, so the caller's buffer may go as soon as the constructor returns.
XmlRpcVariant::XmlRpcVariant(const std::uint8_t* bytes, std::size_t length)
    : m_payload(std::make_unique<BinaryData>(bytes, bytes + length))
{}

XmlRpcVariant::XmlRpcVariant(const XmlRpcVariant& other)
{
    assign(other);
}

// Swapping with an invalid value leaves the other invalid; nothing in a swap of these alternatives can throw.
XmlRpcVariant::XmlRpcVariant(XmlRpcVariant&& other) noexcept
{
    m_payload.swap(other.m_payload);
}

XmlRpcVariant& XmlRpcVariant::operator=(const XmlRpcVariant& other)
{
    assign(other);
    return *this;
}

// The other value's payload is taken out before the old one is destroyed, so a value can be
// replaced by one of its own elements. The old payload dies with the local, and the other value is
// left invalid.
XmlRpcVariant& XmlRpcVariant::operator=(XmlRpcVariant&& other) noexcept
{
    if (this != &other) {
        XmlRpcVariant taken(std::move(other));
        m_payload.swap(taken.m_payload);
    }
    return *this;
}

XmlRpcVariant::~XmlRpcVariant() = default;

void XmlRpcVariant::clear()
{
    m_payload = std::monostate{};
}

void XmlRpcVariant::assign(const XmlRpcVariant& other)
{
    // Without this check the clear below would empty the very value about to be copied.
    if (this == &other)
        return;
    clear();
    // Copies an owned payload into a new allocation. For an array or struct that runs the copy
    // constructor of each child, which comes back here, so the whole tree is duplicated. If an
    // allocation throws, this value stays invalid, having been cleared already.
    m_payload = std::visit(
        [](const auto& payload) -> Payload {
            if constexpr (kIsOwned<decltype(payload)>)
                return std::make_unique<typename std::remove_cvref_t<decltype(payload)>::element_type>(*payload);
            else
                return payload;
        },
        other.m_payload);
}

void XmlRpcVariant::requireType(VariantKind wanted)
{
    if (kind() == wanted)
        return;
    // Kinds are never converted into one another: only an invalid value can take on a new kind
    // here.
    if (kind() != KindInvalid)
        throw XmlRpcException("type error");
    switch (wanted) {
    case KindInvalid:
        break;
    case KindBoolean:
        // The exact type of the assigned value selects the variant's alternative and with it the
        // kind, so bool, std::int32_t and double must not be mixed up in these cases.
        m_payload = false;
        break;
    case KindInt:
        m_payload = std::int32_t{0};
        break;
    case KindDouble:
        m_payload = 0.0;
        break;
    case KindString:
        m_payload = std::make_unique<std::string>();
        break;
    case KindDateTime:
        m_payload = std::make_unique<XmlRpcDateTime>();
        break;
    case KindBinary:
        m_payload = std::make_unique<BinaryData>();
        break;
    case KindArray:
        m_payload = std::make_unique<ArrayData>();
        break;
    case KindStruct:
        m_payload = std::make_unique<StructData>();
        break;
    }
}

// T and the wanted kind must name the same alternative, or std::get throws. After requireType the
// payload is there, so the reference can be read or written directly; it holds until the payload
// is replaced or cleared.
template <typename T>
T& XmlRpcVariant::payloadOf(VariantKind wanted)
{
    requireType(wanted);
    if constexpr (std::is_arithmetic_v<T>)
        return std::get<T>(m_payload);
    else
        return *std::get<std::unique_ptr<T>>(m_payload);
}

bool& XmlRpcVariant::asBool()
{
    return payloadOf<bool>(KindBoolean);
}

std::int32_t& XmlRpcVariant::asInt()
{
    return payloadOf<std::int32_t>(KindInt);
}

// An integer is not widened: a value holding the int 1 throws here instead of reading as 1.0.
double& XmlRpcVariant::asDouble()
{
    return payloadOf<double>(KindDouble);
}

std::string& XmlRpcVariant::asString()
{
    return payloadOf<std::string>(KindString);
}

XmlRpcDateTime& XmlRpcVariant::asDateTime()
{
    return payloadOf<XmlRpcDateTime>(KindDateTime);
}

XmlRpcVariant::BinaryData& XmlRpcVariant::asBinary()
{
    return payloadOf<BinaryData>(KindBinary);
}

// Never shrinks an array. A count of zero or less only settles the kind, which is how readArray
// starts an empty array.
void XmlRpcVariant::requireArray(int count)
{
    if (kind() == KindInvalid)
        m_payload = std::make_unique<ArrayData>();
    else if (kind() != KindArray)
        throw XmlRpcException("type error: expected an array");
    ArrayData& elements = *std::get<std::unique_ptr<ArrayData>>(m_payload);
    // The sign is tested first because a negative count would turn into a huge unsigned one.
    // Growing may move the elements, which ends references handed out earlier by element.
    if (count > 0 && elements.size() < static_cast<std::size_t>(count))
        elements.resize(static_cast<std::size_t>(count));
}

void XmlRpcVariant::checkIndex(int count) const
{
    if (kind() != KindArray)
        throw XmlRpcException("type error: expected an array");
    // Takes a count, not an index: an array of three elements passes with 3 and throws with 4.
    if (count < 0 || std::get<std::unique_ptr<ArrayData>>(m_payload)->size() < static_cast<std::size_t>(count))
        throw XmlRpcException("range error: array index too large");
}

// Grows the array to reach the index: element(2) on an invalid value makes an array of three
// invalid elements and returns the last.
XmlRpcVariant& XmlRpcVariant::element(int index)
{
    // The largest int is refused because index + 1 below would overflow.
    if (index < 0 || index == std::numeric_limits<int>::max())
        throw XmlRpcException("range error: array index too large");
    requireArray(index + 1);
    return (*std::get<std::unique_ptr<ArrayData>>(m_payload))[static_cast<std::size_t>(index)];
}

// Unlike the non-const overload, this one cannot grow the array, so an index past the end throws.
const XmlRpcVariant& XmlRpcVariant::element(int index) const
{
    if (index < 0 || index == std::numeric_limits<int>::max())
        throw XmlRpcException("range error: array index too large");
    checkIndex(index + 1);
    return (*std::get<std::unique_ptr<ArrayData>>(m_payload))[static_cast<std::size_t>(index)];
}

void XmlRpcVariant::requireStruct()
{
    if (kind() == KindInvalid)
        m_payload = std::make_unique<StructData>();
    else if (kind() != KindStruct)
        throw XmlRpcException("type error: expected a struct");
}

// References to members survive later insertions, since a std::map does not move its entries;
// references to array elements do not survive growth.
XmlRpcVariant& XmlRpcVariant::member(std::string_view name)
{
    requireStruct();
    StructData& members = *std::get<std::unique_ptr<StructData>>(m_payload);
    // The map's transparent comparison looks the name up as a view; a std::string is built only
    // when the member has to be inserted.
    const auto found = members.find(name);
    if (found != members.end())
        return found->second;
    return members.emplace(std::string(name), XmlRpcVariant()).first->second;
}

int XmlRpcVariant::count() const
{
    switch (kind()) {
    case KindString:
        return static_cast<int>(std::get<std::unique_ptr<std::string>>(m_payload)->size());
    case KindBinary:
        return static_cast<int>(std::get<std::unique_ptr<BinaryData>>(m_payload)->size());
    case KindArray:
        return static_cast<int>(std::get<std::unique_ptr<ArrayData>>(m_payload)->size());
    case KindStruct:
        return static_cast<int>(std::get<std::unique_ptr<StructData>>(m_payload)->size());
    // An invalid value throws here like a number or a date; it does not count as empty.
    default:
        throw XmlRpcException("type error");
    }
}

// Lets the text grow as it is written. A caller whose text must not be moved reserves
// xmlLengthBound and calls appendXml itself.
std::string XmlRpcVariant::writeXml() const
{
    std::string text;
    appendXml(text);
    return text;
}

// Only appends, so that children write straight into their parent's text and a caller can put its
// own text before and after.
void XmlRpcVariant::appendXml(std::string& text) const
{
    switch (kind()) {
    // An invalid value leaves no trace. An array of 1, invalid and 2 is written with two elements,
    // and an invalid struct member is written as a name without a value.
    case KindInvalid:
        return;
    case KindBoolean:
        text += std::get<bool>(m_payload) ? "<value><boolean>1</boolean></value>"
                                          : "<value><boolean>0</boolean></value>";
        return;
    case KindInt:
        text += "<value><i4>";
        AppendNumber(text, std::get<std::int32_t>(m_payload));
        text += "</i4></value>";
        return;
    case KindDouble:
        text += "<value><double>";
        AppendFixed(text, std::get<double>(m_payload));
        text += "</double></value>";
        return;
    case KindString:
        text += "<value><string>";
        XmlRpcAppendEscaped(text, *std::get<std::unique_ptr<std::string>>(m_payload));
        text += "</string></value>";
        return;
    case KindDateTime:
        text += "<value><dateTime.iso8601>";
        AppendDateTime(text, *std::get<std::unique_ptr<XmlRpcDateTime>>(m_payload));
        text += "</dateTime.iso8601></value>";
        return;
    case KindBinary: {
        const BinaryData& bytes = *std::get<std::unique_ptr<BinaryData>>(m_payload);
        text += "<value><base64>";
        AppendBase64(text, bytes.data(), bytes.size(), Base64Layout::LineFeedEvery72);
        text += "</base64></value>";
        return;
    }
    case KindArray:
        text += "<value><array><data>";
        for (const XmlRpcVariant& element : *std::get<std::unique_ptr<ArrayData>>(m_payload))
            element.appendXml(text);
        text += "</data></array></value>";
        return;
    case KindStruct:
        text += "<value><struct>";
        // Members come out in the map's byte-wise order of names, not in the order they were
        // added, so equal structs give the same text.
        for (const auto& [name, value] : *std::get<std::unique_ptr<StructData>>(m_payload)) {
            text += "<member><name>";
            XmlRpcAppendEscaped(text, name);
            text += "</name>";
            value.appendXml(text);
            text += "</member>";
        }
        text += "</struct></value>";
        return;
    }
}

std::size_t XmlRpcVariant::xmlLengthBound() const
{
    // Every tag pair of a value is shorter than this, and no escaped character grows beyond six.
    constexpr std::size_t kTags = 48;
    // This must stay at least as large as the longest replacement XmlRpcAppendEscaped can write
    // for one character, or the bound no longer holds.
    constexpr std::size_t kEscapedCharacter = 6;
    switch (kind()) {
    case KindInvalid:
        return 0;
    case KindBoolean:
    case KindInt:
    case KindDateTime:
        // The date needs the most of these three: 52 characters of tags and at most 19 of text, 71
        // against the 80 counted here.
        return kTags + 32;
    case KindDouble:
        return kTags + std::numeric_limits<double>::max_exponent10 + 32;
    case KindString:
        return kTags + kEscapedCharacter * std::get<std::unique_ptr<std::string>>(m_payload)->size();
    case KindBinary: {
        // For 100 bytes the sum below is 48 + 136 + 2 = 186: 34 groups of four characters, and two
        // line feeds allowed for.
        const std::size_t bytes = std::get<std::unique_ptr<BinaryData>>(m_payload)->size();
        // Four characters for every three bytes begun, and a line feed for every 54 bytes.
        return kTags + (bytes / 3 + 1) * 4 + bytes / 54 + 1;
    }
    case KindArray: {
        std::size_t bound = kTags;
        for (const XmlRpcVariant& element : *std::get<std::unique_ptr<ArrayData>>(m_payload))
            bound += element.xmlLengthBound();
        return bound;
    }
    case KindStruct: {
        std::size_t bound = kTags;
        // Each member adds its own allowance for the member and name tags, 30 characters together;
        // the value inside counts its own tags.
        for (const auto& [name, value] : *std::get<std::unique_ptr<StructData>>(m_payload))
            bound += kTags + kEscapedCharacter * name.size() + value.xmlLengthBound();
        return bound;
    }
    }
    return 0;
}

// Kinds must match, so the int 1 differs from the double 1.0, while two invalid values are equal.
// Arrays and structs compare child by child through this same operator.
bool XmlRpcVariant::operator==(const XmlRpcVariant& other) const
{
    if (kind() != other.kind())
        return false;
    return std::visit(
        [&other](const auto& payload) {
            using Stored = std::remove_cvref_t<decltype(payload)>;
            // The kinds were found equal above, so the other value holds this same alternative and
            // std::get cannot throw.
            const auto& theirs = std::get<Stored>(other.m_payload);
            if constexpr (kIsOwned<Stored>)
                return *payload == *theirs;
            else
                return payload == theirs;
        },
        m_payload);
}

// Reads values out of one text. Nesting is limited so that no reply, however deep, can exhaust the stack; a
// text nested deeper than that is malformed as a whole: no value around the deep one is read either, so that
// a reply is never taken cut short.
class XmlRpcValueReader {
public:
    // Counts the arrays and structs around a value: one inside 63 of them is still read, one
    // inside 64 makes the whole text malformed.
    static constexpr int kMaxNesting = 64;

    // The reader keeps a view of the text, not a copy, so the text must outlive it.
    explicit XmlRpcValueReader(std::string_view text) : m_search(text), m_text(text) {}

    // The entry point, and also the step by which arrays and structs read their children.
    bool read(XmlRpcVariant& value, std::size_t& offset);

private:
    bool readValue(XmlRpcVariant& value, std::string_view typeTag, std::size_t afterValue, std::size_t& offset);
    bool readBoolean(XmlRpcVariant& value, std::size_t& offset) const;
    bool readInt(XmlRpcVariant& value, std::size_t& offset) const;
    bool readDouble(XmlRpcVariant& value, std::size_t& offset) const;
    // The text from the offset up to the next "<"; false when no "<" follows.
    bool textUpToTag(std::size_t& offset, std::string_view& content) const;
    bool readString(XmlRpcVariant& value, std::size_t& offset) const;
    bool readDateTime(XmlRpcVariant& value, std::size_t& offset) const;
    bool readBinary(XmlRpcVariant& value, std::size_t& offset) const;
    bool readArray(XmlRpcVariant& value, std::size_t& offset);
    bool readStruct(XmlRpcVariant& value, std::size_t& offset);
    // strtol in base 10, saturated at the 32-bit limits.
    bool parseInteger(std::size_t& offset, std::int32_t& number) const;

    detail::XmlRpcTagSearch m_search;
    std::string_view m_text;
    // The number of arrays and structs open around the current offset.
    int m_depth = 0;
    // Once set it stays set for this reader, so every enclosing read fails in turn as the
    // recursion unwinds.
    bool m_tooDeep = false;
};

bool XmlRpcValueReader::read(XmlRpcVariant& value, std::size_t& offset)
{
    const std::size_t start = offset;
    // The kind readers need an invalid value to start from: requireArray and requireStruct would
    // otherwise keep old children or throw on another kind.
    value.clear();
    if (!XmlRpcTagAt("<value>", m_text, offset))
        return false;
    // Remembered because looking for the type tag may move the offset, and a value without one has
    // to be read from right here.
    const std::size_t afterValue = offset;
    const std::string_view typeTag = XmlRpcNextTag(m_text, offset);
    // Tested only once a value tag has been found, so an empty array at the deepest level is still
    // accepted.
    if (m_depth >= kMaxNesting)
        m_tooDeep = true;
    if (!m_tooDeep && readValue(value, typeTag, afterValue, offset)) {
        // The kind readers stop at the end of their content, before the closing type tag. This
        // step carries the offset on to where the next sibling can start.
        m_search.skipPast("</value>", offset);
        return true;
    }
    // A failed array may have left elements behind. Clearing them and restoring the offset lets
    // the caller go on as if nothing had been tried; readArray depends on it to find its end.
    value.clear();
    offset = start;
    return false;
}

bool XmlRpcValueReader::readValue(
    XmlRpcVariant& value, std::string_view typeTag, std::size_t afterValue, std::size_t& offset)
{
    if (typeTag == "<boolean>")
        return readBoolean(value, offset);
    if (typeTag == "<i4>" || typeTag == "<int>")
        return readInt(value, offset);
    if (typeTag == "<double>")
        return readDouble(value, offset);
    if (typeTag.empty() || typeTag == "</value>") {
        // A bare value is a string, and so is an empty one; blanks after "<value>" belong to it.
        offset = afterValue;
        // With nothing between the opening and closing value tags, the search for the next tag
        // stops at once and yields an empty string.
        return readString(value, offset);
    }
    if (typeTag == "<string>")
        return readString(value, offset);
    if (typeTag == "<dateTime.iso8601>")
        return readDateTime(value, offset);
    if (typeTag == "<base64>")
        return readBinary(value, offset);
    if (typeTag == "<array>" || typeTag == "<struct>") {
        // Only containers count towards the nesting. The result is kept in a local so that the
        // count is lowered again on failure too.
        ++m_depth;
        const bool read = typeTag == "<array>" ? readArray(value, offset) : readStruct(value, offset);
        --m_depth;
        return read;
    }
    return false;
}

bool XmlRpcValueReader::parseInteger(std::size_t& offset, std::int32_t& number) const
{
    std::size_t at = offset;
    while (at < m_text.size() && XmlRpcIsSpace(m_text[at]))
        ++at;
    bool negative = false;
    if (at < m_text.size() && (m_text[at] == '+' || m_text[at] == '-'))
        negative = m_text[at++] == '-';
    const std::size_t digits = at;
    std::int64_t magnitude = 0;
    // One more than the largest int, because the smallest one has that magnitude. Capping at each
    // digit keeps the product within 64 bits however many digits follow: 2147483648 ends as
    // 2147483647, and with a minus sign as -2147483648.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9'; ++at)
        magnitude = std::min(kLimit, magnitude * 10 + (m_text[at] - '0'));
    // A sign or blanks without a digit are not a number.
    if (at == digits)
        return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    number = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        signedValue, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    offset = at;
    return true;
}

bool XmlRpcValueReader::readBoolean(XmlRpcVariant& value, std::size_t& offset) const
{
    std::int32_t number = 0;
    // Accepts only the numbers 0 and 1; a word such as true has no digits and fails in
    // parseInteger.
    if (!parseInteger(offset, number) || (number != 0 && number != 1))
        return false;
    value = XmlRpcVariant(number == 1);
    return true;
}

// A number out of range does not fail; it arrives saturated from parseInteger.
bool XmlRpcValueReader::readInt(XmlRpcVariant& value, std::size_t& offset) const
{
    std::int32_t number = 0;
    if (!parseInteger(offset, number))
        return false;
    value = XmlRpcVariant(number);
    return true;
}

bool XmlRpcValueReader::readDouble(XmlRpcVariant& value, std::size_t& offset) const
{
    // strtod in the C locale on a copy of the characters a number can be made of: the text need not end with
    // a zero byte and the process's locale must not change the decimal point.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t{});
    std::size_t end = offset;
    while (end < m_text.size() && XmlRpcIsSpace(m_text[end]))
        ++end;
    const std::size_t start = end;
    // The set is wide enough for exponents, hexadecimal, infinity and nan(...) forms; strtod_l
    // decides how much of it really is a number.
    while (end < m_text.size()
        && (std::isalnum(static_cast<unsigned char>(m_text[end])) || m_text[end] == '.' || m_text[end] == '+'
            || m_text[end] == '-' || m_text[end] == '(' || m_text[end] == ')' || m_text[end] == '_'))
        ++end;
    const std::string token(m_text.substr(start, end - start));
    char* parsed = nullptr;
    const double number = strtod_l(token.c_str(), &parsed, cLocale);
    if (parsed == token.c_str())
        return false;
    value = XmlRpcVariant(number);
    // Advances by what was converted, not by the whole token: 1.5abc moves the offset three
    // characters, to the a.
    offset = start + static_cast<std::size_t>(parsed - token.c_str());
    return true;
}

// Leaves the offset on the tag, not past it. The content is a view into the text, so callers copy
// or convert it.
bool XmlRpcValueReader::textUpToTag(std::size_t& offset, std::string_view& content) const
{
    const std::size_t tag = offset < m_text.size() ? m_text.find('<', offset) : std::string_view::npos;
    if (tag == std::string_view::npos)
        return false;
    content = m_text.substr(offset, tag - offset);
    offset = tag;
    return true;
}

bool XmlRpcValueReader::readString(XmlRpcVariant& value, std::size_t& offset) const
{
    std::string_view content;
    if (!textUpToTag(offset, content))
        return false;
    // Entities are resolved only after the content has been cut out, so an escaped less-than sign
    // cannot be taken for the start of a tag.
    value = XmlRpcVariant(XmlRpcUnescape(content));
    return true;
}

bool XmlRpcValueReader::readDateTime(XmlRpcVariant& value, std::size_t& offset) const
{
    std::string_view content;
    if (!textUpToTag(offset, content))
        return false;
    XmlRpcDateTime date;
    // sscanf needs a terminating zero, which a view into the text does not have.
    const std::string text(content);
    // The widths split the run of digits: 20070917T04:26:40 gives 2007, 9, 17, 4, 26 and 40. All
    // six must be found; text after the seconds is ignored.
    if (std::sscanf(text.c_str(), "%4d%2d%2dT%2d:%2d:%2d", &date.year, &date.month, &date.day, &date.hour, &date.minute,
            &date.second)
        != 6)
        return false;
    value = XmlRpcVariant(date);
    return true;
}

bool XmlRpcValueReader::readBinary(XmlRpcVariant& value, std::size_t& offset) const
{
    std::string_view content;
    if (!textUpToTag(offset, content))
        return false;
    std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(content);
    if (!bytes)
        return false;
    value = XmlRpcVariant(std::move(*bytes));
    return true;
}

bool XmlRpcValueReader::readArray(XmlRpcVariant& value, std::size_t& offset)
{
    if (!XmlRpcTagAt("<data>", m_text, offset))
        return false;
    value.requireArray(0);
    auto& elements = *std::get<std::unique_ptr<XmlRpcVariant::ArrayData>>(value.m_payload);
    for (;;) {
        // The slot is added first so that the element is read in place; it is taken away again
        // when no further value follows.
        elements.emplace_back();
        if (!read(elements.back(), offset)) {
            elements.pop_back();
            // A failed read usually means the array has ended, but one caused by the nesting limit
            // must fail the array as well, or it would be returned cut short.
            if (m_tooDeep)
                return false;
            break;
        }
    }
    // The result is not looked at: the closing tag is stepped over when present and not demanded.
    XmlRpcTagAt("</data>", m_text, offset);
    return true;
}

bool XmlRpcValueReader::readStruct(XmlRpcVariant& value, std::size_t& offset)
{
    value.requireStruct();
    auto& members = *std::get<std::unique_ptr<XmlRpcVariant::StructData>>(value.m_payload);
    while (XmlRpcTagAt("<member>", m_text, offset)) {
        // Names are kept as they stand, entities included: the service's member names are plain words.
        std::string name = m_search.tagContent("<name>", offset);
        XmlRpcVariant memberValue;
        // Unlike in an array, a member whose value cannot be read fails the whole struct.
        if (!read(memberValue, offset)) {
            value.clear();
            return false;
        }
        // On a repeated name the first value stays: a = 1 followed by a = 2 reads as 1.
        members.try_emplace(std::move(name), std::move(memberValue));
        XmlRpcTagAt("</member>", m_text, offset);
    }
    return true;
}

// A new reader for each call starts with no nesting and a clear too-deep flag, so one malformed
// text does not affect the next.
bool XmlRpcVariant::readXml(std::string_view text, std::size_t& offset)
{
    XmlRpcValueReader reader(text);
    return reader.read(*this, offset);
}

} // namespace XmlRpc
