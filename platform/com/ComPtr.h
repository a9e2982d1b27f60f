#pragma once
// A counted reference to an interface: one AddRef when a pointer is taken, one Release when it is let go.

#include "Unknown.h"

#include <utility>

template <typename Interface>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(Interface* object) : p(object)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    CComPtr& operator=(CComPtr other) noexcept
    {
        std::swap(p, other.p);
        return *this;
    }
    ~CComPtr() { Release(); }

    void Release()
    {
        if (Interface* old = std::exchange(p, nullptr))
            old->Release();
    }
    // Takes over a reference that the caller already owns.
    void Attach(Interface* object)
    {
        Release();
        p = object;
    }
    Interface* Detach() { return std::exchange(p, nullptr); }
    // The address for an output parameter; whatever was held is released first.
    Interface** Receive()
    {
        Release();
        return &p;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    template <typename Other>
    HRESULT QueryInterface(CComPtr<Other>& result) const
    {
        if (!p)
            return E_POINTER;
        return p->QueryInterface(IidOf<Other>(), result.ReceiveVoid());
    }

    Interface* operator->() const { return p; }
    operator Interface*() const { return p; }
    explicit operator bool() const { return p != nullptr; }

    Interface* p = nullptr;
};
