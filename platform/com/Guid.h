#pragma once
// Globally unique identifiers of classes, interfaces and type libraries, and their registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include "CString.h"
#include "HResult.h"

#include <array>
#include <optional>

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    std::array<BYTE, 8> Data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr GUID GUID_NULL{};

// The registry text form, upper-case hexadecimal with braces.
CString GuidToString(REFGUID guid);
// Reads the registry text form (braces required, either case); nothing for any other text.
std::optional<GUID> GuidFromString(std::u16string_view text);

// The system's names for the two conversions. StringFromGUID2 returns the characters written with the
// terminator, 0 when the buffer is too small.
int StringFromGUID2(REFGUID guid, char16_t* buffer, int size);
HRESULT CLSIDFromString(const char16_t* text, CLSID* clsid);
