/*
 * Tests the registry calls and the CRegKey wrapper over a registry that is kept in one file. The
 * fixture points each test at a temporary registry. Results are checked through return codes,
 * through the dumped tree and, for damaged files, through the file's bytes, inode and size. The
 * last test starts a second process to show that writers at work together keep each other's
 * entries.
 */
#include "Registry.h"

#include "ComTestSupport.h"
#include "FileSystem.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using mlt::test::CTempRegistry;
using mlt::test::DumpRegistry;

class RegistryTest : public testing::Test {
protected:
    CTempRegistry m_registry;
};

TEST_F(RegistryTest, KeysAndValuesPersistInTheFile)
{
    {
        CRegKey key;
        DWORD disposition = 0;
        HKEY created = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", KEY_WRITE, &created, &disposition), ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
        // The wrapper takes over the raw handle and closes it at the end of the block, before the
        // file is examined.
        key.m_hKey = created;
        // A null name means the key's default value, shown as "@" in the dump.
        EXPECT_EQ(key.SetStringValue(nullptr, u"default"), ERROR_SUCCESS);
        EXPECT_EQ(key.SetStringValue(u"Name", u"明星"), ERROR_SUCCESS);
        EXPECT_EQ(key.SetDWORDValue(u"contexts", 2), ERROR_SUCCESS);
        // Value names ignore case, so this overwrites "Name"; the dump shows that the first
        // spelling is kept.
        EXPECT_EQ(key.SetStringValue(u"name", u"replaced"), ERROR_SUCCESS);
    }
    EXPECT_TRUE(IsRegularFile(m_registry.FilePath()));
    EXPECT_EQ(DumpRegistry(HKEY_CURRENT_USER),
        (std::vector<std::string>{"HKCU\\Software", "HKCU\\Software\\Test", "HKCU\\Software\\Test @ = default",
            "HKCU\\Software\\Test Name = replaced", "HKCU\\Software\\Test contexts = dword:2"}));

    CRegKey key;
    // Key paths ignore case as well.
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, u"SOFTWARE\\test", KEY_READ), ERROR_SUCCESS);
    CString text;
    DWORD number = 0;
    EXPECT_EQ(key.QueryStringValue(u"NAME", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"replaced");
    EXPECT_EQ(key.QueryDWORDValue(u"contexts", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 2u);
    EXPECT_EQ(key.QueryStringValue(u"missing", text), ERROR_FILE_NOT_FOUND);
    // The value exists but holds text, which is a different error from a missing value.
    EXPECT_EQ(key.QueryDWORDValue(u"Name", number), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, QueryTellsTheSizeAndRefusesASmallBuffer)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Sizes"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(u"text", u"abc"), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"text", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // Sizes are in bytes: three characters and the terminator at two bytes each make 8.
    EXPECT_EQ(size, 8u);
    char16_t small[2];
    // The size goes both ways: 4 bytes are offered, and the 8 that are needed come back with the
    // error.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, u"text", &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
}

TEST_F(RegistryTest, DeletingAKeyWithSubkeysNeedsTheTreeCall)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, u"Parent\\Child\\Grandchild"), ERROR_SUCCESS);
    // Creating the path made all three levels, so Parent has a subkey and the plain delete
    // refuses.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Parent"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u"Parent"), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(DumpRegistry(HKEY_CLASSES_ROOT).empty());

    // The handle still open names a key that is gone.
    EXPECT_EQ(key.SetStringValue(nullptr, u"x"), ERROR_KEY_DELETED);
    // A handle to a deleted key can still be closed, but only once.
    EXPECT_EQ(RegCloseKey(key.m_hKey), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key.m_hKey), ERROR_INVALID_HANDLE);
    // Cleared so that the wrapper's destructor does not close the handle yet again.
    key.m_hKey = nullptr;
}

