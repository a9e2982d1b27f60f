/*
 * Runs the program under test as a child process and watches it from outside. CProgramUser lays
 * out the folders under one root; the CProgramRun constructor turns them into an environment,
 * forks and executes. The child is told where to write its report files, and the wait methods poll
 * for those files or for its end. HasEnded is the non-blocking check the waits share: it reaps the
 * child, keeps the wait status and sets m_child to -1, so that later calls send no signal to a
 * process number that may since belong to another process.
 */
#include "ProgramRun.h"

#include "FileSystem.h"
#include "MessageBoxLog.h"
#include "Unicode.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mlt::test {

namespace {

constexpr const char* kProgramPath = MIRELTO_PROGRAM;
// Short against a start-up measured in milliseconds.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// Gives each run in this process its own report file names, so that runs sharing one root don't
// take each other's reports for their own.
std::atomic<int> g_runNumber{0};

std::string Utf8(const CString& text)
{
    return WideToUtf8(text);
}

// The null-ended array of the strings that execve takes.
std::vector<char*> PointersOf(std::vector<std::string>& texts)
{
    // The pointers borrow the strings' own buffers, so the vector passed in must stay alive and
    // unchanged for as long as the array is used.
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

CProgramUser::CProgramUser(const CString& root) : m_root(root)
{
    // The runtime folder gets mode 0700 because XDG_RUNTIME_DIR has to be accessible to its owner
    // alone.
    for (const char16_t* folder : {u"/data", u"/run", u"/home", u"/config"})
        CreateFolderTree(m_root + folder);
    ::chmod(Utf8(m_root + u"/run").c_str(), 0700);
    // The first-run invitation is a dialog, not a message box: these runs are past their first.
    std::ofstream(Utf8(DataFile(u"config.ini"))) << "[FirstRun]\nFirst:=1\n";
}

std::vector<std::string> CProgramUser::Messages() const
{
    return mlt::gui::ReadMessageBoxLog(Utf8(MessageLog()));
}

CProgramRun::CProgramRun(const CProgramUser& user, const std::vector<std::string>& arguments)
{
    const std::string root = Utf8(user.m_root);
    const std::string run = std::to_string(++g_runNumber);
    m_paintFile = root + "/painted-" + run;
    m_thumbnailsFile = root + "/thumbnails-" + run;
    // A report left by an earlier process in a folder that is kept (the benchmark's) is not this run's.
    ::unlink(m_paintFile.c_str());
    ::unlink(m_thumbnailsFile.c_str());
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "MIRELTO_DATA_DIR=" + root + "/data",
        "XDG_RUNTIME_DIR=" + root + "/run", "HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config",
        "XDG_DATA_HOME=" + root + "/home/.local/share", "MLT_MESSAGE_BOX_LOG=" + Utf8(user.MessageLog()),
        "MIRELTO_FIRST_PAINT_FILE=" + m_paintFile, "MIRELTO_THUMBNAILS_PAINT_FILE=" + m_thumbnailsFile,
        // The left panel's web engine: its sandbox cannot run as root, and there is no graphics device.
        "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu"};
    // The child gets this list in place of the parent's environment, so a variable it needs from
    // outside must be named here. One that is unset is left out, not passed as empty.
    for (const char* passed : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(passed))
            environment.push_back(std::string(passed) + "=" + value);

    std::vector<std::string> commandLine = {kProgramPath};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    // Both arrays are built before the fork: the parent may have other threads, and until execve
    // the child may then only make async-signal-safe calls, which rules out allocating memory.
    std::vector<char*> argv = PointersOf(commandLine);
    std::vector<char*> envp = PointersOf(environment);

    // If execve fails, the child leaves through _exit with 127, without running the parent's exit
    // handlers, and WaitForExit returns that 127. A failed fork leaves m_child at -1.
    m_child = ::fork();
    if (m_child == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
}

CProgramRun::~CProgramRun()
{
    // The test matters beyond skipping work: kill with -1 would signal every process the user may
    // signal.
    if (m_child <= 0)
        return;
    ::kill(m_child, SIGKILL);
    ::waitpid(m_child, nullptr, 0);
}

bool CProgramRun::WaitForFirstPaint(std::chrono::milliseconds limit)
{
    return WaitForReport(m_paintFile, limit);
}

bool CProgramRun::WaitForThumbnails(std::chrono::milliseconds limit)
{
    return WaitForReport(m_thumbnailsFile, limit);
}

bool CProgramRun::WaitForReport(const std::string& reportFile, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // The file is looked for before the child's end, so a report already written counts even
        // when the program has exited since.
        if (::access(reportFile.c_str(), F_OK) == 0)
            return true;
        if (HasEnded())
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return false;
}

void CProgramRun::RequestClose() const
{
    if (m_child > 0)
        ::kill(m_child, SIGTERM);
}

std::optional<int> CProgramRun::WaitForExit(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // HasEnded is asked before the clock, so even a limit of zero checks the child once.
    while (!HasEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPollInterval);
    // The status is the packed value from waitpid, so it needs the macros: exit code 3 is not
    // stored as a plain 3. As m_status is kept, a second call gives the same answer.
    if (!m_status || !WIFEXITED(*m_status))
        return std::nullopt;
    return WEXITSTATUS(*m_status);
}

bool CProgramRun::HasEnded()
{
    if (m_status)
        return true;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and -1 on error; only the child's own
    // number means that it has ended and status is filled in.
    if (m_child <= 0 || ::waitpid(m_child, &status, WNOHANG) != m_child)
        return false;
    m_status = status;
    m_child = -1;
    return true;
}

} // namespace mlt::test
