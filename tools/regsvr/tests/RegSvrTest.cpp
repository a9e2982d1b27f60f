/*
 * Runs the regsvr program against a temporary registry and checks its exit status and whether the
 * test server's class key appears and goes again.
 */
#include "ComTestSupport.h"
#include "Registry.h"

#include <gtest/gtest.h>

namespace {

int RunRegsvr(std::vector<std::string> arguments)
{
    // The program's own path goes first, ahead of the arguments under test.
    arguments.insert(arguments.begin(), MLT_REGSVR_PATH);
    return mlt::test::RunProgram(arguments);
}

bool ClassRegistered()
{
    CRegKey key;
    return key.Open(HKEY_CLASSES_ROOT, u"CLSID\\{5B1C2E70-4D3A-4F1B-9C8E-2A6F0B7D1E01}\\InprocServer32", KEY_READ)
        == ERROR_SUCCESS;
}

TEST(RegSvrTest, RegistersAndUnregistersALibrary)
{
    mlt::test::CTempRegistry registry;
    EXPECT_EQ(RunRegsvr({"-s", MLT_TEST_SERVER_PATH}), 0);
    EXPECT_TRUE(ClassRegistered());
    // The slash form of the options has to work like the dash form.
    EXPECT_EQ(RunRegsvr({"/u", "/s", MLT_TEST_SERVER_PATH}), 0);
    EXPECT_FALSE(ClassRegistered());
}

TEST(RegSvrTest, ReportsWhatWentWrong)
{
    mlt::test::CTempRegistry registry;
    EXPECT_EQ(RunRegsvr({}), 1);
    EXPECT_EQ(RunRegsvr({"-s", "a.so", "b.so"}), 1);
    EXPECT_EQ(RunRegsvr({"-s", "/nowhere/missing.so"}), 3);
    // This library loads but is refused as no component library, hence 4 and not 3.
    EXPECT_EQ(RunRegsvr({"-s", MLT_PLATFORM_COM_PATH}), 4);

    // A registry that cannot be written makes registration fail.
    mlt::test::WriteFileBytes(registry.FilePath(), "damaged\n");
    EXPECT_EQ(RunRegsvr({"-s", MLT_TEST_SERVER_PATH}), 5);
}

} // namespace
