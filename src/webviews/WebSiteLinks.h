#pragma once
// The service's register and lost-password pages, as the deployment's "Mirelto.xml" in the program folder names
// them.

#include "CString.h"

// The attribute ("RegisterURL", "LostPWDURL") of the file's last "WebSite" element under its root; the
// service's home page when the file, the element or the attribute is missing or empty.
CString WebSiteAddress(const char16_t* attribute);
