#pragma once
// The dispatch half of a dual interface, answered from the interface's static table: a class derives from
// IDispatchImpl<IThing, kThingInfo> instead of IThing, and scripting callers reach its methods by name.

#include "ComObject.h"
#include "StaticTypeInfo.h"

template <typename Interface, const InterfaceInfo& Info>
class IDispatchImpl : public Interface {
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }

    HRESULT GetTypeInfo(UINT index, LCID /*lcid*/, ITypeInfo** typeInfo) override
    {
        if (!typeInfo)
            return E_POINTER;
        *typeInfo = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        return CComObject<CStaticTypeInfo>::CreateInstance(IID_ITypeInfo, reinterpret_cast<void**>(typeInfo), Info);
    }

    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID /*lcid*/, DISPID* ids) override
    {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        return Info.GetIDsOfNames(names, count, ids);
    }

    HRESULT Invoke(DISPID id, REFIID riid, LCID /*lcid*/, WORD flags, DISPPARAMS* params, VARIANT* result,
        EXCEPINFO* /*exception*/, UINT* argError) override
    {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        return Info.Invoke(static_cast<Interface*>(this), id, flags, params, result, argError);
    }
};
