/*
 * Registers and unregisters the built library against a temporary registry and data folder, then
 * compares complete dumps of both registry roots, so an extra line fails a test just as a missing
 * one does. The desktop entry is checked as a file beside them. XDG_DATA_HOME points to the
 * temporary folder before the library is loaded. Two tests go further: one creates the object
 * through its registered ProgID, the other calls the registration function directly with an empty
 * path.
 */
#include "ComRuntime.h"
#include "ComTestSupport.h"
#include "DesktopAction.h"
#include "FileSystem.h"
#include "MltJet.h"
#include "MltShellModule.h"
#include "ServerLibrary.h"
#include "ShellExtTestValues.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::AppendLines;
using mlt::test::DumpRegistry;
using mlt::test::TypeLibraryLines;
using Lines = std::vector<std::string>;

// The ids are written out, not taken from MltShellTypeLib.h, so a changed id makes these tests
// fail.
const std::string kClassKey = "HKCR\\CLSID\\{DAF705D9-3B82-4163-A815-42AF34D03305}";
const std::string kInterfaceKey = "HKCR\\Interface\\{F43AB3D2-915B-43D7-83B1-821627257C72}";
const std::string kLibId = "{6C7D1D54-B948-4314-8C61-D4692E1561E5}";
const std::string kMenuExtKey = "HKCU\\Software\\Microsoft\\Internet Explorer\\MenuExt";

std::string LibraryFolder()
{
    return WideToUtf8(PathFolder(Utf8ToCString(kLibrary)));
}

class RegistrationTest : public testing::Test {
protected:
    RegistrationTest() : m_dataHome("XDG_DATA_HOME", WideToUtf8(m_dataFolder.Path()))
    {
        EXPECT_EQ(m_library.Load(Utf8ToCString(kLibrary)), S_OK) << m_library.Error();
    }
    // Runs before the members are destroyed and lets COM unload a library that CoCreateInstance
    // loaded and nothing uses any more.
    ~RegistrationTest() override { CoFreeUnusedLibraries(); }

    // Members are destroyed in reverse order: the library goes first, then the environment, the
    // folder and the registry.
    mlt::test::CTempRegistry m_registry;
    mlt::test::CTempFolder m_dataFolder;
    mlt::test::CScopedEnvironment m_dataHome;
    CServerLibrary m_library;
};

TEST_F(RegistrationTest, RegisteringWritesTheClassTheHandlerAndTheBrowserEntry)
{
    ASSERT_EQ(m_library.RegisterServer(), S_OK);
    // In the dump's order: a key, its values with @ for the default one, then its subkeys.
    Lines expected{
        "HKCR\\*",
        "HKCR\\*\\ShellEx",
        "HKCR\\*\\ShellEx\\ContextMenuHandlers",
        "HKCR\\*\\ShellEx\\ContextMenuHandlers\\MltNetscape",
        "HKCR\\*\\ShellEx\\ContextMenuHandlers\\MltNetscape @ = {DAF705D9-3B82-4163-A815-42AF34D03305}",
        "HKCR\\CLSID",
        kClassKey,
        kClassKey + " @ = MltJet Class",
        kClassKey + "\\InprocServer32",
        kClassKey + "\\InprocServer32 @ = " + kLibrary,
        kClassKey + "\\InprocServer32 ThreadingModel = Apartment",
        kClassKey + "\\ProgID",
        kClassKey + "\\ProgID @ = MltShell.MltJet",
        kClassKey + "\\Programmable",
        kClassKey + "\\TypeLib",
        kClassKey + "\\TypeLib @ = " + kLibId,
        kClassKey + "\\VersionIndependentProgID",
        kClassKey + "\\VersionIndependentProgID @ = MltShell.MltJet",
        "HKCR\\Interface",
        kInterfaceKey,
        kInterfaceKey + " @ = IMltJet",
        kInterfaceKey + "\\ProxyStubClsid32",
        kInterfaceKey + "\\ProxyStubClsid32 @ = {00020424-0000-0000-C000-000000000046}",
        kInterfaceKey + "\\TypeLib",
        kInterfaceKey + "\\TypeLib @ = " + kLibId,
        kInterfaceKey + "\\TypeLib Version = 1.0",
        "HKCR\\MltShell.MltJet",
        "HKCR\\MltShell.MltJet @ = MltJet Class",
        "HKCR\\MltShell.MltJet\\CLSID",
        "HKCR\\MltShell.MltJet\\CLSID @ = {DAF705D9-3B82-4163-A815-42AF34D03305}",
        "HKCR\\MltShell.MltJet\\CurVer",
        "HKCR\\MltShell.MltJet\\CurVer @ = MltShell.MltJet",
        "HKCR\\TypeLib",
    };
    AppendLines(expected, TypeLibraryLines(kLibId, "MltShell 1.0 Type Library", kLibrary));
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), expected);
    // No settings key appears here: registration leaves the search host at its default.
    EXPECT_EQ(DumpRegistry(HKEY_CURRENT_USER),
        (Lines{
            "HKCU\\Software",
            "HKCU\\Software\\Microsoft",
            "HKCU\\Software\\Microsoft\\Internet Explorer",
            kMenuExtKey,
            kMenuExtKey + "\\Mirelto明星搜",
            kMenuExtKey + "\\Mirelto明星搜 @ = " + LibraryFolder() + "/Mlt_SearchPic.htm",
            kMenuExtKey + "\\Mirelto明星搜 contexts = dword:2",
        }));
    EXPECT_TRUE(IsRegularFile(DesktopActionPath()));
    EXPECT_EQ(DesktopActionPath(), m_dataFolder.File(u"applications/MltShell.MltJet.desktop"));
}

