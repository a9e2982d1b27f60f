/*
 * Exercises a real component library from loading to unloading: CServerLibrary loads it and calls
 * its registration, the COM functions then find it through the registry, and the unload state
 * follows the objects alive. The fixture gives each test a temporary registry, so registration
 * starts from nothing and its effects can be compared line by line with DumpRegistry. Creating an
 * object needs the registration to have been done first.
 */
#include "ServerLibrary.h"

#include "ComPtr.h"
#include "ComRuntime.h"
#include "ComTestSupport.h"
#include "FileSystem.h"
#include "TestServerTypes.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::DumpRegistry;
using Lines = std::vector<std::string>;

class ServerLibraryTest : public testing::Test {
protected:
    // This body runs before m_registry is destroyed, so unused libraries are released while the
    // temporary registry is still in force.
    ~ServerLibraryTest() override { CoFreeUnusedLibraries(); }

    mlt::test::CTempRegistry m_registry;
};

TEST_F(ServerLibraryTest, OnlyAComponentLibraryLoads)
{
    CServerLibrary library;
    EXPECT_EQ(library.Load(u"/nowhere/missing.so"), CO_E_DLLNOTFOUND);
    EXPECT_FALSE(library.Error().empty());
    // This file exists but is no component server, hence a different error from the missing file
    // above.
    EXPECT_EQ(library.Load(CString(MLT_PLATFORM_COM_PATH)), CO_E_ERRORINDLL);
    EXPECT_FALSE(library.IsLoaded());
    // Both loads failed, so there is no library to call and registration must be refused.
    EXPECT_EQ(library.RegisterServer(), E_UNEXPECTED);
    EXPECT_EQ(library.Load(CString(MLT_TEST_SERVER_PATH)), S_OK);
    // No object has been created yet, so a freshly loaded library may go at once.
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

TEST_F(ServerLibraryTest, RegistrationRecordsTheClassAndTheTypeLibraryAndTakesThemBack)
{
    CServerLibrary library;
    ASSERT_EQ(library.Load(CString(MLT_TEST_SERVER_PATH)), S_OK);
    ASSERT_EQ(library.RegisterServer(), S_OK);
    const std::string module = MLT_TEST_SERVER_PATH;
    const std::string clsid = "HKCR\\CLSID\\{5B1C2E70-4D3A-4F1B-9C8E-2A6F0B7D1E01}";
    const std::string iid = "HKCR\\Interface\\{5B1C2E70-4D3A-4F1B-9C8E-2A6F0B7D1E02}";
    const std::string libid = "HKCR\\TypeLib\\{5B1C2E70-4D3A-4F1B-9C8E-2A6F0B7D1E03}";
    // The order is that of DumpRegistry: a key's own line, its values, then its subkeys, depth
    // first. A line with "@" shows the default value.
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT),
        (Lines{
            "HKCR\\CLSID",
            clsid,
            clsid + " @ = Greeter Class",
            clsid + "\\InprocServer32",
            clsid + "\\InprocServer32 @ = " + module,
            clsid + "\\InprocServer32 ThreadingModel = Apartment",
            clsid + "\\ProgID",
            clsid + "\\ProgID @ = ComTest.Greeter",
            "HKCR\\ComTest.Greeter",
            "HKCR\\ComTest.Greeter @ = Greeter Class",
            "HKCR\\ComTest.Greeter\\CLSID",
            "HKCR\\ComTest.Greeter\\CLSID @ = {5B1C2E70-4D3A-4F1B-9C8E-2A6F0B7D1E01}",
            "HKCR\\Interface",
            iid,
            iid + " @ = ITestGreeter",
            iid + "\\ProxyStubClsid32",
            iid + "\\ProxyStubClsid32 @ = {00020424-0000-0000-C000-000000000046}",
            iid + "\\TypeLib",
            iid + "\\TypeLib @ = {5B1C2E70-4D3A-4F1B-9C8E-2A6F0B7D1E03}",
            iid + "\\TypeLib Version = 1.0",
            "HKCR\\TypeLib",
            libid,
            libid + "\\1.0",
            libid + "\\1.0 @ = Greeter 1.0 Type Library",
            libid + "\\1.0\\0",
            libid + "\\1.0\\0\\linux",
            libid + "\\1.0\\0\\linux @ = " + module,
            libid + "\\1.0\\FLAGS",
            libid + "\\1.0\\FLAGS @ = 0",
            libid + "\\1.0\\HELPDIR",
            libid + "\\1.0\\HELPDIR @ = " + WideToUtf8(PathFolder(Utf8ToCString(module))),
        }));

    ASSERT_EQ(library.UnregisterServer(), S_OK);
    // The parent keys shared with other components stay behind, empty; what lay below them and the
    // ProgID key are gone.
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), (Lines{"HKCR\\CLSID", "HKCR\\Interface", "HKCR\\TypeLib"}));
}

