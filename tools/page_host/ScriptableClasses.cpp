/*
 * Turns the name a page gives into a class id and asks the component categories whether that class
 * is marked for scripting.
 */
#include "ScriptableClasses.h"

#include "ComPtr.h"
#include "ComRuntime.h"
#include "ComponentCategories.h"

namespace mlt::page_host {

HRESULT ResolveClassName(const CString& name, CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    constexpr std::u16string_view kClsidPrefix = u"clsid:";
    const std::u16string_view text = name.View();
    // "clsid:" in any case is cut off and the rest put in braces: "clsid:5B1C..." becomes
    // "{5B1C...}". The bare prefix falls through to the ProgID lookup.
    if (text.size() > kClsidPrefix.size()
        && CString(text.substr(0, kClsidPrefix.size())).CompareNoCase(kClsidPrefix.data()) == 0) {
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
    // Compared with S_OK, since S_FALSE, the answer for a class outside the category, also counts
    // as success.
    return categories->IsClassOfCategories(clsid, 1, safe, 0, nullptr) == S_OK;
}

} // namespace mlt::page_host
