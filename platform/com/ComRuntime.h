#pragma once
// Creating objects of registered classes: the class id (or ProgID) leads through the registry to the library
// that serves the class, which is loaded once per process and kept until it says it can be unloaded.

#include "Unknown.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// HKEY_CLASSES_ROOT\<progId>\CLSID. REGDB_E_CLASSNOTREG when the ProgID is not registered, CO_E_CLASSSTRING when
// its class id is not one.
HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid);

// The class object of a class registered under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 (the library's
// path). REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND or CO_E_ERRORINDLL when its
// library cannot be loaded.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID riid, void** result);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** result);

// Unloads the loaded libraries that have no object or class object in use.
void CoFreeUnusedLibraries();
