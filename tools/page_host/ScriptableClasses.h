#pragma once
// Which registered classes a page may create, and by which names.

#include "Guid.h"

namespace mlt::page_host {

// A class named as a page names it: a ProgID, "{clsid}", or the object tag's "clsid:XXXXXXXX-...".
HRESULT ResolveClassName(const CString& name, CLSID* clsid);

// Whether the class is registered as safe for scripting (its component categories).
bool IsSafeForScripting(REFCLSID clsid);

} // namespace mlt::page_host
