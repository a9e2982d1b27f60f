/*
 * Finds the class behind a name and answers whether it may be scripted, first by its registered
 * category and otherwise by asking a live object.
 */
#include "ScriptableClasses.h"

#include "ComPtr.h"
#include "ComRuntime.h"
#include "ComponentCategories.h"
#include "OleControl.h"

namespace mlt::page_bridge {

HRESULT ResolveClassName(const CString& name, CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    constexpr std::u16string_view kClsidPrefix = u"clsid:";
    const std::u16string_view text = name.View();
    // The comparison ignores case, and a bare "clsid:" with nothing behind it goes on to the
    // ProgID lookup.
    if (text.size() > kClsidPrefix.size()
        && CString(text.substr(0, kClsidPrefix.size())).CompareNoCase(kClsidPrefix.data()) == 0) {
        // CLSIDFromString wants braces, which the object tag's form lacks.
        const CString braced = u"{" + CString(text.substr(kClsidPrefix.size())) + u"}";
        return CLSIDFromString(braced.GetString(), clsid);
    }
    if (text.starts_with(u'{'))
        return CLSIDFromString(name.GetString(), clsid);
    return CLSIDFromProgID(name.GetString(), clsid);
}

bool IsSafeForScripting(REFCLSID clsid)
{
    CComPtr<ICatInformation> categories;
    if (FAILED(CreateComponentCategoriesManager(IID_ICatInformation, categories.ReceiveVoid())))
        return false;
    const CATID safe[] = {CATID_SafeForScripting};
    // S_FALSE, the answer for a class outside the category, is also a success code, so only S_OK
    // will do.
    return categories->IsClassOfCategories(clsid, 1, safe, 0, nullptr) == S_OK;
}

bool IsDispatchSafeForUntrustedCallers(IDispatch* object)
{
    CComPtr<IObjectSafety> safety;
    if (!object || FAILED(object->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid())))
        return false;
    // The first flag names the option to change and the second its new value, so this asks for it
    // to be switched on.
    return safety->SetInterfaceSafetyOptions(
               IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER)
        == S_OK;
}

} // namespace mlt::page_bridge
