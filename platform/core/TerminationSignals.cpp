/*
 * Hands signals over to an ordinary thread through a pipe: the handler writes one byte, the thread
 * reads it and calls onRequest, where code unfit for a signal handler may run. The destructor
 * sends a different byte to end the thread and joins it, so the object must not be destroyed from
 * within onRequest.
 */
#include "TerminationSignals.h"

#include <array>
#include <atomic>
#include <cerrno>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
constexpr char kSignalled = 's';
constexpr char kStop = 'q';

// The pipe from the handler to the thread; a handler may only write to it.
std::atomic<int> g_signalPipeInput{-1};

void OnSignal(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    if (const int input = g_signalPipeInput.load(); input >= 0) [[maybe_unused]]
        const ssize_t written = ::write(input, &kSignalled, 1);
    errno = savedErrno;
}

void SetHandlers(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void WriteByte(int output, char byte)
{
    while (::write(output, &byte, 1) < 0 && errno == EINTR) {}
}

} // namespace

CTerminationSignals::CTerminationSignals(std::function<void()> onRequest) : m_onRequest(std::move(onRequest))
{
    int pipe[2];
    // Without a pipe there is no thread and no handler is installed; the destructor then has
    // nothing to undo.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    g_signalPipeInput = pipe[1];
    m_thread = std::thread([this, output = pipe[0]] {
        char byte = 0;
        for (;;) {
            const ssize_t read = ::read(output, &byte, 1);
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0 || byte == kStop)
                break;
            m_onRequest();
        }
        ::close(output);
    });
    SetHandlers(&OnSignal);
}

CTerminationSignals::~CTerminationSignals()
{
    if (!m_thread.joinable())
        return;
    const int input = g_signalPipeInput.exchange(-1);
    SetHandlers(SIG_DFL);
    // The pipe keeps its order, so requests written before this byte are still delivered before
    // the thread ends.
    WriteByte(input, kStop);
    m_thread.join();
    ::close(input);
}
