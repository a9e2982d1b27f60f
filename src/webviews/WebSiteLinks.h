#pragma once
// The service's register and lost-password pages, as the deployment's "Mirelto.xml" in the program folder names
// them.

#include "CString.h"

#include <cstdint>

// The attribute ("RegisterURL", "LostPWDURL") of the file's last "WebSite" element under its root; the
// service's home page when the file, the element or the attribute is missing or empty.
CString WebSiteAddress(const char16_t* attribute);
// A friend's personal site: "http://", the friend's id and the "SuffixURL" of the file's last "PrivateSite"
// element; the service's home page when the file, the element or the suffix is missing or empty.
CString FriendSiteAddress(std::int32_t friendId);
