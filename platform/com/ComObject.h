#pragma once
// The plumbing of a component's classes: a class derives from CComObjectRootEx and the interfaces it
// implements, and lists them in its ComMap; CComObject<T> adds the reference counting and QueryInterface, and
// keeps the component's module locked while the object lives.
//
//     class CThing : public CComObjectRootEx, public IThing, public IOther {
//     public:
//         using ComMap = ::ComMap<ComMapEntry<IThing>, ComMapEntry<IDispatch, IThing>, ComMapEntry<IOther>>;
//         ...
//     };
//
// ComMapEntry<I, Via> answers I through the object's Via base (for a base interface reachable through several
// paths); IUnknown is answered through the first entry.

#include "ComModule.h"
#include "ComPtr.h"

#include <atomic>

class CComObjectRootEx {
public:
    // Called once after construction; a failure destroys the object unused.
    HRESULT FinalConstruct() { return S_OK; }
    // Called once before destruction, while the object is still whole.
    void FinalRelease() {}

protected:
    ULONG InternalAddRef() { return ++m_refCount; }
    ULONG InternalRelease() { return --m_refCount; }

private:
    std::atomic<ULONG> m_refCount{0};
};

template <typename Interface, typename Via = Interface>
struct ComMapEntry {
    // The object's Interface pointer when riid names it, else null.
    template <typename Object>
    static void* Find(Object* object, REFIID riid)
    {
        if (riid != IidOf<Interface>())
            return nullptr;
        Interface* face = static_cast<Via*>(object);
        return face;
    }
    template <typename Object>
    static IUnknown* Identity(Object* object)
    {
        return static_cast<Via*>(object);
    }
};

template <typename First, typename... Rest>
struct ComMap {
    template <typename Object>
    static HRESULT QueryInterface(Object* object, REFIID riid, void** result)
    {
        if (!result)
            return E_POINTER;
        IUnknown* identity = First::Identity(object);
        void* found = riid == IID_IUnknown ? identity : nullptr;
        if (!found)
            static_cast<void>((found = First::Find(object, riid)) || ((found = Rest::Find(object, riid)) || ...));
        *result = found;
        if (!found)
            return E_NOINTERFACE;
        identity->AddRef();
        return S_OK;
    }
};

// The counted object. LocksModule is false only for the platform's own helper objects, which belong to no
// component's module.
template <typename T, bool LocksModule>
class CComObjectImpl final : public T {
public:
    template <typename... Args>
    explicit CComObjectImpl(Args&&... args) : T(std::forward<Args>(args)...)
    {
        if constexpr (LocksModule)
            GetComModule().Lock();
    }
    CComObjectImpl(const CComObjectImpl&) = delete;
    CComObjectImpl& operator=(const CComObjectImpl&) = delete;
    ~CComObjectImpl()
    {
        T::FinalRelease();
        if constexpr (LocksModule)
            GetComModule().Unlock();
    }

    HRESULT QueryInterface(REFIID riid, void** result) override
    {
        return T::ComMap::QueryInterface(static_cast<T*>(this), riid, result);
    }
    ULONG AddRef() override { return T::InternalAddRef(); }
    ULONG Release() override
    {
        const ULONG count = T::InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }

    // A new object holding no reference yet, constructed and finally constructed; null when that failed.
    template <typename... Args>
    static CComObjectImpl* Create(Args&&... args)
    {
        auto* object = new CComObjectImpl(std::forward<Args>(args)...);
        // A reference while FinalConstruct runs, so that it may hand the object out and take it back.
        object->InternalAddRef();
        const HRESULT hr = object->FinalConstruct();
        object->InternalRelease();
        if (FAILED(hr)) {
            delete object;
            return nullptr;
        }
        return object;
    }

    // Creates the object and asks it for an interface; an object that cannot give it is destroyed at once.
    template <typename... Args>
    static HRESULT CreateInstance(REFIID riid, void** result, Args&&... args)
    {
        if (!result)
            return E_POINTER;
        *result = nullptr;
        CComObjectImpl* object = Create(std::forward<Args>(args)...);
        if (!object)
            return E_FAIL;
        object->InternalAddRef();
        const HRESULT hr = object->QueryInterface(riid, result);
        object->Release();
        return hr;
    }
};

template <typename T>
using CComObject = CComObjectImpl<T, true>;
template <typename T>
using CComObjectNoLock = CComObjectImpl<T, false>;

// The creation function of an object map entry.
template <typename T>
HRESULT CreateComInstance(IUnknown* outer, REFIID riid, void** result)
{
    if (result)
        *result = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return CComObject<T>::CreateInstance(riid, result);
}

// The object map entry of a class that names its class id (GetObjectCLSID) and its registration
// (UpdateRegistry).
template <typename T>
constexpr ObjectMapEntry ObjectEntry()
{
    return {&T::GetObjectCLSID, &CreateComInstance<T>, &T::UpdateRegistry};
}
