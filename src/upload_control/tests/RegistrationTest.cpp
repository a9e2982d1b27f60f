/*
 * Loads the built control library, calls its registration entry points and compares complete dumps
 * of the test registry with the expected lines. Since whole dumps are compared, a key too many
 * fails a test as surely as a missing one, and the order of the lines counts. Further tests create
 * the control and its property page through the registered entries, and check which error a
 * damaged registry gives.
 */
#include "ComPtr.h"
#include "ComRuntime.h"
#include "ComTestSupport.h"
#include "MltWebUploadTypeLib.h"
#include "ServerLibrary.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::AppendLines;
using mlt::test::DumpRegistry;
using mlt::test::TypeLibraryLines;
using Lines = std::vector<std::string>;

// The same string is used to load the library and to compare the registered paths, so both must
// spell the path alike.
const std::string kLibrary = MLT_UPLOAD_LIBRARY_PATH;
// These keys follow the dump's notation: a key stands alone on its line, a value follows its key
// as "name = data", and "@" names the default value.
const std::string kControlKey = "HKCR\\CLSID\\{4623F9E9-9E04-4165-BC4E-F22C2B755B02}";
const std::string kPageKey = "HKCR\\CLSID\\{19494E96-4ADA-455C-9DB2-561D6E03673D}";
const std::string kCategoriesKey = "HKCR\\Component Categories";
const std::string kScriptingCategory = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
const std::string kInitializingCategory = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";
const std::string kDispatchKey = "HKCR\\Interface\\{89E4A607-8F54-4D66-A058-416CDE94900A}";
const std::string kEventsKey = "HKCR\\Interface\\{76517588-79A6-48BA-BAA0-43C73F3347D9}";
const std::string kLibId = "{B0C9A90C-32E7-4574-A3E0-F3B60A9AAA81}";
const std::string kProgIdKey = "HKCR\\MLTWEBUPLOAD.MltWebUploadCtrl.1";

// The component categories the control is registered in, with their names.
Lines CategoryLines()
{
    // Parents come before their children and siblings in sorted order, as the dump lists them. The
    // value name 409 is the hexadecimal locale identifier of US English, under which the
    // category's description is stored.
    return {
        kCategoriesKey,
        kCategoriesKey + "\\" + kScriptingCategory,
        kCategoriesKey + "\\" + kScriptingCategory + " 409 = Controls safely scriptable!",
        kCategoriesKey + "\\" + kInitializingCategory,
        kCategoriesKey + "\\" + kInitializingCategory + " 409 = Controls safely initializable from persistent data!",
    };
}

class RegistrationTest : public mlt::test::CServerLibraryTest {
protected:
    RegistrationTest() : CServerLibraryTest(kLibrary) {}
};

