#pragma once
// Which registered classes a page may create, and by which names.

#include "Dispatch.h"
#include "Guid.h"

namespace mlt::page_bridge {

// A class named as a page names it: a ProgID, "{clsid}", or the object tag's "clsid:XXXXXXXX-...".
HRESULT ResolveClassName(const CString& name, CLSID* clsid);

// Whether the class is registered as safe for scripting (its component categories).
bool IsSafeForScripting(REFCLSID clsid);

// Whether the object promises, through IObjectSafety, that untrusted callers may use its IDispatch: the way a
// class that is not registered in the category declares itself safe.
bool IsDispatchSafeForUntrustedCallers(IDispatch* object);

} // namespace mlt::page_bridge
