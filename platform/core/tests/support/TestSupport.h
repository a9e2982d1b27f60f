#pragma once
// Helpers shared by the tests of every library: temporary folders and readable CString output.

#include "CString.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Lets GoogleTest print CString values in failure messages.
void PrintTo(const CString& text, std::ostream* os);

namespace mlt::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the object goes.
class CTempFolder {
public:
    CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    ~CTempFolder();

    const CString& Path() const { return m_path; }
    CString File(const char16_t* name) const;

private:
    CString m_path;
};

// Writes bytes to a file, creating its folder; fails the test when it cannot.
void WriteFileBytes(const CString& path, const std::string& bytes);
std::string ReadFileBytes(const CString& path);

// Runs the body on a thread of its own that file permissions bind even when the tests run as root (the thread
// gives up the capabilities that override them), and waits for it.
void RunWithPermissionsEnforced(const std::function<void()>& body);

// Runs a program in a process of its own and waits for it: the first argument is its path, or a name looked up
// in PATH. Its exit status, or -1 when it could not start or did not exit.
int RunProgram(const std::vector<std::string>& arguments);

// File permissions bind the calling thread for the object's lifetime, even when the tests run as root: the
// thread sets aside the capabilities that override them and takes them back at the end. For a test whose body
// must stay on its thread (the user-interface thread).
class CPermissionsEnforcedScope {
public:
    CPermissionsEnforcedScope();
    CPermissionsEnforcedScope(const CPermissionsEnforcedScope&) = delete;
    CPermissionsEnforcedScope& operator=(const CPermissionsEnforcedScope&) = delete;
    ~CPermissionsEnforcedScope();

private:
    unsigned m_setAside = 0;
};

// Notes the variables when made and puts each back as it was (or unset) when it goes, whatever the test set
// meanwhile.
class CEnvironmentKeeper {
public:
    explicit CEnvironmentKeeper(std::initializer_list<const char*> names);
    CEnvironmentKeeper(const CEnvironmentKeeper&) = delete;
    CEnvironmentKeeper& operator=(const CEnvironmentKeeper&) = delete;
    ~CEnvironmentKeeper();

    // The variable's value when the keeper was made.
    std::optional<std::string> Original(const char* name) const;
    static void Set(const char* name, const std::string& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// What the process writes to its standard output and error streams while the object lives, kept in files of a
// temporary folder; the streams go back where they were when it goes.
class CCapturedOutput {
public:
    CCapturedOutput();
    CCapturedOutput(const CCapturedOutput&) = delete;
    CCapturedOutput& operator=(const CCapturedOutput&) = delete;
    ~CCapturedOutput();

    // What reached each stream so far.
    std::string Output() const;
    std::string Errors() const;

private:
    CTempFolder m_folder;
    int m_savedOutput = -1;
    int m_savedErrors = -1;
};

} // namespace mlt::test
