/*
 * Serves the classes of a component library: it finds the class object for a class id, and enters
 * or removes the library's classes and type library in the registry. Class objects are made on
 * first request, one per map entry, and kept in slots that match the map by index. Their reference
 * counts tell whether anyone outside holds them and lock the module accordingly. Registering a
 * type library or running a script needs the library's own path, which is found from an address
 * inside it.
 */
#include "ComModule.h"

#include "Registrar.h"
#include "TypeLibrary.h"
#include "Unicode.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// The class object of one class. It is kept by the module for the library's lifetime; while anyone else holds
// it, the module stays locked, so the library cannot be unloaded under a caller that means to create objects.
class CComClassFactory final : public IClassFactory {
public:
    CComClassFactory(CComModule& module, const ObjectMapEntry& entry) : m_module(module), m_entry(entry) {}
    CComClassFactory(const CComClassFactory&) = delete;
    CComClassFactory& operator=(const CComClassFactory&) = delete;

    HRESULT QueryInterface(REFIID riid, void** result) override
    {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *result = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override
    {
        const ULONG count = ++m_refCount;
        // The first reference is the module's own, so the second is the first from outside.
        // Counting 1, 2, 3, 2, 1 locks once on reaching 2 and unlocks once on returning to 1.
        if (count == 2)
            m_module.Lock();
        return count;
    }

    ULONG Release() override
    {
        const ULONG count = --m_refCount;
        if (count == 1)
            m_module.Unlock();
        else if (count == 0)
            delete this;
        return count;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** result) override
    {
        return m_entry.createInstance(outer, riid, result);
    }

    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            m_module.Lock();
        else
            m_module.Unlock();
        return S_OK;
    }

private:
    ~CComClassFactory() = default;

    CComModule& m_module;
    // Refers into the object map, which must outlive the factory.
    const ObjectMapEntry& m_entry;
    std::atomic<ULONG> m_refCount{0};
};

} // namespace

CComModule::CComModule(
    std::span<const ObjectMapEntry> objectMap, const TypeLibInfo* typeLibrary, const void* addressInModule)
    : m_objectMap(objectMap),
      m_typeLibrary(typeLibrary),
      m_addressInModule(addressInModule),
      m_classObjects(objectMap.size())
{}

CComModule::~CComModule() = default;

HRESULT CComModule::GetClassObject(REFCLSID clsid, REFIID riid, void** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    for (size_t i = 0; i < m_objectMap.size(); ++i) {
        if (m_objectMap[i].getClsid() != clsid)
            continue;
        // Held until the query is done, so two threads asking for a class at once cannot both
        // create its factory.
        std::lock_guard lock(m_classObjectsMutex);
        if (!m_classObjects[i])
            m_classObjects[i] = new CComClassFactory(*this, m_objectMap[i]);
        return m_classObjects[i]->QueryInterface(riid, result);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComModule::RegisterServer(BOOL registerTypeLib)
{
    // Stops at the first failure; entries registered before it stay registered, and the type
    // library is not reached.
    for (const ObjectMapEntry& entry : m_objectMap)
        if (const HRESULT hr = entry.updateRegistry(TRUE); FAILED(hr))
            return hr;
    if (!registerTypeLib || !m_typeLibrary)
        return S_OK;
    const CString path = GetModuleFileName();
    return path.IsEmpty() ? E_FAIL : RegisterTypeLib(*m_typeLibrary, path);
}

HRESULT CComModule::UnregisterServer(BOOL unregisterTypeLib)
{
    for (const ObjectMapEntry& entry : m_objectMap)
        if (const HRESULT hr = entry.updateRegistry(FALSE); FAILED(hr))
            return hr;
    if (!unregisterTypeLib || !m_typeLibrary)
        return S_OK;
    return UnRegisterTypeLib(*m_typeLibrary);
}

HRESULT CComModule::UpdateRegistryFromScript(std::u16string_view script, BOOL registering) const
{
    const CString path = GetModuleFileName();
    // Without a path the script is not run, so nothing is registered with an empty module name.
    if (path.IsEmpty())
        return E_FAIL;
    CRegistrar registrar;
    registrar.AddReplacement(u"MODULE", path);
    return registering ? registrar.StringRegister(script) : registrar.StringUnregister(script);
}

CString CComModule::GetModuleFileName() const
{
    Dl_info info{};
    // dladdr names the file whose loaded image contains the address given to the constructor,
    // which need not be the running program.
    if (!::dladdr(m_addressInModule, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    // The loader keeps the name it was given, which may be relative; the registry needs the full path.
    std::unique_ptr<char, decltype(&std::free)> full(::realpath(info.dli_fname, nullptr), &std::free);
    // When realpath fails it returns null, and the loader's name is used as it stands.
    return Utf8ToCString(full ? full.get() : info.dli_fname);
}
