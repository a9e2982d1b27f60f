/*
 * Helpers for tests that need the real system: temporary folders, file bytes, permissions,
 * environment, captured streams, mounts and child processes. The scope objects change state of the
 * thread, the process or the system and put it back in their destructors. The helpers that fork
 * run the body in a child and learn its fate from waitpid, so that it can be killed, traced or run
 * as another user while the test program goes on. A gtest failure inside such a child is not
 * counted in the parent, so the body has to report through its exit status or through files.
 */
#include "TestSupport.h"

#include "FileDescriptor.h"
#include "FileSystem.h"
#include "Unicode.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <grp.h>
#include <linux/fs.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// Lets gtest show a CString as readable UTF-8 text in a failed comparison.
void PrintTo(const CString& text, std::ostream* os)
{
    *os << '"' << WideToUtf8(text) << '"';
}

namespace mlt::test {

CTempFolder::CTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mlt-test-XXXXXX").string();
    // mkdtemp puts the chosen letters in place of the X's in the string itself, so pattern then
    // holds the real path.
    if (!::mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot create a temporary folder";
    m_path = Utf8ToCString(pattern);
}

CTempFolder::~CTempFolder()
{
    // With an error code, remove_all reports a failure without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(ToFsPath(m_path), ec);
}

CString CTempFolder::File(const char16_t* name) const
{
    return PathJoin(m_path, name);
}

void WriteFileBytes(const CString& path, const std::string& bytes)
{
    CreateFolderTree(PathFolder(path));
    CFile file;
    // A failed ASSERT leaves only this function: the test is marked as failed, but its next lines
    // still run.
    ASSERT_TRUE(file.Open(path, CFile::modeWrite | CFile::modeCreate)) << WideToUtf8(path);
    ASSERT_TRUE(file.Write(bytes.data(), static_cast<std::int64_t>(bytes.size())));
}

std::string ReadFileBytes(const CString& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << WideToUtf8(path);
    return bytes;
}

// Gives false when the path cannot be opened, the file system has no such flags or the process
// lacks the right to change them. While the flag is set, the file can be neither changed nor
// removed, so a test has to clear it before its folder goes.
bool SetImmutable(const std::string& path, bool immutable)
{
    const CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    int flags = 0;
    if (!file.IsOpen() || ::ioctl(file.Get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    // Changes the one bit and writes the other flags back as they were read.
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ::ioctl(file.Get(), FS_IOC_SETFLAGS, &flags) == 0;
}

void RunWithPermissionsEnforced(const std::function<void()>& body)
{
    // A thread of its own confines the changed capabilities to the body. The join keeps the
    // captured reference valid for as long as it is used.
    std::thread thread([&body] {
        const CPermissionsEnforcedScope enforced;
        body();
    });
    thread.join();
}

bool EndsWithoutWaitingOnPipe(const CString& pipe, const std::function<void()>& call)
{
    // The call runs on another thread, so that this one can notice that it is blocked and free it.
    // Not ending within a minute counts as waiting.
    std::future<void> ended = std::async(std::launch::async, call);
    const bool waited = ended.wait_for(std::chrono::minutes(1)) != std::future_status::ready;
    // Open at both ends, the pipe lets a reader or a writer that waits for the other end go on, and closed, it
    // gives a reader the end of its bytes. The call may open it again, once for each name it compares.
    const std::string path = WideToUtf8(pipe);
    // Without this the blocked call would never end, and neither would the get below.
    while (waited && ended.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        const CFileDescriptor bothEnds(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    }
    // Also throws again here whatever the call threw.
    ended.get();
    return !waited;
}

int RunProgram(const std::vector<std::string>& arguments)
{
    // argv wants pointers to writable characters, so they point into copies, which live until the
    // program has been started.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    argv.reserve(copies.size() + 1);
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // The closing null counts as an entry, so a size below 2 means that no program was named.
    if (argv.size() < 2 || ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    // A program ended by a signal gives -1, the same as one that could not be started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Both capability numbers are below 32, so their bits lie in the first data word, the data[0] used
// below.
constexpr unsigned kFileAccessCapabilities = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Capabilities belong to the thread: changing them here leaves the rest of the test process as it was.
bool SetEffectiveFileAccess(unsigned capabilities, bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // capset writes all sets of the thread at once, so the present ones are read first and only
    // the wanted bits are changed.
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Only the effective set is touched. The permitted set keeps the bits, and that is what allows
    // them to be switched on again later.
    if (on)
        data[0].effective |= capabilities;
    else
        data[0].effective &= ~capabilities;
    return ::syscall(SYS_capset, &header, data) == 0;
}

unsigned EffectiveFileAccess()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capget, &header, data) == 0 ? data[0].effective & kFileAccessCapabilities : 0;
}

} // namespace

// Remembers just the capabilities that were in effect, so a thread without them is left alone and
// the destructor gives back no more than was taken. The scope has to end on the thread it began
// on.
CPermissionsEnforcedScope::CPermissionsEnforcedScope() : m_setAside(EffectiveFileAccess())
{
    if (m_setAside != 0 && !SetEffectiveFileAccess(m_setAside, false))
        ADD_FAILURE() << "cannot give up the file access capabilities";
}

CPermissionsEnforcedScope::~CPermissionsEnforcedScope()
{
    if (m_setAside != 0 && !SetEffectiveFileAccess(m_setAside, true))
        ADD_FAILURE() << "cannot take the file access capabilities back";
}

CEnvironmentKeeper::CEnvironmentKeeper(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // nullopt marks a variable that was not set, as distinct from one set to the empty string:
        // the destructor removes the first and restores the second.
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
}

CEnvironmentKeeper::~CEnvironmentKeeper()
{
    for (const auto& [name, value] : m_saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

// nullopt stands both for a variable that was not set and for a name the constructor was not
// given.
std::optional<std::string> CEnvironmentKeeper::Original(const char* name) const
{
    for (const auto& [savedName, value] : m_saved) {
        if (savedName == name)
            return value;
    }
    return std::nullopt;
}

// Only the names given to the constructor are put back at the end; any other name set here keeps
// its new value.
void CEnvironmentKeeper::Set(const char* name, const std::string& value)
{
    ::setenv(name, value.c_str(), 1);
}

namespace {

// Sends the stream into the file from now on; the stream's former target, to put back.
int RedirectStream(int stream, const CString& file)
{
    // Text buffered before the switch still goes to the former target.
    std::fflush(nullptr);
    const int saved = ::dup(stream);
    // The copy that dup2 makes is not close-on-exec, so programs started meanwhile write into the
    // file as well.
    const int target = ::open(WideToUtf8(file).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(target, stream);
    ::close(target);
    return saved;
}

void RestoreStream(int stream, int saved)
{
    // What was printed during the capture has to reach the file before the stream points
    // elsewhere.
    std::fflush(nullptr);
    ::dup2(saved, stream);
    ::close(saved);
}

} // namespace

// Both initializers use m_folder, so the class has to declare it before the two descriptors.
CCapturedOutput::CCapturedOutput()
    : m_savedOutput(RedirectStream(STDOUT_FILENO, m_folder.File(u"stdout"))),
      m_savedErrors(RedirectStream(STDERR_FILENO, m_folder.File(u"stderr")))
{}

CCapturedOutput::~CCapturedOutput()
{
    RestoreStream(STDERR_FILENO, m_savedErrors);
    RestoreStream(STDOUT_FILENO, m_savedOutput);
}

std::string CCapturedOutput::Output() const
{
    std::fflush(stdout);
    return ReadFileBytes(m_folder.File(u"stdout"));
}

std::string CCapturedOutput::Errors() const
{
    // stderr is not buffered, so unlike Output this needs no flush first.
    return ReadFileBytes(m_folder.File(u"stderr"));
}

CTestMount::~CTestMount()
{
    // The mounts lie on top of each other on the one folder, and each round takes off the topmost.
    // MNT_DETACH works even while files in it are open.
    for (; m_mounts > 0; --m_mounts)
        ::umount2(WideToUtf8(m_folder).c_str(), MNT_DETACH);
}

bool CTestMount::Fresh(std::size_t bytes)
{
    // The size bounds what the mount can hold, and the mode lets any user write to it.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", WideToUtf8(m_folder).c_str(), "tmpfs", 0, options.c_str()) != 0)
        return false;
    ++m_mounts;
    return true;
}

bool CTestMount::Fill()
{
    CFile filler;
    if (!filler.Open(PathJoin(m_folder, kFillerName), CFile::modeWrite | CFile::modeCreate))
        return false;
    const std::string block(4096, 'x');
    // Ends only when a write fails, so the mount needs a bounded size, such as Fresh gives it.
    while (filler.Write(block.data(), static_cast<std::int64_t>(block.size()))) {}
    return true;
}

bool CTestMount::ReadOnly()
{
    const std::string folder = WideToUtf8(m_folder);
    // A new bind mount does not take the read-only flag, so a remount has to follow. The first
    // step is counted at once, so that it is undone even if the second fails.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    ++m_mounts;
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool CTestMount::OnDiskImage(std::size_t bytes)
{
    m_imageFolder.emplace();
    const std::string image = WideToUtf8(Image());
    const CFileDescriptor file(::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.IsOpen() || ::ftruncate(file.Get(), static_cast<off_t>(bytes)) != 0)
        return false;
    // The -F makes mkfs accept a regular file instead of a block device.
    return RunProgram({"mkfs.ext4", "-q", "-F", image}) == 0 && MountImage(Image());
}

bool CTestMount::PowerCutOf(const CTestMount& disk)
{
    // Works only from a mount made by OnDiskImage or PowerCutOf, since the others have no image to
    // copy.
    if (!disk.m_imageFolder)
        return false;
    m_imageFolder.emplace();
    // The image file holds what the disk was given; what the file system keeps in memory is not in it yet.
    std::error_code error;
    return std::filesystem::copy_file(ToFsPath(disk.Image()), ToFsPath(Image()), error) && MountImage(Image());
}

bool CTestMount::MountImage(const CString& image)
{
    if (RunProgram({"mount", "-o", "loop", WideToUtf8(image), WideToUtf8(m_folder)}) != 0)
        return false;
    ++m_mounts;
    // mkfs.ext4 puts this folder into every new file system; it is removed so that tests start
    // with an empty one.
    const CString lostFiles = PathJoin(m_folder, u"lost+found");
    return !PathExists(lostFiles) || RemoveFolder(lostFiles);
}

bool KillChildAtFirstEntryIn(const CString& folder, const std::function<void()>& body)
{
    // The watch is set before the fork, so an entry the child makes at once is not missed.
    const CFileDescriptor watch(::inotify_init1(IN_CLOEXEC));
    if (!watch.IsOpen() || ::inotify_add_watch(watch.Get(), WideToUtf8(folder).c_str(), IN_CREATE | IN_MOVED_TO) < 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        body();
        ::_exit(0);
    }
    // This descriptor becomes readable when the child ends, so a body that makes no entry does not
    // hold the poll for the whole patience. Where it cannot be had, only the watch is polled.
    const CFileDescriptor childEnd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    pollfd waits[] = {{watch.Get(), POLLIN, 0}, {childEnd.Get(), POLLIN, 0}};
    if (::poll(waits, childEnd.IsOpen() ? 2 : 1, kWaitPatience) >= 0 && (waits[0].revents & POLLIN))
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The kill comes a moment after the entry, so the body may have finished by then; the result
    // is true only if the signal really ended it.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Calls atStop in the parent while the child stands still before a system call. Gives Ended when
// the child exits with 0, Untraceable when tracing cannot begin, and Failed for everything else.
TracedRun StopBeforeEachSystemCall(const std::function<void()>& body, const std::function<void()>& atStop)
{
    const pid_t child = ::fork();
    if (child < 0)
        return TracedRun::Failed;
    if (child == 0) {
        // Untraced, the child ends before its body, without stopping.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(1);
        ::raise(SIGSTOP);
        body();
        ::_exit(0);
    }
    int status = 0;
    // The child stops itself first because options can be set only on a stopped child.
    // PTRACE_O_EXITKILL makes sure it does not outlive the test program.
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)
        || ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return TracedRun::Untraceable;
    }
    // Each system call stops the child twice, on its way in and on its way out: the first is the moment before it.
    bool enteringCall = true;
    int pendingSignal = 0;
    for (;;) {
        // Lets the child run to its next stop and hands it the signal held back at the last one; 0
        // hands it none.
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, pendingSignal) != 0 || ::waitpid(child, &status, 0) != child)
            break;
        if (!WIFSTOPPED(status))
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TracedRun::Ended : TracedRun::Failed;
        pendingSignal = 0;
        // PTRACE_O_TRACESYSGOOD marks stops at system calls by adding 0x80 to SIGTRAP, so 5
        // becomes 133. Any other stop is a signal meant for the child and is passed on in the next
        // round, or it would be lost.
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            if (enteringCall)
                atStop();
            enteringCall = !enteringCall;
        } else {
            pendingSignal = WSTOPSIG(status);
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return TracedRun::Failed;
}

namespace {

// The child's status when no worker ended it.
constexpr int kNoWorkerEnded = 125;

// The gate of RunPastTheEndOfMain's worker, a pipe: plain numbers, which no static's destruction touches.
int g_pastMainGate[2] = {-1, -1};

// Registered before any static of the program is made, so that it runs once they are all destroyed: it lets the
// worker go and waits for the worker to end the child.
void LetTheWorkerGoPastMain()
{
    // In a process that has no gate, the parent included, this does nothing and the exit goes on
    // as usual.
    if (g_pastMainGate[1] < 0)
        return;
    constexpr char kGo = 'g';
    [[maybe_unused]] const ssize_t written = ::write(g_pastMainGate[1], &kGo, 1);
    // The worker ends the process; past a generous time, the child ends without it.
    ::poll(nullptr, 0, kWaitPatience);
    ::_exit(kNoWorkerEnded);
}

struct CPastMainHook {
    CPastMainHook() { std::atexit(LetTheWorkerGoPastMain); }
};
// Exit handlers and destructors of statics run in reverse order of their registration, so the
// first registered runs last. Priorities up to 100 are reserved for the implementation, which
// makes 101 the earliest one to use.
__attribute__((init_priority(101))) const CPastMainHook g_pastMainHook;

} // namespace

// The body starts a worker that calls WaitUntilStaticsAreGone, uses what it wants to test and then
// calls EndPastMain. The status given there is returned; -1 means that the child died of a signal,
// could not be made or was not ended by a worker.
int RunPastTheEndOfMain(const std::function<void()>& body)
{
    if (::pipe2(g_pastMainGate, O_CLOEXEC) != 0)
        return -1;
    // What the streams hold is written once, by this process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        // Has to be exit and not _exit, since it is what destroys the statics and then runs
        // LetTheWorkerGoPastMain.
        std::exit(0);
    }
    ::close(g_pastMainGate[0]);
    ::close(g_pastMainGate[1]);
    // Keeps the parent's own exit handler from taking the closed descriptors for a gate.
    g_pastMainGate[0] = g_pastMainGate[1] = -1;
    if (child < 0)
        return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != kNoWorkerEnded ? WEXITSTATUS(status) : -1;
}

void WaitUntilStaticsAreGone()
{
    char go = 0;
    // Blocks until the handler writes its byte, and starts again when a signal interrupts the
    // read.
    while (::read(g_pastMainGate[0], &go, 1) < 0 && errno == EINTR) {}
}

void EndPastMain(int status)
{
    ::_exit(status);
}

int RunAsUser(unsigned userId, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // The user id goes last, because without root's rights the process could no longer change
        // its groups. Real, effective and saved ids are all set, so the body cannot switch back.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(userId, userId, userId) != 0
            || ::setresuid(userId, userId, userId) != 0)
            ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 255 is kept for a failed change of user, so the body must not return it. Only the low 8 bits
    // of its result arrive: 256 would read as 0.
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

} // namespace mlt::test
