#pragma once
// A component library loaded from its file, with its four exported entry points. The library stays loaded while
// the object lives.

#include "Guid.h"

#include <memory>

class CServerLibrary {
public:
    CServerLibrary() = default;
    CServerLibrary(const CServerLibrary&) = delete;
    CServerLibrary& operator=(const CServerLibrary&) = delete;
    ~CServerLibrary();

    // Loads the file and finds the entry points: S_OK, CO_E_DLLNOTFOUND when it cannot be loaded, CO_E_ERRORINDLL
    // when an entry point is missing. Error() tells the loader's reason.
    HRESULT Load(const CString& path);
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    const CString& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }

    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** result) const;
    HRESULT CanUnloadNow() const;
    HRESULT RegisterServer() const;
    HRESULT UnregisterServer() const;

private:
    using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
    using PlainFunction = HRESULT (*)();

    void* m_handle = nullptr;
    CString m_path;
    std::string m_error;
    GetClassObjectFunction m_getClassObject = nullptr;
    PlainFunction m_canUnloadNow = nullptr;
    PlainFunction m_registerServer = nullptr;
    PlainFunction m_unregisterServer = nullptr;
};
