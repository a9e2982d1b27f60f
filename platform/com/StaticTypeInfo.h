#pragma once
// The type information of a dispatch interface, read from its static table.

#include "ComObject.h"
#include "TypeLibrary.h"

class CStaticTypeInfo : public CComObjectRootEx, public ITypeInfo {
public:
    using ComMap = ::ComMap<ComMapEntry<ITypeInfo>>;

    // The table outlives the object: it is part of the component, which stays loaded while the object lives.
    explicit CStaticTypeInfo(const InterfaceInfo& info);

    HRESULT GetTypeAttr(TYPEATTR** attributes) override;
    void ReleaseTypeAttr(TYPEATTR* attributes) override;
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override;
    HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
        UINT* argError) override;
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile) override;

private:
    const InterfaceInfo& m_info;
    TYPEATTR m_attributes;
};
