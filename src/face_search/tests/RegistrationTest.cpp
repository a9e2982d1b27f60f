/*
 * Checks what the face library writes to the registry, what it takes away again, and how the
 * registered object behaves when created through COM. The registry is compared as text:
 * DumpRegistry gives a line for each key and value, and the tests hold that against full lists.
 * The object test goes the way a client does, from ProgID to class id to instance, and ends by
 * releasing its references to see the library become unloadable.
 */
#include "ComPtr.h"
#include "ComRuntime.h"
#include "ComTestSupport.h"
#include "ComponentCategories.h"
#include "MltFaceTypeLib.h"
#include "OleControl.h"
#include "ServerLibrary.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::AppendLines;
using mlt::test::DumpRegistry;
using mlt::test::TypeLibraryLines;
using Lines = std::vector<std::string>;

const std::string kLibrary = MLT_FACE_LIBRARY_PATH;
// Written out as text and not taken from the library's headers, so a changed identifier there
// shows up as a difference in the dump.
const std::string kClassKey = "HKCR\\CLSID\\{C0CDB765-F11A-4364-866D-5494BBF001E5}";
const std::string kInterfaceKey = "HKCR\\Interface\\{206B7558-DE73-4703-B437-6E934E47BE65}";
const std::string kLibId = "{DAD9B776-DFDE-4136-A405-3B25CAAE8E18}";
const std::string kProgIdKey = "HKCR\\MltFace.MltFaceDetect";

class RegistrationTest : public mlt::test::CServerLibraryTest {
protected:
    RegistrationTest() : CServerLibraryTest(kLibrary) {}
};

TEST_F(RegistrationTest, RegisteringWritesTheClassItsProgIdTwiceAndTheTypeLibrary)
{
    ASSERT_EQ(m_library.RegisterServer(), S_OK);
    // A line is a key alone, "key @ = text" for its default value or "key Name = text" for a named
    // one. The comparison is exact, so an extra key, a missing one or another order fails the
    // test.
    Lines expected{
        "HKCR\\CLSID",
        kClassKey,
        kClassKey + " @ = MltFaceDetect Class",
        kClassKey + "\\Control",
        kClassKey + "\\InprocServer32",
        kClassKey + "\\InprocServer32 @ = " + kLibrary,
        kClassKey + "\\InprocServer32 ThreadingModel = Apartment",
        kClassKey + "\\Insertable",
        kClassKey + "\\MiscStatus",
        kClassKey + "\\MiscStatus @ = 0",
        kClassKey + "\\MiscStatus\\1",
        kClassKey + "\\MiscStatus\\1 @ = 132497",
        kClassKey + "\\ProgID",
        kClassKey + "\\ProgID @ = MltFace.MltFaceDetect",
        kClassKey + "\\Programmable",
        kClassKey + "\\ToolboxBitmap32",
        kClassKey + "\\ToolboxBitmap32 @ = " + kLibrary + ", 102",
        kClassKey + "\\TypeLib",
        kClassKey + "\\TypeLib @ = " + kLibId,
        kClassKey + "\\Version",
        kClassKey + "\\Version @ = 1.0",
        kClassKey + "\\VersionIndependentProgID",
        kClassKey + "\\VersionIndependentProgID @ = MltFace.MltFaceDetect",
        "HKCR\\Interface",
        kInterfaceKey,
        kInterfaceKey + " @ = IMltFaceDetect",
        kInterfaceKey + "\\ProxyStubClsid32",
        kInterfaceKey + "\\ProxyStubClsid32 @ = {00020424-0000-0000-C000-000000000046}",
        kInterfaceKey + "\\TypeLib",
        kInterfaceKey + "\\TypeLib @ = " + kLibId,
        kInterfaceKey + "\\TypeLib Version = 1.0",
        kProgIdKey,
        kProgIdKey + " @ = MltFaceDetect Class",
        kProgIdKey + "\\CLSID",
        kProgIdKey + "\\CLSID @ = {C0CDB765-F11A-4364-866D-5494BBF001E5}",
        kProgIdKey + "\\CurVer",
        kProgIdKey + "\\CurVer @ = MltFace.MltFaceDetect",
        "HKCR\\TypeLib",
    };
    // The type library's lines come last because its key sorts after the others in the dump.
    AppendLines(expected, TypeLibraryLines(kLibId, "MltFace 1.0 Type Library", kLibrary));
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), expected);
    // Registering writes to the classes root and leaves nothing under the current user.
    EXPECT_TRUE(DumpRegistry(HKEY_CURRENT_USER).empty());
}

TEST_F(RegistrationTest, UnregisteringLeavesOnlyTheSharedKeys)
{
    ASSERT_EQ(m_library.RegisterServer(), S_OK);
    EXPECT_EQ(m_library.UnregisterServer(), S_OK);
    // The three parent keys are shared with other classes, so they stay, while everything the
    // library put below them is gone.
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), (Lines{"HKCR\\CLSID", "HKCR\\Interface", "HKCR\\TypeLib"}));
    // Nothing left to unregister: still S_OK.
    EXPECT_EQ(m_library.UnregisterServer(), S_OK);
}

TEST_F(RegistrationTest, TheObjectIsCreatedByItsProgIdAndVouchesOnlyForItsDispatchInterface)
{
    ASSERT_EQ(m_library.RegisterServer(), S_OK);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(kMltFaceProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MltFaceDetect);
    CComPtr<IDispatch> object;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.ReceiveVoid()), S_OK);
    CComPtr<IObjectSafety> safety;
    ASSERT_EQ(object.QueryInterface(safety), S_OK);
    // The same option is accepted for IDispatch and refused for the object's own interface, so a
    // caller gets the promise for scripting calls alone.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(
                  IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER),
        S_OK);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(
                  IID_IMltFaceDetect, INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER),
        E_NOINTERFACE);
    // It is not in the safe category: a browser must ask the object.
    CComPtr<ICatInformation> categories;
    ASSERT_EQ(CreateComponentCategoriesManager(IID_ICatInformation, categories.ReceiveVoid()), S_OK);
    const CATID safe[] = {CATID_SafeForScripting};
    // Asks about one implemented category and no required ones; S_OK would mean that the class is
    // listed in it.
    EXPECT_NE(categories->IsClassOfCategories(clsid, 1, safe, 0, nullptr), S_OK);
    EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE);
    // Both pointers hold a reference to the object, so both must go before the library reports
    // that it can be unloaded.
    object.Release();
    safety.Release();
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK);
}

} // namespace
