#pragma once
// The tagged value that scripting callers pass to dispatch interfaces: the kinds the components exchange
// (numbers, booleans, counted strings, interface pointers, "missing"), with clearing, copying and conversion.

#include "Bstr.h"
#include "HResult.h"

class IUnknown;
class IDispatch;

using VARTYPE = std::uint16_t;
using SHORT = std::int16_t;
using VARIANT_BOOL = std::int16_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
};

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        IUnknown* punkVal = nullptr;
        SHORT iVal;
        LONG lVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IDispatch* pdispVal;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* value);
// Frees the string or releases the interface the value holds, and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* value);
// dest becomes a deep copy of source (a new string, one more reference); dest is cleared first.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// dest becomes source converted to the kind vt: numbers, booleans and strings convert into each other
// (decimal text, "True"/"False" as booleans read them too); an empty value gives 0, false or an empty string.
// DISP_E_TYPEMISMATCH when there is no conversion, DISP_E_OVERFLOW when the number does not fit. dest may be
// source.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, std::uint16_t flags, VARTYPE vt);

// Owns one VARIANT.
class CComVariant : public VARIANT {
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const CComVariant& other);
    CComVariant& operator=(const CComVariant& other);
    ~CComVariant() { VariantClear(this); }

    explicit CComVariant(LONG value);
    explicit CComVariant(SHORT value);
    explicit CComVariant(bool value);
    // A VT_BSTR holding a copy (a null text gives a null string).
    explicit CComVariant(const OLECHAR* text);
    explicit CComVariant(std::u16string_view text);

    HRESULT Clear() { return VariantClear(this); }
    HRESULT ChangeType(VARTYPE vt) { return VariantChangeType(this, this, 0, vt); }
};