TEST_F(RegistrationTest, RegisteringWritesTheClassesTheTypeLibraryAndTheCategories)
{
    ASSERT_EQ(m_library.RegisterServer(), S_OK);
    // The property page comes before the control because its class identifier sorts first,
    // 19494E96 before 4623F9E9. A key's own values stand before its subkeys.
    Lines expected{
        "HKCR\\CLSID",
        kPageKey,
        kPageKey + " @ = MltWebUpload Property Page",
        kPageKey + "\\InprocServer32",
        kPageKey + "\\InprocServer32 @ = " + kLibrary,
        kPageKey + "\\InprocServer32 ThreadingModel = Apartment",
        kControlKey,
        kControlKey + " @ = MltUpload",
        kControlKey + "\\Control",
        kControlKey + "\\Implemented Categories",
        kControlKey + "\\Implemented Categories\\" + kScriptingCategory,
        kControlKey + "\\Implemented Categories\\" + kInitializingCategory,
        kControlKey + "\\InprocServer32",
        kControlKey + "\\InprocServer32 @ = " + kLibrary,
        kControlKey + "\\InprocServer32 ThreadingModel = Apartment",
        kControlKey + "\\MiscStatus",
        kControlKey + "\\MiscStatus @ = 0",
        kControlKey + "\\MiscStatus\\1",
        kControlKey + "\\MiscStatus\\1 @ = 132497",
        kControlKey + "\\ProgID",
        kControlKey + "\\ProgID @ = MLTWEBUPLOAD.MltWebUploadCtrl.1",
        kControlKey + "\\ToolboxBitmap32",
        kControlKey + "\\ToolboxBitmap32 @ = " + kLibrary + ", 3",
        kControlKey + "\\TypeLib",
        kControlKey + "\\TypeLib @ = " + kLibId,
        kControlKey + "\\Version",
        kControlKey + "\\Version @ = 1.0",
    };
    // The blocks are appended in the dump's order, CLSID, Component Categories, Interface, the
    // program identifier, TypeLib, so a new block has to go in at its sorted place.
    AppendLines(expected, CategoryLines());
    AppendLines(expected,
        {
            "HKCR\\Interface",
            kEventsKey,
            kEventsKey + " @ = _DMltWebUploadEvents",
            kEventsKey + "\\TypeLib",
            kEventsKey + "\\TypeLib @ = " + kLibId,
            kEventsKey + "\\TypeLib Version = 1.0",
            kDispatchKey,
            kDispatchKey + " @ = _DMltWebUpload",
            kDispatchKey + "\\TypeLib",
            kDispatchKey + "\\TypeLib @ = " + kLibId,
            kDispatchKey + "\\TypeLib Version = 1.0",
            kProgIdKey,
            kProgIdKey + " @ = MltUpload",
            kProgIdKey + "\\CLSID",
            kProgIdKey + "\\CLSID @ = {4623F9E9-9E04-4165-BC4E-F22C2B755B02}",
            "HKCR\\TypeLib",
        });
    AppendLines(expected, TypeLibraryLines(kLibId, "MltWebUpload ActiveX Control module", kLibrary));
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), expected);
    // Registration is for the whole machine and must leave nothing under the current user.
    EXPECT_TRUE(DumpRegistry(HKEY_CURRENT_USER).empty());
}

TEST_F(RegistrationTest, UnregisteringLeavesOnlyTheSharedKeys)
{
    ASSERT_EQ(m_library.RegisterServer(), S_OK);
    ASSERT_EQ(m_library.UnregisterServer(), S_OK);
    // The categories are the system's, shared by every control that implements them.
    Lines expected{"HKCR\\CLSID"};
    AppendLines(expected, CategoryLines());
    // The parent keys stay behind, empty of anything that belongs to this library, because other
    // components register below them too.
    AppendLines(expected, {"HKCR\\Interface", "HKCR\\TypeLib"});
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), expected);
}

TEST_F(RegistrationTest, TheControlAndItsPageAreCreatedThroughTheRegistry)
{
    ASSERT_EQ(m_library.RegisterServer(), S_OK);
    CLSID clsid;
    // The class identifier is looked up by name in the registry, not taken from the header, so the
    // lookup depends on what RegisterServer wrote.
    ASSERT_EQ(CLSIDFromProgID(kMltWebUploadProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MltWebUploadCtrl);
    CComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.ReceiveVoid()), S_OK);
    CComPtr<DMltWebUpload> upload;
    // This is a second reference to the same control object, not another object, and it has to be
    // released as well before the library can unload.
    EXPECT_EQ(control.QueryInterface(upload), S_OK);
    CComPtr<IUnknown> page;
    EXPECT_EQ(
        CoCreateInstance(CLSID_MltWebUploadPropPage, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, page.ReceiveVoid()),
        S_OK);
    // Live objects keep the library loaded. S_FALSE is a success code, so the exact value is
    // compared; a test for success alone could not tell it from S_OK.
    EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE);
    // All three references must go before the next check, as any one left would hold the library.
    control.Release();
    upload.Release();
    page.Release();
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK);
}

TEST_F(RegistrationTest, AFailingRegistryFailsTheTypeLibraryStepFirst)
{
    // Overwriting the registry's file with text it cannot read makes registry access fail. The
    // type library error, rather than the one for classes, shows that this step runs before the
    // classes are written.
    mlt::test::WriteFileBytes(m_registry.FilePath(), "damaged\n");
    EXPECT_EQ(m_library.RegisterServer(), SELFREG_E_TYPELIB);
}

} // namespace
