#pragma once
// The machine id: a network adapter's hardware address, cached in "StatusSetting.ini".

#include "CString.h"

inline constexpr const char16_t* kMachineIdSection = u"IPCONFIG";
inline constexpr const char16_t* kMachineIdKey = u"MAC ADDRESS:";
inline constexpr const char16_t* kUnknownMachineId = u"unknowuser00";

// The cached id when there is one, else the adapter address (not stored by this call).
CString GetMachineId();
// "%02X-%02X-%02X-%02X-%02X-%02X" of the first non-loopback interface (by name) with a non-zero address,
// else "unknowuser00".
CString GetAdapterAddress();
// The same, from a folder laid out like /sys/class/net.
CString GetAdapterAddressFrom(const CString& interfacesFolder);
