/*
 * Turns a class id into a live object by finding the library's path in the registry, getting the
 * class object from that library and asking it for an instance. CoCreateInstance goes through
 * CoGetClassObject, and both that lookup and CoFreeUnusedLibraries end in one process-wide table
 * keyed by path. That table's mutex covers loading, class object requests and unloading, so a
 * library cannot be dropped halfway through a request.
 */
#include "ComRuntime.h"

#include "ComPtr.h"
#include "Registry.h"
#include "ServerLibrary.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

class CLoadedLibraries {
public:
    HRESULT GetClassObject(const CString& path, REFCLSID clsid, REFIID riid, void** result)
    {
        std::lock_guard lock(m_mutex);
        // The lookup inserts an empty slot for a new path. A failed load must erase it, because
        // FreeUnused dereferences each entry without a null test.
        std::unique_ptr<CServerLibrary>& library = m_libraries[path];
        if (!library) {
            auto loaded = std::make_unique<CServerLibrary>();
            if (const HRESULT hr = loaded->Load(path); FAILED(hr)) {
                m_libraries.erase(path);
                return hr;
            }
            library = std::move(loaded);
        }
        return library->GetClassObject(clsid, riid, result);
    }

    void FreeUnused()
    {
        std::lock_guard lock(m_mutex);
        // Compares with S_OK exactly, since the refusal S_FALSE is a success code too.
        std::erase_if(m_libraries, [](const auto& entry) { return entry.second->CanUnloadNow() == S_OK; });
    }

private:
    std::mutex m_mutex;
    std::map<CString, std::unique_ptr<CServerLibrary>> m_libraries;
};

CLoadedLibraries& LoadedLibraries()
{
    static CLoadedLibraries libraries;
    return libraries;
}

} // namespace

HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid)
{
    if (!progId || !*progId || !clsid)
        return E_INVALIDARG;
    CRegKey key;
    CString text;
    if (key.Open(HKEY_CLASSES_ROOT, CString(progId) + u"\\CLSID", KEY_READ) != ERROR_SUCCESS
        || key.QueryStringValue(nullptr, text) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    return CLSIDFromString(text.GetString(), clsid);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID riid, void** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    // Tests one bit, so 0x5 passes and 0x4 is refused.
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    CRegKey key;
    CString path;
    if (key.Open(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidToString(clsid) + u"\\InprocServer32", KEY_READ) != ERROR_SUCCESS
        || key.QueryStringValue(nullptr, path) != ERROR_SUCCESS || path.IsEmpty())
        return REGDB_E_CLASSNOTREG;
    return LoadedLibraries().GetClassObject(path, clsid, riid, result);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    CComPtr<IClassFactory> factory;
    if (const HRESULT hr = CoGetClassObject(clsid, context, IID_IClassFactory, factory.ReceiveVoid()); FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, riid, result);
}

void CoFreeUnusedLibraries()
{
    LoadedLibraries().FreeUnused();
}
