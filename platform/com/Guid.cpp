/*
 * Converts GUIDs to and from their braced 38-character text. GuidToString and GuidFromString do
 * the work; StringFromGUID2 and CLSIDFromString wrap them in the system's calling forms, answering
 * 0 for a short buffer and CO_E_CLASSSTRING for text that cannot be read.
 */
#include "Guid.h"

#include <algorithm>

namespace {

int HexDigitValue(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

// Reads `digits` hexadecimal digits at text[pos]; nothing when one of them is not a digit.
std::optional<std::uint32_t> ReadHex(std::u16string_view text, size_t pos, size_t digits)
{
    std::uint32_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int digit = HexDigitValue(text[pos + i]);
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 0x1F. Eight digits
        // fill the value, so no caller may ask for more.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

} // namespace

CString GuidToString(REFGUID guid)
{
    CString text;
    text.Format(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
        guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
        guid.Data4[7]);
    return text;
}

std::optional<GUID> GuidFromString(std::u16string_view text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters, dashes at 9, 14, 19 and 24.
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return std::nullopt;
    for (const size_t dash : {9, 14, 19, 24})
        if (text[dash] != u'-')
            return std::nullopt;
    // ReadHex does not check the text's end; the length test above keeps these positions inside
    // it.
    const auto data1 = ReadHex(text, 1, 8);
    const auto data2 = ReadHex(text, 10, 4);
    const auto data3 = ReadHex(text, 15, 4);
    if (!data1 || !data2 || !data3)
        return std::nullopt;
    GUID guid;
    guid.Data1 = *data1;
    guid.Data2 = static_cast<WORD>(*data2);
    guid.Data3 = static_cast<WORD>(*data3);
    // The eight bytes are written as two groups, so the positions step over the dash at 24: two
    // bytes from 20 on, six from 25 on.
    constexpr size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (size_t i = 0; i < 8; ++i) {
        const auto byte = ReadHex(text, kBytePositions[i], 2);
        if (!byte)
            return std::nullopt;
        guid.Data4[i] = static_cast<BYTE>(*byte);
    }
    return guid;
}

int StringFromGUID2(REFGUID guid, char16_t* buffer, int size)
{
    const CString text = GuidToString(guid);
    // The length leaves out the terminator, so a buffer of 38 units is refused and 39 is the least
    // that fits.
    if (!buffer || size <= text.GetLength())
        return 0;
    std::copy_n(text.GetString(), text.GetLength() + 1, buffer);
    return text.GetLength() + 1;
}

HRESULT CLSIDFromString(const char16_t* text, CLSID* clsid)
{
    if (!text || !clsid)
        return E_INVALIDARG;
    const auto guid = GuidFromString(text);
    if (!guid)
        return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
}
