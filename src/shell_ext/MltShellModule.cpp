// The module of the MltShell library and its four exported entry points. Registering records the class, its type
// library and the browser's image-menu entry, and installs the file manager's entry that reaches the class.

#include "MltShellModule.h"
#include "ComObject.h"
#include "DesktopAction.h"
#include "FileSystem.h"
#include "MltJet.h"
#include "Registry.h"

namespace {

constexpr ObjectMapEntry kObjectMap[] = {ObjectEntry<CMltJet>()};

constexpr const char16_t* kMenuExtensionsKey = u"Software\\Microsoft\\Internet Explorer\\MenuExt";
// The browser's image context.
constexpr DWORD kImageContext = 2;

} // namespace

CComModule& GetComModule()
{
    static CComModule module(kObjectMap, &kMltShellTypeLib, kObjectMap);
    return module;
}

CString MltShellHostPath(const CString& modulePath)
{
    return PathJoin(PathFolder(modulePath), u"MltShellHost");
}

HRESULT RegisterMltShell(const CString& modulePath)
{
    // Without its own file name the library cannot say where it is, and registers nothing.
    if (modulePath.IsEmpty())
        return E_FAIL;
    CRegKey menuEntry;
    if (menuEntry.Create(HKEY_CURRENT_USER, CString(kMenuExtensionsKey) + u"\\" + CMltJet::kMenuText, KEY_WRITE)
        == ERROR_SUCCESS) {
        menuEntry.SetStringValue(nullptr, PathJoin(PathFolder(modulePath), u"Mlt_SearchPic.htm"));
        menuEntry.SetDWORDValue(u"contexts", kImageContext);
    }
    const HRESULT hr = GetComModule().RegisterServer(TRUE);
    if (FAILED(hr))
        return hr;
    return InstallDesktopAction(MltShellHostPath(modulePath), modulePath) ? hr : SELFREG_E_CLASS;
}

HRESULT UnregisterMltShell()
{
    CRegKey menuExtensions;
    if (menuExtensions.Open(HKEY_CURRENT_USER, kMenuExtensionsKey, KEY_WRITE) == ERROR_SUCCESS)
        menuExtensions.DeleteSubKey(CMltJet::kMenuText);
    RemoveDesktopAction();
    return GetComModule().UnregisterServer(TRUE);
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
    return RegisterMltShell(GetComModule().GetModuleFileName());
}

STDAPI DllUnregisterServer()
{
    return UnregisterMltShell();
}
