#pragma once
// The module of the MltWebUpload library: its registration, the component categories it declares, and its
// initialisation when the library is loaded.

#include "ComponentCategories.h"
#include "HResult.h"

#include <string_view>

// Runs a class's registry script with %MODULE% standing for the library and %USERTYPE% for the class's type
// name, string typeNameString of the control's table.
HRESULT UpdateClassRegistry(std::u16string_view script, UINT typeNameString, BOOL registering);

// Register a category with its description (for locale 1033, cut to 127 characters), register a class as
// implementing one, or take that back; each returns the failing result or the manager's.
HRESULT RegisterComponentCategory(REFCATID category, const char16_t* description);
HRESULT RegisterClassCategory(REFCLSID clsid, REFCATID category);
HRESULT UnregisterClassCategory(REFCLSID clsid, REFCATID category);
