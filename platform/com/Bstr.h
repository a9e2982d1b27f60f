#pragma once
// Counted strings of the object model. A BSTR points at UTF-16 units that follow a byte count and end with a
// zero; its length is the count, so it may hold zeros. A null BSTR and an empty one are different values: some
// callers tell "no text" from "empty text" by it.

#include "CString.h"

#include <utility>

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// A new string holding the zero-terminated text; null for a null text.
BSTR SysAllocString(const OLECHAR* text);
// A new string of length units copied from text, or zero-filled when text is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
// Units in the string; 0 for null.
UINT SysStringLen(BSTR text);

// Owns one BSTR.
class CComBSTR {
public:
    CComBSTR() = default;
    explicit CComBSTR(const OLECHAR* text) : m_str(SysAllocString(text)) {}
    explicit CComBSTR(std::u16string_view text);
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(other.Detach()) {}
    CComBSTR& operator=(CComBSTR other) noexcept
    {
        std::swap(m_str, other.m_str);
        return *this;
    }
    ~CComBSTR() { Empty(); }

    void Empty();
    UINT Length() const { return SysStringLen(m_str); }
    BSTR Copy() const;
    void Attach(BSTR text);
    BSTR Detach();
    // The address for an output parameter; the string held so far is freed first.
    BSTR* Receive()
    {
        Empty();
        return &m_str;
    }
    // The whole counted text (zeros included); empty for a null string.
    std::u16string_view View() const { return {m_str ? m_str : u"", Length()}; }

    operator BSTR() const { return m_str; }

    BSTR m_str = nullptr;
};
