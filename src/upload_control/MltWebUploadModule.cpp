// The module of the MltWebUpload library and its four exported entry points. Registering records the type
// library, the control and its property page, and declares the control safe to initialise from persistent
// data and safe to script.

#include "MltWebUploadModule.h"

#include "ComObject.h"
#include "MltWebUploadCtrl.h"
#include "MltWebUploadPropPage.h"
#include "Registrar.h"
#include "StringTable.h"
#include "UploadCatalog.h"

#include <algorithm>

extern const std::u16string_view kMltWebUploadPropPageScript;

// Made before the module object below, which sets it as the library loads: the objects of one file are made in
// their order, those of different files in none to rely on, and a path made after the module object would wipe
// what it set.
std::string g_catalogPath;

namespace {

constexpr ObjectMapEntry kObjectMap[] = {ObjectEntry<CMltWebUploadCtrl>(), ObjectEntry<CMltWebUploadPropPage>()};

constexpr LCID kEnglishLocale = 1033;
constexpr UINT kPropPageTypeNameString = 5;

// The library's one module object: its catalogue path is fixed once, when the library is loaded.
class CMltWebUploadApp {
public:
    CMltWebUploadApp() { InitInstance(); }

    static void InitInstance() { InitCatalogPath(GetComModule().GetModuleFileName()); }
};

const CMltWebUploadApp theApp;

CComPtr<ICatRegister> CategoriesManager(HRESULT& hr)
{
    CComPtr<ICatRegister> manager;
    hr = CreateComponentCategoriesManager(IID_ICatRegister, manager.ReceiveVoid());
    return manager;
}

} // namespace

CComModule& GetComModule()
{
    static CComModule module(kObjectMap, &kMltWebUploadTypeLib, kObjectMap);
    return module;
}

HRESULT UpdateClassRegistry(std::u16string_view script, UINT typeNameString, BOOL registering)
{
    const CString path = GetComModule().GetModuleFileName();
    if (path.IsEmpty())
        return E_FAIL;
    CRegistrar registrar;
    registrar.AddReplacement(u"MODULE", path);
    registrar.AddReplacement(u"USERTYPE", UploadControlStringTable().Load(typeNameString));
    return registering ? registrar.StringRegister(script) : registrar.StringUnregister(script);
}

HRESULT CMltWebUploadPropPage::UpdateRegistry(BOOL registering)
{
    return UpdateClassRegistry(kMltWebUploadPropPageScript, kPropPageTypeNameString, registering);
}

HRESULT RegisterComponentCategory(REFCATID category, const char16_t* description)
{
    HRESULT hr = S_OK;
    const CComPtr<ICatRegister> manager = CategoriesManager(hr);
    if (FAILED(hr))
        return hr;
    CATEGORYINFO info;
    info.catid = category;
    info.lcid = kEnglishLocale;
    const std::u16string_view text(description ? description : u"");
    const size_t length = std::min(text.size(), std::size(info.szDescription) - 1);
    std::copy_n(text.begin(), length, info.szDescription);
    info.szDescription[length] = 0;
    return manager->RegisterCategories(1, &info);
}

HRESULT RegisterClassCategory(REFCLSID clsid, REFCATID category)
{
    HRESULT hr = S_OK;
    const CComPtr<ICatRegister> manager = CategoriesManager(hr);
    if (FAILED(hr))
        return hr;
    CATID categories[] = {category};
    return manager->RegisterClassImplCategories(clsid, 1, categories);
}

HRESULT UnregisterClassCategory(REFCLSID clsid, REFCATID category)
{
    HRESULT hr = S_OK;
    const CComPtr<ICatRegister> manager = CategoriesManager(hr);
    if (FAILED(hr))
        return hr;
    CATID categories[] = {category};
    return manager->UnRegisterClassImplCategories(clsid, 1, categories);
}

STDAPI DllCanUnloadNow()
{
    return GetComModule().CanUnloadNow();
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** result)
{
    return GetComModule().GetClassObject(clsid, riid, result);
}

STDAPI DllRegisterServer()
{
    const CString path = GetComModule().GetModuleFileName();
    if (path.IsEmpty() || FAILED(RegisterTypeLib(kMltWebUploadTypeLib, path)))
        return SELFREG_E_TYPELIB;
    if (FAILED(GetComModule().RegisterServer(FALSE)))
        return SELFREG_E_CLASS;
    const struct {
        const CATID& category;
        const char16_t* description;
    } categories[] = {
        {CATID_SafeForInitializing, u"Controls safely initializable from persistent data!"},
        {CATID_SafeForScripting, u"Controls safely scriptable!"},
    };
    for (const auto& [category, description] : categories) {
        if (const HRESULT hr = RegisterComponentCategory(category, description); FAILED(hr))
            return hr;
        if (const HRESULT hr = RegisterClassCategory(CLSID_MltWebUploadCtrl, category); FAILED(hr))
            return hr;
    }
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    for (const CATID& category : {CATID_SafeForInitializing, CATID_SafeForScripting})
        if (const HRESULT hr = UnregisterClassCategory(CLSID_MltWebUploadCtrl, category); FAILED(hr))
            return hr;
    if (FAILED(UnRegisterTypeLib(kMltWebUploadTypeLib)))
        return SELFREG_E_TYPELIB;
    if (FAILED(GetComModule().UnregisterServer(FALSE)))
        return SELFREG_E_CLASS;
    return S_OK;
}
