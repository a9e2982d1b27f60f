/*
 * Answers type information queries from a static interface table. The constructor fills the
 * attributes from the table once; name lookup and calls go on to the table's own methods, and
 * documentation is taken from the interface or from one member.
 */
#include "StaticTypeInfo.h"

CStaticTypeInfo::CStaticTypeInfo(const InterfaceInfo& info) : m_info(info)
{
    m_attributes.guid = info.iid;
    m_attributes.typekind = TKIND_DISPATCH;
    m_attributes.cFuncs = static_cast<WORD>(info.members.size());
    m_attributes.wMajorVerNum = 1;
    m_attributes.wTypeFlags = info.typeFlags;
}

HRESULT CStaticTypeInfo::GetTypeAttr(TYPEATTR** attributes)
{
    if (!attributes)
        return E_POINTER;
    // The attributes live as long as the object; releasing them has nothing to free.
    *attributes = &m_attributes;
    return S_OK;
}

void CStaticTypeInfo::ReleaseTypeAttr(TYPEATTR* /*attributes*/) {}

HRESULT CStaticTypeInfo::GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids)
{
    return m_info.GetIDsOfNames(names, count, ids);
}

HRESULT CStaticTypeInfo::Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
    EXCEPINFO* /*exception*/, UINT* argError)
{
    // The pointer travels untyped, so nothing here can check that it really points to the
    // described interface; the caller must ensure that.
    if (!instance)
        return E_INVALIDARG;
    return m_info.Invoke(instance, id, flags, params, result, argError);
}

HRESULT CStaticTypeInfo::GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext, BSTR* helpFile)
{
    const char16_t* memberName = m_info.name;
    const char16_t* help = m_info.helpString;
    // MEMBERID_NIL asks about the interface itself. An id that is not in the table returns before
    // an output is written.
    if (id != MEMBERID_NIL) {
        const DispatchMemberInfo* member = m_info.FindMember(id);
        if (!member)
            return TYPE_E_ELEMENTNOTFOUND;
        memberName = member->name;
        help = member->helpString;
    }
    // Each output is optional. The strings are new allocations, which the caller frees with
    // SysFreeString.
    if (name)
        *name = SysAllocString(memberName);
    if (docString)
        *docString = SysAllocString(help);
    if (helpContext)
        *helpContext = 0;
    if (helpFile)
        *helpFile = nullptr;
    return S_OK;
}
