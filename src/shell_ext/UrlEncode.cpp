/*
 * Builds the encoded text unit by unit and returns it as a new BSTR that the caller frees.
 */
#include "UrlEncode.h"

namespace {

void AppendEscaped(CString& encoded, unsigned byte)
{
    encoded.AppendFormat(u"%%%02X", byte);
}

} // namespace

BSTR UrlEncodeBstr(BSTR text)
{
    if (!text)
        return nullptr;
    CString encoded;
    // The stored length ends the loop, not a terminator, so embedded nulls are carried over.
    const UINT length = SysStringLen(text);
    for (UINT i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (unit == u'=' || unit == u'/' || unit == u'\\') {
            AppendEscaped(encoded, unit);
        } else if (unit >= 0x80 && unit <= 0x7FF) {
            // U+00E9 gives 0xC3 from its upper bits and 0xA9 from the lower six.
            AppendEscaped(encoded, 0xC0u | (unit >> 6));
            AppendEscaped(encoded, 0x80u | (unit & 0x3Fu));
        } else if (unit >= 0x800) {
            AppendEscaped(encoded, 0xE0u | (unit >> 12));
            AppendEscaped(encoded, 0x80u | ((unit >> 6) & 0x3Fu));
            AppendEscaped(encoded, 0x80u | (unit & 0x3Fu));
        } else {
            encoded += unit;
        }
    }
    return SysAllocStringLen(encoded.GetString(), static_cast<UINT>(encoded.GetLength()));
}