TEST_F(ServerLibraryTest, ObjectsAreCreatedByProgIdThroughTheRegistryAndKeepTheLibraryLoaded)
{
    {
        // The library object ends with this block, so the creation below has to find the file
        // through what registration wrote.
        CServerLibrary library;
        ASSERT_EQ(library.Load(CString(MLT_TEST_SERVER_PATH)), S_OK);
        ASSERT_EQ(library.RegisterServer(), S_OK);
    }
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(kTestGreeterProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestGreeter);
    // CoCreateInstance below still uses clsid, so the test also relies on this failed lookup
    // leaving it unchanged.
    EXPECT_EQ(CLSIDFromProgID(u"Nobody.Here", &clsid), REGDB_E_CLASSNOTREG);

    CComPtr<ITestGreeter> greeter;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestGreeter, greeter.ReceiveVoid()), S_OK);
    CComBSTR greeting;
    ASSERT_EQ(greeter->Greet(CComBSTR(u"you"), greeting.Receive()), S_OK);
    EXPECT_EQ(greeting.View(), u"Hello, you");
    // A null name is no error: the call succeeds and hands back a null string, replacing the
    // earlier greeting.
    ASSERT_EQ(greeter->Greet(nullptr, greeting.Receive()), S_OK);
    EXPECT_EQ(greeting.m_str, nullptr);

    // The library that served the object is the one the registry named, and it stays while the object lives.
    CServerLibrary sameLibrary;
    ASSERT_EQ(sameLibrary.Load(CString(MLT_TEST_SERVER_PATH)), S_OK);
    EXPECT_EQ(sameLibrary.CanUnloadNow(), S_FALSE);
    // Must not unload the library while greeter lives; the GetLiveCount call that follows runs
    // code inside it.
    CoFreeUnusedLibraries();
    LONG live = 0;
    ASSERT_EQ(greeter->GetLiveCount(&live), S_OK);
    EXPECT_EQ(live, 1);
    // Gives up the last object, which turns the answer from S_FALSE to S_OK.
    greeter.Release();
    EXPECT_EQ(sameLibrary.CanUnloadNow(), S_OK);

    // Starts as a non-null pointer so that the check below proves a failed creation resets it. The
    // interface's id serves as a class id that is well formed but not registered.
    void* result = &result;
    EXPECT_EQ(
        CoCreateInstance(IID_ITestGreeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &result), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(result, nullptr);
}

TEST_F(ServerLibraryTest, AClassWhoseLibraryIsGoneCannotBeCreated)
{
    CRegKey key;
    // Registers the class by hand with the one key needed to locate its library, without any
    // library being loaded.
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidToString(CLSID_TestGreeter) + u"\\InprocServer32"),
        ERROR_SUCCESS);
    // The null name writes the default value, where the library path belongs. No file is made at
    // that path, so the class is found but its library is not, which gives CO_E_DLLNOTFOUND
    // instead of REGDB_E_CLASSNOTREG.
    ASSERT_EQ(key.SetStringValue(nullptr, m_registry.Folder().File(u"gone.so")), ERROR_SUCCESS);
    CComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.ReceiveVoid()),
        CO_E_DLLNOTFOUND);
}

} // namespace
