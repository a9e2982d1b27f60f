/*
 * Manages what a VARIANT owns and converts between its kinds. VariantChangeType has Convert build
 * the new value in a temporary; numeric targets go through ToNumber, which reduces numbers,
 * booleans and text to one 64-bit number and checks it against the target's range. CComVariant
 * ties the same functions to construction, assignment and destruction. The tag vt decides which
 * union member is valid and whether a string or a reference must be given up, so the two must be
 * set together.
 */
#include "Variant.h"

#include "Unknown.h"

#include <charconv>
#include <limits>
#include <string>

namespace {

// The value as a 64-bit number, for the kinds that hold one.
std::optional<long long> NumberOf(const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY:
        return 0;
    case VT_I2:
        return value.iVal;
    case VT_I4:
        return value.lVal;
    case VT_BOOL:
        // True becomes -1, the value of VARIANT_TRUE, so a boolean converted to VT_I2 or VT_I4
        // reads as -1 and not 1.
        return value.boolVal ? -1 : 0;
    default:
        return std::nullopt;
    }
}

// Reads a whole decimal number with spaces and tabs around it; nothing when the text is empty,
// longer than 32 characters after trimming, or not ASCII.
std::optional<long long> ParseNumber(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    std::string narrow;
    for (const char16_t ch : text) {
        if (ch > 0x7F)
            return std::nullopt;
        narrow.push_back(static_cast<char>(ch));
    }
    // from_chars does not accept a leading plus sign, so it is taken off first.
    if (narrow.front() == '+')
        narrow.erase(0, 1);
    long long number = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), number);
    // The whole text must be used up: "12" is a number, while "12a" and "1.5" stop early and are
    // refused.
    if (error != std::errc() || end != narrow.data() + narrow.size())
        return std::nullopt;
    return number;
}

HRESULT ToNumber(const VARIANT& source, long long low, long long high, long long& result)
{
    std::optional<long long> number = NumberOf(source);
    if (!number && source.vt == VT_BSTR) {
        // A null BSTR counts as an empty string. Taking the counted length keeps embedded null
        // characters in the text, where they make the parse fail.
        const std::u16string_view text(source.bstrVal ? source.bstrVal : u"", SysStringLen(source.bstrVal));
        if (text == u"True" || text == u"true")
            number = -1;
        else if (text == u"False" || text == u"false")
            number = 0;
        else
            number = ParseNumber(text);
    }
    if (!number)
        return DISP_E_TYPEMISMATCH;
    // For VT_I2 the text "40000" parses but lies above 32767, so it gives an overflow and not a
    // type mismatch.
    if (*number < low || *number > high)
        return DISP_E_OVERFLOW;
    result = *number;
    return S_OK;
}

// The result must come in as VT_EMPTY: the same-kind case clears it through VariantCopy, and the
// others overwrite it without freeing anything. On failure it stays empty.
HRESULT Convert(const VARIANT& source, VARTYPE vt, VARIANT& result)
{
    if (vt == source.vt)
        return VariantCopy(&result, &source);
    long long number = 0;
    switch (vt) {
    case VT_I2:
        if (const HRESULT hr
            = ToNumber(source, std::numeric_limits<SHORT>::min(), std::numeric_limits<SHORT>::max(), number);
            FAILED(hr))
            return hr;
        result.vt = VT_I2;
        result.iVal = static_cast<SHORT>(number);
        return S_OK;
    case VT_I4:
        if (const HRESULT hr
            = ToNumber(source, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), number);
            FAILED(hr))
            return hr;
        result.vt = VT_I4;
        result.lVal = static_cast<LONG>(number);
        return S_OK;
    case VT_BOOL:
        if (const HRESULT hr
            = ToNumber(source, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), number);
            FAILED(hr))
            return hr;
        result.vt = VT_BOOL;
        // Any number other than 0 becomes true, so 2 is stored as VARIANT_TRUE (-1).
        result.boolVal = number ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case VT_BSTR: {
        const std::optional<long long> value = NumberOf(source);
        if (!value)
            return DISP_E_TYPEMISMATCH;
        CString text;
        // A boolean is written as a word and not as -1; an empty source leaves the text empty but
        // still yields an allocated string.
        if (source.vt == VT_BOOL)
            text = *value ? u"True" : u"False";
        else if (source.vt != VT_EMPTY)
            text.Format(u"%lld", *value);
        BSTR converted = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
        if (!converted)
            return E_OUTOFMEMORY;
        result.vt = VT_BSTR;
        result.bstrVal = converted;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace

// Overwrites without releasing, so it is meant for storage that owns nothing yet; VariantClear is
// the one for a value in use.
void VariantInit(VARIANT* value)
{
    value->vt = VT_EMPTY;
    value->punkVal = nullptr;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    switch (value->vt) {
    case VT_BSTR:
        SysFreeString(value->bstrVal);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // A VT_DISPATCH pointer is released through punkVal as well, which shares its storage with
        // pdispVal.
        if (value->punkVal)
            value->punkVal->Release();
        break;
    default:
        break;
    }
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (dest == source)
        return S_OK;
    // The new string or reference is obtained before dest is cleared. A failed allocation thus
    // leaves dest as it was, and an object held by both survives the release of dest's reference.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
        source->punkVal->AddRef();
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, std::uint16_t /*flags*/, VARTYPE vt)
{
    if (!dest || !source)
        return E_INVALIDARG;
    // The separate result lets dest be the source, and keeps dest unchanged when the conversion
    // fails. Its contents then move to dest by plain assignment, so it must not be cleared as
    // well.
    VARIANT result;
    VariantInit(&result);
    if (const HRESULT hr = Convert(*source, vt, result); FAILED(hr))
        return hr;
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

// Starting from the default constructor matters, because VariantCopy clears its destination. If
// the string cannot be allocated, the new object stays VT_EMPTY.
CComVariant::CComVariant(const CComVariant& other) : CComVariant()
{
    VariantCopy(this, &other);
}

CComVariant& CComVariant::operator=(const CComVariant& other)
{
    // Assigning an object to itself is harmless, since VariantCopy returns early when both
    // pointers are equal.
    VariantCopy(this, &other);
    return *this;
}

CComVariant::CComVariant(LONG value) : CComVariant()
{
    vt = VT_I4;
    lVal = value;
}

CComVariant::CComVariant(SHORT value) : CComVariant()
{
    vt = VT_I2;
    iVal = value;
}

CComVariant::CComVariant(bool value) : CComVariant()
{
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(const OLECHAR* text) : CComVariant()
{
    vt = VT_BSTR;
    bstrVal = SysAllocString(text);
}

CComVariant::CComVariant(std::u16string_view text) : CComVariant()
{
    vt = VT_BSTR;
    // The length is passed along, so the text needs no terminator and may contain null characters.
    bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}
