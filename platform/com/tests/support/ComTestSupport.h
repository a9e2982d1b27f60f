#pragma once
// Helpers for tests that use the registry stand-in and component libraries.

#include "Registry.h"
#include "ServerLibrary.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mlt::test {

// Sets an environment variable for the object's lifetime, restoring the old value (or its absence) after.
class CScopedEnvironment {
public:
    CScopedEnvironment(const char* name, const std::string& value);
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;
    ~CScopedEnvironment();

private:
    std::string m_name;
    bool m_hadValue = false;
    std::string m_oldValue;
};

// A registry of its own in a temporary folder, in use while the object lives.
class CTempRegistry {
public:
    CTempRegistry();

    const CTempFolder& Folder() const { return m_folder; }
    CString FilePath() const { return m_folder.File(u"registry"); }

private:
    CTempFolder m_folder;
    CScopedEnvironment m_environment;
};

// A test of a component library: the library loaded from its path, against a registry of its own. When the test
// ends the runtime lets go of the libraries no longer in use.
class CServerLibraryTest : public testing::Test {
protected:
    explicit CServerLibraryTest(const std::string& libraryPath);
    ~CServerLibraryTest() override;

    CTempRegistry m_registry;
    CServerLibrary m_library;
};

// Every key under the root and every value, one line each, in the registry's order:
//     HKCR\CLSID\{...}
//     HKCR\CLSID\{...} @ = MltJet Class
//     HKCR\CLSID\{...}\InprocServer32 ThreadingModel = Apartment
// A root's own line is left out; DWORD values read "dword:2".
std::vector<std::string> DumpRegistry(HKEY root);

// What DumpRegistry shows below "HKCR\TypeLib" for a type library registered at version 1.0 from the library at
// the path: its name, the library as its file for this system and the library's folder as its help folder.
std::vector<std::string> TypeLibraryLines(
    const std::string& libId, const std::string& name, const std::string& libraryPath);
// Adds the lines at the end, for expectations put together from parts.
void AppendLines(std::vector<std::string>& lines, const std::vector<std::string>& more);

} // namespace mlt::test
