/*
 * Builds a finished line of text from each log call and writes it to standard error and then to
 * the log file, if one is open. The printf-style calls format their arguments first and pass the
 * text to LogLine, which drops unwanted trace lines, adds the time and level, and takes the one
 * lock around both writes. The file object does no locking itself, so its callers hold that lock.
 * The trace switch is a separate atomic, which lets a level be checked without the lock.
 */
#include "Log.h"

#include "FileDescriptor.h"
#include "Unicode.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Indexed by the numeric value of LogLevel, so the order must match the enum's.
constexpr const char* kLevelNames[] = {"error", "warning", "trace"};

// Unknown until the environment is read, on the first question.
constexpr int kTraceUnknown = -1;
std::atomic<int> g_trace{kTraceUnknown};

class CLogFile {
public:
    bool Open(const CString& path)
    {
        m_path = WideToUtf8(path);
        return Reopen();
    }

    void Close()
    {
        m_file.Close();
        m_path.clear();
    }

    // Call with the state's lock held. A line that exactly fills the limit still fits: with
    // 524,280 bytes in the file, 8 more stay, while 9 start a new file. If reopening fails, the
    // file stays closed and later lines are skipped here.
    void Write(std::string_view line)
    {
        if (!m_file.IsOpen())
            return;
        if (m_size + static_cast<std::int64_t>(line.size()) > kLogFileLimit) {
            // The old lines make room in one step: a rename cannot leave half a file behind.
            ::rename(m_path.c_str(), (m_path + ".1").c_str());
            if (!Reopen())
                return;
        }
        if (WriteAll(m_file.Get(), line))
            m_size += static_cast<std::int64_t>(line.size());
    }

    // One write may take only part of the bytes, so the loop continues with the rest. A signal's
    // interruption is retried; a result of zero counts as failure, as it could otherwise loop
    // forever.
    static bool WriteAll(int descriptor, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

private:
    bool Reopen()
    {
        // The log names the user's files: for the user's eyes only.
        m_file = CFileDescriptor(::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
        struct stat status {};
        // Appending continues an existing file, so its present size counts towards the limit.
        m_size = m_file.IsOpen() && ::fstat(m_file.Get(), &status) == 0 ? status.st_size : 0;
        return m_file.IsOpen();
    }

    std::string m_path;
    CFileDescriptor m_file;
    std::int64_t m_size = 0;
};

// Never destroyed: destructors that run at the process's exit may still log.
struct LogState {
    std::mutex lock;
    CLogFile file;
};

LogState& State()
{
    static auto* state = new LogState;
    return *state;
}

bool IsTraceWanted()
{
    int trace = g_trace.load(std::memory_order_relaxed);
    if (trace == kTraceUnknown) {
        const char* asked = std::getenv("MIRELTO_TRACE");
        trace = asked && std::strcmp(asked, "1") == 0 ? 1 : 0;
        // When the exchange fails, it stores the value it found in this variable, which then
        // becomes the answer.
        int unknown = kTraceUnknown;
        // SetLogTrace may have answered meanwhile; its answer stands.
        if (!g_trace.compare_exchange_strong(unknown, trace))
            trace = unknown;
    }
    return trace == 1;
}

std::string TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form is needed because threads build their stamps before taking the lock.
    localtime_r(&now, &local);
    char stamp[32];
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(stamp, length);
}

void LogFormatted(LogLevel level, const char* format, va_list arguments)
{
    va_list measuring;
    // The measuring pass uses up its argument list, so it gets a copy and the original remains for
    // the real formatting.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0)
        return;
    // The extra character holds the terminating null that vsnprintf writes: "abc" measures 3,
    // needs 4, and pop_back returns it to 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.pop_back();
    LogLine(level, text);
}

} // namespace

bool IsLogged(LogLevel level)
{
    return level != LogLevel::Trace || IsTraceWanted();
}

void LogLine(LogLevel level, std::string_view text)
{
    if (!IsLogged(level))
        return;
    std::string line = TimeStamp();
    line += ' ';
    line += kLevelNames[static_cast<int>(level)];
    line += ": ";
    line += text;
    line += '\n';
    LogState& state = State();
    // One lock over both writes keeps lines from different threads whole and in the same order in
    // both places.
    const std::lock_guard hold(state.lock);
    CLogFile::WriteAll(STDERR_FILENO, line);
    state.file.Write(line);
}

void LogError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogFormatted(LogLevel::Error, format, arguments);
    va_end(arguments);
}

void LogWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogFormatted(LogLevel::Warning, format, arguments);
    va_end(arguments);
}

void LogTrace(const char* format, ...)
{
    // Checked before formatting, so a trace call costs little while the trace is off.
    if (!IsLogged(LogLevel::Trace))
        return;
    va_list arguments;
    va_start(arguments, format);
    LogFormatted(LogLevel::Trace, format, arguments);
    va_end(arguments);
}

bool OpenLogFile(const CString& path)
{
    LogState& state = State();
    const std::lock_guard hold(state.lock);
    return state.file.Open(path);
}

void CloseLogFile()
{
    LogState& state = State();
    const std::lock_guard hold(state.lock);
    state.file.Close();
}

void SetLogTrace(bool wanted)
{
    g_trace = wanted ? 1 : 0;
}
