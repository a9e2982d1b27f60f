#pragma once
// The module of a component library: its object map (the classes it can create), its lock count (objects and
// class objects in use, which keep the library loaded), its class objects, and its registration. Each component
// defines its one module and returns it from GetComModule; its four exported entry points forward to it.

#include "ComPtr.h"

#include <atomic>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

struct TypeLibInfo;

// An exported entry point of a component library (components are built with hidden symbols).
#define STDAPI extern "C" __attribute__((visibility("default"))) HRESULT

// The entry points every component library exports, found by name when it is loaded.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** result);
STDAPI DllCanUnloadNow();
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

struct ObjectMapEntry {
    const CLSID& (*getClsid)();
    HRESULT (*createInstance)(IUnknown* outer, REFIID riid, void** result);
    HRESULT (*updateRegistry)(BOOL registering);
};

class CComModule {
public:
    // addressInModule is any address inside the component's binary; it tells which file the module is.
    CComModule(std::span<const ObjectMapEntry> objectMap, const TypeLibInfo* typeLibrary, const void* addressInModule);
    CComModule(const CComModule&) = delete;
    CComModule& operator=(const CComModule&) = delete;
    // Releases the class objects, as the library's unloading does.
    ~CComModule();

    LONG Lock() { return ++m_lockCount; }
    LONG Unlock() { return --m_lockCount; }
    LONG GetLockCount() const { return m_lockCount; }
    // S_OK when nothing of the library is in use, else S_FALSE.
    HRESULT CanUnloadNow() const { return GetLockCount() == 0 ? S_OK : S_FALSE; }

    // The class object of a class of the map, made once; CLASS_E_CLASSNOTAVAILABLE for another class id.
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** result);

    // Every class's UpdateRegistry, then (when asked) the type library. The first failure is returned.
    HRESULT RegisterServer(BOOL registerTypeLib);
    HRESULT UnregisterServer(BOOL unregisterTypeLib);
    // Runs a registry script with %MODULE% standing for the library's file.
    HRESULT UpdateRegistryFromScript(std::u16string_view script, BOOL registering) const;

    // The library's full path; empty when it cannot be found.
    CString GetModuleFileName() const;

private:
    std::span<const ObjectMapEntry> m_objectMap;
    const TypeLibInfo* m_typeLibrary;
    const void* m_addressInModule;
    std::atomic<LONG> m_lockCount{0};
    std::mutex m_classObjectsMutex;
    std::vector<CComPtr<IClassFactory>> m_classObjects;
};

// The module of the binary being built; each component defines it once.
CComModule& GetComModule();
