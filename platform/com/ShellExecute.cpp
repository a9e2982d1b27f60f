#include "ShellExecute.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Runs xdg-open with the target as its one argument. The opener is started from a short-lived child, so it is
// nobody's child here and leaves nothing to wait for; a pipe that closes on exec tells whether it started.
class CXdgOpener final : public IDesktopOpener {
public:
    bool Open(const std::string& target) override
    {
        int status[2];
        if (::pipe2(status, O_CLOEXEC) != 0)
            return false;
        std::string program = "xdg-open";
        std::string argument = target;
        char* const argv[] = {program.data(), argument.data(), nullptr};
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(status[0]);
            if (::fork() == 0) {
                ::execvp(argv[0], argv);
                const int error = errno;
                [[maybe_unused]] const ssize_t written = ::write(status[1], &error, sizeof error);
                ::_exit(127);
            }
            ::_exit(0);
        }
        ::close(status[1]);
        bool started = false;
        if (child > 0) {
            int childStatus = 0;
            while (::waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {}
            int error = 0;
            ssize_t got = 0;
            while ((got = ::read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {}
            started = WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 && got == 0;
        }
        ::close(status[0]);
        return started;
    }
};

CXdgOpener g_xdgOpener;
std::atomic<IDesktopOpener*> g_opener{&g_xdgOpener};

bool IsWebAddress(const CString& target)
{
    return target.Left(7).CompareNoCase(u"http://") == 0 || target.Left(8).CompareNoCase(u"https://") == 0;
}

} // namespace

void SetDesktopOpener(IDesktopOpener* opener)
{
    g_opener = opener ? opener : &g_xdgOpener;
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW) || !info->lpFile)
        return FALSE;
    if (info->lpVerb && CString(info->lpVerb).CompareNoCase(u"open") != 0)
        return FALSE;
    if (info->lpParameters && *info->lpParameters)
        return FALSE;
    CString target(info->lpFile);
    if (!IsWebAddress(target)) {
        if (!PathExists(target))
            return FALSE;
        // A full path, so that no file name can pass for one of the opener's options.
        target = FromFsPath(std::filesystem::absolute(ToFsPath(target)));
    }
    return g_opener.load()->Open(WideToUtf8(target)) ? TRUE : FALSE;
}