TEST_F(RegistryTest, BadNamesAndHandlesAreRefused)
{
    HKEY key = nullptr;
    // The text is a, two backslashes, b, which leaves an empty key name in the middle.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"a\\\\b", KEY_WRITE, &key), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"missing", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(
        RegOpenKeyExW(reinterpret_cast<HKEY>(std::uintptr_t{12345}), nullptr, KEY_READ, &key), ERROR_INVALID_HANDLE);
    // A null subkey means everything below the root, and having nothing to delete counts as
    // success.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);
    const BYTE threeBytes[3] = {};
    // A REG_DWORD must have exactly four bytes.
    EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"x", REG_DWORD, threeBytes, 3), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, ADamagedFileIsReportedAndNeverOverwritten)
{
    const std::string damaged = "this is not the registry\n";
    mlt::test::WriteFileBytes(m_registry.FilePath(), damaged);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", KEY_READ, &key), ERROR_BADDB);
    // Creating a key normally writes the file, so this is the call that could destroy the damaged
    // contents.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", KEY_WRITE, &key), ERROR_BADDB);
    EXPECT_EQ(mlt::test::ReadFileBytes(m_registry.FilePath()), damaged);
}

// A file grown by a fault to gigabytes, or a pipe another program left in its place: neither is waited on nor read
// into memory.
TEST_F(RegistryTest, AHugeFileOrAPipeInItsPlaceIsReportedAndNeverOverwritten)
{
    const std::string path = WideToUtf8(m_registry.FilePath());
    // Stretches an empty file to 2 to the power of 40 bytes. Where the file system supports holes,
    // this takes up almost no disk space.
    const auto huge = [&] {
        mlt::test::WriteFileBytes(m_registry.FilePath(), "");
        return ::truncate(path.c_str(), std::int64_t{1} << 40) == 0;
    };
    // Opening a pipe for reading normally blocks until a writer appears, so a plain open would
    // hang the test.
    const auto pipe = [&] { return ::mkfifo(path.c_str(), 0600) == 0; };
    // Each round removes the path first; otherwise mkfifo would fail on the file left by the round
    // before.
    for (const auto& make : {std::function<bool()>(huge), std::function<bool()>(pipe)}) {
        ::unlink(path.c_str());
        ASSERT_TRUE(make());
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", KEY_READ, &key), ERROR_BADDB);
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", KEY_WRITE, &key), ERROR_BADDB);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // An equal inode shows that no new file was renamed over the old one, an equal size that
        // nothing was added or cut off.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

TEST_F(RegistryTest, TheFileComesFromTheSetting)
{
    EXPECT_EQ(GetRegistryFilePath(), m_registry.FilePath());
    // The fixture's own setting has to be overridden before the configuration directory can decide
    // the path. Both overrides end with the scope.
    mlt::test::CScopedEnvironment noSetting(kRegistryFileVariable, "");
    mlt::test::CScopedEnvironment config("XDG_CONFIG_HOME", "/config/home");
    EXPECT_EQ(GetRegistryFilePath(), u"/config/home/mirelto/registry");
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kValuesEach = 40;
    // Reports failure by return value because it also runs in the child, whose gtest failures the
    // parent would never see.
    const auto writeValues = [](const char16_t* keyName) {
        CRegKey key;
        if (key.Create(HKEY_CURRENT_USER, keyName) != ERROR_SUCCESS)
            return false;
        for (int i = 0; i < kValuesEach; ++i) {
            CString name;
            name.Format(u"value%d", i);
            if (key.SetDWORDValue(name, static_cast<DWORD>(i)) != ERROR_SUCCESS)
                return false;
        }
        return true;
    };
    // The child starts as a copy of this process, settings included, so both write to the same
    // registry file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must end here, or it would go on to run the remaining tests. _exit also skips
    // destructors, which could remove the temporary registry while the parent still uses it.
    if (child == 0)
        ::_exit(writeValues(u"Child") ? 0 : 1);
    EXPECT_TRUE(writeValues(u"Parent"));
    int status = 0;
    // The values may be counted only after the child has finished writing.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (const char16_t* keyName : {u"Child", u"Parent"}) {
        CRegKey key;
        ASSERT_EQ(key.Open(HKEY_CURRENT_USER, keyName, KEY_READ), ERROR_SUCCESS);
        DWORD values = 0;
        ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, &values), ERROR_SUCCESS);
        // All 40 values must be there under both keys. A process that saved a stale copy of the
        // file would have wiped out entries of the other.
        EXPECT_EQ(values, static_cast<DWORD>(kValuesEach)) << WideToUtf8(keyName);
    }
}

} // namespace
