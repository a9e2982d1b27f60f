#pragma once
// Type libraries as static tables compiled into their component: the dispatch interfaces with their members,
// the creatable classes, and the library's identity. The tables answer late-bound calls (names, dispatch ids,
// calls with converted arguments) and are what registering a type library records.

#include "Dispatch.h"
#include "DispatchCall.h"

#include <span>

// Converts the arguments and calls the member on target, the object's pointer to the described interface.
using DispatchInvoker = HRESULT (*)(void* target, DISPPARAMS* params, VARIANT* result, UINT* argError);

struct DispatchMemberInfo {
    DISPID id = DISPID_UNKNOWN;
    const char16_t* name = u"";
    // DISPATCH_METHOD or DISPATCH_PROPERTYGET.
    WORD invokeKind = DISPATCH_METHOD;
    const char16_t* helpString = u"";
    DispatchInvoker invoke = nullptr;
};

// A member entry for the table of Method's interface.
template <auto Method>
constexpr DispatchMemberInfo DispatchMember(
    DISPID id, const char16_t* name, WORD invokeKind, const char16_t* helpString)
{
    return {id, name, invokeKind, helpString, &mlt::com::InvokeDispatchMethod<Method>};
}

struct InterfaceInfo {
    IID iid;
    const char16_t* name = u"";
    const char16_t* helpString = u"";
    WORD typeFlags = 0;
    std::span<const DispatchMemberInfo> members;

    const DispatchMemberInfo* FindMember(DISPID id) const;
    // Names match without case, as scripting callers expect.
    const DispatchMemberInfo* FindMember(const char16_t* name) const;

    // The dispatch id of names[0]; further names (of parameters) are not known and get DISPID_UNKNOWN.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
    // Calls a member on target (the object's pointer to this interface) when flags allow its kind.
    HRESULT Invoke(void* target, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argError) const;
};

struct CoClassInfo {
    CLSID clsid;
    const char16_t* name = u"";
    const char16_t* helpString = u"";
    WORD typeFlags = 0;
    std::span<const InterfaceInfo* const> interfaces;
};

struct TypeLibInfo {
    GUID libid;
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    const char16_t* name = u"";
    const char16_t* helpString = u"";
    std::span<const InterfaceInfo* const> interfaces;
    std::span<const CoClassInfo* const> coclasses;
};

// Records the library under HKEY_CLASSES_ROOT: TypeLib\{libid}\major.minor with its help string, the module
// that holds it, its flags and help folder, and Interface\{iid} for each of its interfaces.
HRESULT RegisterTypeLib(const TypeLibInfo& library, const CString& modulePath);
// Removes what RegisterTypeLib recorded (the library's version key, and its id key once no version is left).
HRESULT UnRegisterTypeLib(const TypeLibInfo& library);