TEST_F(RegistrationTest, UnregisteringLeavesOnlyTheSharedKeys)
{
    ASSERT_EQ(m_library.RegisterServer(), S_OK);
    ASSERT_EQ(m_library.UnregisterServer(), S_OK);
    // Keys that other programs also register under stay, though empty; the library's own keys
    // below them are gone, and so is its ProgID.
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT),
        (Lines{"HKCR\\*", "HKCR\\*\\ShellEx", "HKCR\\*\\ShellEx\\ContextMenuHandlers", "HKCR\\CLSID", "HKCR\\Interface",
            "HKCR\\TypeLib"}));
    EXPECT_EQ(DumpRegistry(HKEY_CURRENT_USER),
        (Lines{"HKCU\\Software", "HKCU\\Software\\Microsoft", "HKCU\\Software\\Microsoft\\Internet Explorer",
            kMenuExtKey}));
    EXPECT_FALSE(PathExists(DesktopActionPath()));
}

TEST_F(RegistrationTest, TheObjectIsCreatedByItsProgIdThroughTheRegistry)
{
    // The ProgID and the library's path are both looked up in the registry, so registration comes
    // first.
    ASSERT_EQ(m_library.RegisterServer(), S_OK);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"MltShell.MltJet", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MltJet);
    CComPtr<IMltJet> jet;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IMltJet, jet.ReceiveVoid()), S_OK);
    CComPtr<IContextMenu> menu;
    CComPtr<IShellExtInit> init;
    EXPECT_EQ(jet.QueryInterface(menu), S_OK);
    EXPECT_EQ(jet.QueryInterface(init), S_OK);
    // The object came from COM, not from m_library, yet it counts here: both reach the same loaded
    // library.
    EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE);
    // Three pointers hold the one object, so all must be released before the library reports
    // itself unused.
    jet.Release();
    menu.Release();
    init.Release();
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK);
}

TEST_F(RegistrationTest, WithoutItsOwnPathTheLibraryRegistersNothing)
{
    // Called directly because RegisterServer takes no path; an empty one stands for a path that is
    // not known.
    EXPECT_EQ(RegisterMltShell(CString()), E_FAIL);
    // Not even the shared keys are created.
    EXPECT_TRUE(DumpRegistry(HKEY_CLASSES_ROOT).empty());
    EXPECT_TRUE(DumpRegistry(HKEY_CURRENT_USER).empty());
    EXPECT_FALSE(PathExists(DesktopActionPath()));
}

} // namespace
