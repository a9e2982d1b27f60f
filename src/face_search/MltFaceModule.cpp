// The module of the MltFace library and its four exported entry points. Registering runs the library's registry
// script and records its type library; the class declares itself safe for scripting through IObjectSafety, so
// no component category is registered.

#include "ComObject.h"
#include "MltFaceDetect.h"

namespace {

constexpr ObjectMapEntry kObjectMap[] = {ObjectEntry<CMltFaceDetect>()};

} // namespace

CComModule& GetComModule()
{
    static CComModule module(kObjectMap, &kMltFaceTypeLib, kObjectMap);
    return module;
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
    return GetComModule().RegisterServer(TRUE);
}

STDAPI DllUnregisterServer()
{
    GetComModule().UnregisterServer(TRUE);
    return S_OK;
}
