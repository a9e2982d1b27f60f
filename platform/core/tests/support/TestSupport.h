#pragma once
// Helpers shared by the tests of every library: temporary folders and readable CString output.

#include "CString.h"
#include "TestPatience.h"

#include <cstddef>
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

// Sets or clears the immutable flag of a file or folder, which not even the superuser may write, rename or
// remove; false where the file system has none or the process may not set it.
bool SetImmutable(const std::string& path, bool immutable);

// Runs the body on a thread of its own that file permissions bind even when the tests run as root (the thread
// gives up the capabilities that override them), and waits for it.
void RunWithPermissionsEnforced(const std::function<void()>& body);

// Runs the call on a thread of its own and tells whether it ended without waiting for the other end of the named
// pipe at the path. A call that does not wait ends at once, so one that has not ended within a generous time (a
// loaded machine must not pass for a blocked call) is let go by opening the pipe at both ends, again and again
// until it ends: the test then fails rather than hangs.
bool EndsWithoutWaitingOnPipe(const CString& pipe, const std::function<void()>& call);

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

// A file system mounted over a folder for the object's lifetime, taken away (lazily: a watch may still hold it) when
// the object goes. Mounting takes CAP_SYS_ADMIN: each way of mounting answers false where it is refused, for the test
// to skip with that reason.
class CTestMount {
public:
    explicit CTestMount(const CString& folder) : m_folder(folder) {}
    CTestMount(const CTestMount&) = delete;
    CTestMount& operator=(const CTestMount&) = delete;
    ~CTestMount();

    // An empty file system of its own (another device than the folder's parent) with room for the bytes.
    bool Fresh(std::size_t bytes);
    // Takes up the room left on the mounted file system with a file named kFillerName: every write that needs more
    // room runs out of space.
    bool Fill();
    // A small fresh file system, filled.
    bool Full() { return Fresh(64 * 1024) && Fill(); }
    // The folder as it is, refusing every write, the superuser's too.
    bool ReadOnly();
    // An empty journalled file system (ext4, as most disks pictures are kept on) on a disk image of the bytes of
    // its own: what has reached its disk can be told from what is only in the system's memory (PowerCutOf).
    bool OnDiskImage(std::size_t bytes);
    // Mounts over the folder the disk of the other mount (OnDiskImage) as a power cut at this moment would leave
    // it: a copy of what had reached the disk, as the file system finds it on the next start.
    bool PowerCutOf(const CTestMount& disk);

    static constexpr const char16_t* kFillerName = u"filler.bin";

private:
    // Mounts the disk image over the folder, without the folder for lost files that a fresh one has.
    bool MountImage(const CString& image);
    CString Image() const { return m_imageFolder->File(u"disk.img"); }

    CString m_folder;
    int m_mounts = 0;
    // Where the disk image lies, for a mount of one; removed once the mount is taken away.
    std::optional<CTempFolder> m_imageFolder;
};

// A folder of its own where what a power cut would leave of a disk image is mounted, to be looked at.
class CPowerCutView {
public:
    // Mounts what a power cut at this moment would leave of the disk (CTestMount::OnDiskImage).
    bool Of(const CTestMount& disk) { return m_mount.PowerCutOf(disk); }
    const CString& Folder() const { return m_folder.Path(); }

private:
    CTempFolder m_folder;
    CTestMount m_mount{m_folder.Path()};
};

// Runs the body in a child process and kills it (SIGKILL) the moment an entry is made in the folder, as a crash or
// a power cut stops a program in the middle of writing there; then waits for its end. True when it was killed so;
// false when it ended (or could not start) before making anything there.
bool KillChildAtFirstEntryIn(const CString& folder, const std::function<void()>& body);

// Runs the body in a child process held before each of its system calls, the points where a kill or a power cut
// could stop it, and calls atStop at each while the child waits: what atStop finds on the disk there is what a
// crash at that moment would leave. The body runs on one thread (threads it starts are not held).
enum class TracedRun { Untraceable, Ended, Failed };
// Untraceable when this machine lets no test follow its child's system calls (nothing ran); Failed when the child
// did not run to its end with 0.
TracedRun StopBeforeEachSystemCall(const std::function<void()>& body, const std::function<void()>& atStop);

// Runs the body in a child process that then leaves as a program leaves its main (exit(0)): every static of the
// program is destroyed, in the order a program destroys them. A worker the body started that waits in
// WaitUntilStaticsAreGone() goes on once the last of them is gone, as a worker left running at exit goes on once
// what held it lets it go; it ends the child with EndPastMain. The child's exit status, or -1 when it did not end
// normally (a crash) or no worker ended it within a generous time; a sanitizer's report ends it with 1.
int RunPastTheEndOfMain(const std::function<void()>& body);
// For a worker of RunPastTheEndOfMain's body: returns once every static of the program is destroyed.
void WaitUntilStaticsAreGone();
// Ends the child with the status, at once, from that worker.
[[noreturn]] void EndPastMain(int status);

// Runs the body in a child process under another user and group id (as setpriv --reuid --regid --clear-groups
// would), without the superuser's capabilities; the body's result, or -1 when the child could not become that
// user or did not end normally.
int RunAsUser(unsigned userId, const std::function<int()>& body);

} // namespace mlt::test
