/*
 * Allocates, measures and frees counted UTF-16 strings whose length is stored just before the
 * text, and gives them an owner class that frees them or hands them over.
 */
#include "Bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The byte count sits just before the first unit, as the string's readers expect.
using LengthPrefix = std::uint32_t;

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // The byte count must fit the 32-bit prefix with room for the terminator.
    constexpr size_t kMaxUnits = (std::numeric_limits<LengthPrefix>::max() - sizeof(OLECHAR)) / sizeof(OLECHAR);
    if (length > kMaxUnits)
        return nullptr;
    const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
    // Two units take 4 + 4 + 2 = 10 bytes: prefix, text, terminator. The pointer returned lies 4
    // bytes into the block.
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(LengthPrefix) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const auto prefix = static_cast<LengthPrefix>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* units = reinterpret_cast<OLECHAR*>(block + sizeof(LengthPrefix));
    if (text)
        std::memcpy(units, text, bytes);
    else
        std::memset(units, 0, bytes);
    units[length] = 0;
    return units;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(WideLength(text)));
}

void SysFreeString(BSTR text)
{
    // Steps back over the prefix to the address malloc gave, so only strings allocated here may be
    // passed.
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(LengthPrefix));
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    LengthPrefix bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof(LengthPrefix), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

// An empty view gives an allocated empty string, not null, unless the allocation fails.
CComBSTR::CComBSTR(std::u16string_view text) : m_str(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}

void CComBSTR::Empty()
{
    SysFreeString(m_str);
    m_str = nullptr;
}

BSTR CComBSTR::Copy() const
{
    return m_str ? SysAllocStringLen(m_str, Length()) : nullptr;
}

void CComBSTR::Attach(BSTR text)
{
    // Attaching the string already held must not free it.
    if (text != m_str)
        Empty();
    m_str = text;
}

BSTR CComBSTR::Detach()
{
    return std::exchange(m_str, nullptr);
}
