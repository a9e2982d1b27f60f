/*
 * Gives tests a private registry and a readable dump of its contents. CTempRegistry points the
 * registry's environment variable at a file in its own temporary folder through
 * CScopedEnvironment, and CServerLibraryTest loads a library on top of that. DumpRegistry walks a
 * root with the registry functions and returns lines that tests compare with expectations built by
 * hand or by TypeLibraryLines.
 */
#include "ComTestSupport.h"

#include "ComRuntime.h"
#include "FileSystem.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>

namespace mlt::test {

CScopedEnvironment::CScopedEnvironment(const char* name, const std::string& value) : m_name(name)
{
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) {
        m_hadValue = true;
        m_oldValue = old;
    }
    ::setenv(name, value.c_str(), 1);
}

CScopedEnvironment::~CScopedEnvironment()
{
    // The flag tells a variable that was set to empty text from one that was absent; an empty
    // m_oldValue alone could not.
    if (m_hadValue)
        ::setenv(m_name.c_str(), m_oldValue.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

// The folder is declared before the environment member, so its path is ready here. Destruction
// runs the other way: the variable is restored before the folder goes.
CTempRegistry::CTempRegistry() : m_environment(kRegistryFileVariable, WideToUtf8(m_folder.File(u"registry"))) {}

CServerLibraryTest::CServerLibraryTest(const std::string& libraryPath)
{
    // EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor. A test body therefore still runs after a failed load.
    EXPECT_EQ(m_library.Load(Utf8ToCString(libraryPath)), S_OK) << m_library.Error();
}

CServerLibraryTest::~CServerLibraryTest()
{
    // Runs before the members are destroyed, so the temporary registry is still in use at this
    // point.
    CoFreeUnusedLibraries();
}

namespace {

// Lists the values of a key, then each subkey followed at once by its own contents. It returns
// void and fills lines because ASSERT_EQ needs a void function; a failed check ends just this
// level.
void DumpKey(HKEY key, const std::string& path, std::vector<std::string>& lines)
{
    for (DWORD index = 0;; ++index) {
        char16_t name[512];
        // Goes in as the room in name and comes out as the length, so it must be set afresh in
        // each round; dataSize below works alike.
        DWORD nameSize = std::size(name);
        DWORD type = 0;
        BYTE data[4096];
        DWORD dataSize = sizeof data;
        const LONG error = RegEnumValueW(key, index, name, &nameSize, &type, data, &dataSize);
        if (error == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(error, ERROR_SUCCESS) << path;
        std::string text;
        if (type == REG_DWORD) {
            DWORD number = 0;
            // Copied because the byte buffer need not be aligned for a DWORD.
            std::memcpy(&number, data, sizeof number);
            text = "dword:" + std::to_string(number);
        } else {
            text = WideToUtf8(reinterpret_cast<const char16_t*>(data));
        }
        std::string line = path;
        line += ' ';
        // A name of length 0 is the key's default value, shown as "@".
        line += nameSize ? WideToUtf8(name) : "@";
        line += " = ";
        line += text;
        lines.push_back(std::move(line));
    }
    for (DWORD index = 0;; ++index) {
        char16_t name[512];
        DWORD nameSize = std::size(name);
        const LONG error = RegEnumKeyExW(key, index, name, &nameSize);
        if (error == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(error, ERROR_SUCCESS) << path;
        const std::string childPath = path + "\\" + WideToUtf8(name);
        lines.push_back(childPath);
        CRegKey child;
        ASSERT_EQ(child.Open(key, name, KEY_READ), ERROR_SUCCESS) << childPath;
        DumpKey(child, childPath, lines);
    }
}

} // namespace

std::vector<std::string> DumpRegistry(HKEY root)
{
    std::vector<std::string> lines;
    // A root other than HKEY_CLASSES_ROOT is labelled HKCU.
    DumpKey(root, root == HKEY_CLASSES_ROOT ? "HKCR" : "HKCU", lines);
    return lines;
}

std::vector<std::string> TypeLibraryLines(
    const std::string& libId, const std::string& name, const std::string& libraryPath)
{
    const std::string key = "HKCR\\TypeLib\\" + libId;
    return {
        key,
        key + "\\1.0",
        key + "\\1.0 @ = " + name,
        key + "\\1.0\\0",
        key + "\\1.0\\0\\linux",
        key + "\\1.0\\0\\linux @ = " + libraryPath,
        key + "\\1.0\\FLAGS",
        key + "\\1.0\\FLAGS @ = 0",
        key + "\\1.0\\HELPDIR",
        key + "\\1.0\\HELPDIR @ = " + WideToUtf8(PathFolder(Utf8ToCString(libraryPath))),
    };
}

void AppendLines(std::vector<std::string>& lines, const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
}

} // namespace mlt::test
