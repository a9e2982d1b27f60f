#include "DesktopProgram.h"

#include "FileDescriptor.h"
#include "Sync.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// The program's standard input is /dev/null, so it never waits for input that will not come; its standard
// output goes to the given file, or to /dev/null when its chatter is not ours to read. Its error output stays
// for the log.
class CSpawnActions {
public:
    explicit CSpawnActions(int outputFile)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (outputFile >= 0)
            posix_spawn_file_actions_adddup2(&m_actions, outputFile, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    CSpawnActions(const CSpawnActions&) = delete;
    CSpawnActions& operator=(const CSpawnActions&) = delete;
    ~CSpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }

    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
};

// True with the status once the child has ended.
bool ReapIfEnded(pid_t child, int& status)
{
    pid_t reaped = 0;
    while ((reaped = ::waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {}
    if (reaped < 0)
        status = -1; // someone else took the child's end: report no exit status
    return reaped == child || reaped < 0;
}

std::string ReadFromStart(int file)
{
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    off_t offset = 0;
    while ((got = ::pread(file, buffer, sizeof buffer, offset)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
            offset += got;
        }
    }
    return bytes;
}

} // namespace

DesktopProgramRun RunDesktopProgram(const std::vector<std::string>& argv, DWORD timeLimit, std::string* output)
{
    DesktopProgramRun run;
    if (argv.empty())
        return run;
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    // A file rather than a pipe, so that a program writing much never waits for us to read.
    const CFileDescriptor outputFile(output ? ::memfd_create("desktop-program-output", MFD_CLOEXEC) : -1);
    if (output && !outputFile.IsOpen())
        return run;
    const CSpawnActions actions(outputFile.Get());
    pid_t child = 0;
    if (::posix_spawnp(&child, arguments[0], actions.Get(), nullptr, arguments.data(), environ) != 0)
        return run;

    int status = 0;
    if (!WaitUntil([&] { return ReapIfEnded(child, status); }, timeLimit)) {
        // A composer or a settings tool may take its time; it must not hold up the window, nor stay a zombie.
        std::thread([child] {
            int ignored = 0;
            while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {}
        }).detach();
        run.outcome = DesktopProgramRun::Outcome::StillRunning;
    } else {
        run.outcome = DesktopProgramRun::Outcome::Finished;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (output)
        *output = ReadFromStart(outputFile.Get());
    return run;
}

bool IsProgramOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos)
        return false;
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}
