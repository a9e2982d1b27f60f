/*
 * Loads a component's shared library and forwards calls to the four entry points it finds by name.
 * A Load that succeeds leaves the handle, the path and the four pointers set; one that fails
 * leaves them cleared, so a forwarded call then gives E_UNEXPECTED. Nothing obtained from the
 * library may be used after Unload, since dlclose can unmap its code.
 */
#include "ServerLibrary.h"

#include "Unicode.h"

#include <dlfcn.h>

CServerLibrary::~CServerLibrary()
{
    Unload();
}

HRESULT CServerLibrary::Load(const CString& path)
{
    Unload();
    m_error.clear();
    // RTLD_NOW makes an unresolved symbol fail here instead of in a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded later.
    m_handle = ::dlopen(WideToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = ::dlerror();
        m_error = reason ? reason : "cannot be loaded";
        return CO_E_DLLNOTFOUND;
    }
    m_path = path;
    m_getClassObject = reinterpret_cast<GetClassObjectFunction>(::dlsym(m_handle, "DllGetClassObject"));
    m_canUnloadNow = reinterpret_cast<PlainFunction>(::dlsym(m_handle, "DllCanUnloadNow"));
    m_registerServer = reinterpret_cast<PlainFunction>(::dlsym(m_handle, "DllRegisterServer"));
    m_unregisterServer = reinterpret_cast<PlainFunction>(::dlsym(m_handle, "DllUnregisterServer"));
    if (!m_getClassObject || !m_canUnloadNow || !m_registerServer || !m_unregisterServer) {
        m_error = "not a component library: an entry point is missing";
        // Unload leaves m_error alone, so the message set above can still be read after the
        // failure.
        Unload();
        return CO_E_ERRORINDLL;
    }
    return S_OK;
}

void CServerLibrary::Unload()
{
    if (m_handle)
        ::dlclose(m_handle);
    m_handle = nullptr;
    m_path.Empty();
    m_getClassObject = nullptr;
    m_canUnloadNow = nullptr;
    m_registerServer = nullptr;
    m_unregisterServer = nullptr;
}

HRESULT CServerLibrary::GetClassObject(REFCLSID clsid, REFIID riid, void** result) const
{
    return m_getClassObject ? m_getClassObject(clsid, riid, result) : E_UNEXPECTED;
}

HRESULT CServerLibrary::CanUnloadNow() const
{
    return m_canUnloadNow ? m_canUnloadNow() : E_UNEXPECTED;
}

HRESULT CServerLibrary::RegisterServer() const
{
    return m_registerServer ? m_registerServer() : E_UNEXPECTED;
}

HRESULT CServerLibrary::UnregisterServer() const
{
    return m_unregisterServer ? m_unregisterServer() : E_UNEXPECTED;
}
