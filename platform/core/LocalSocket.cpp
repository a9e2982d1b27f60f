/*
 * Serves and makes stream connections over Unix domain sockets between processes of one user. The
 * listener runs a thread that polls the listening socket together with a pipe; Stop writes to the
 * pipe to wake it, then waits for it to end. Connections are handled one after another on that
 * thread, so a slow handler holds up the next peer. The free functions work on a single connected
 * socket and resume after interrupted calls and partial transfers.
 */
#include "LocalSocket.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool FillSocketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero copied below: with the 108 bytes Linux has
    // here, 107 characters fit and 108 are refused.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool IsPeerThisUser(int connection)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

enum class ReceiveUntil { End, LineFeed };

std::optional<std::string> Receive(int socket, std::size_t limit, int timeoutMilliseconds, ReceiveUntil until)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        // The timeout covers each wait for more bytes, not the whole message, so a peer that keeps
        // sending little by little can take longer.
        if (!mlt::local_socket::WaitReadable(socket, timeoutMilliseconds))
            return std::nullopt;
        const ssize_t now = ::recv(socket, buffer, sizeof buffer, 0);
        if (now < 0 && errno == EINTR)
            continue;
        if (now < 0)
            return std::nullopt;
        // The peer has finished sending. That completes a message read to its end, but a line
        // without its line feed counts as failed.
        if (now == 0)
            return until == ReceiveUntil::End ? std::optional(std::move(bytes)) : std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(now));
        if (until == ReceiveUntil::LineFeed) {
            // Tested before the size check, because the line feed does not count towards the
            // limit: with a limit of 4, "abcd\n" is 5 bytes and still yields "abcd". Bytes
            // received after the line feed are dropped.
            if (const std::size_t end = bytes.find('\n'); end != std::string::npos && end <= limit)
                return bytes.substr(0, end);
        }
        if (bytes.size() > limit)
            return std::nullopt;
    }
}

} // namespace

CLocalSocketListener::~CLocalSocketListener()
{
    Stop();
}

bool CLocalSocketListener::Listen(const std::string& path, ConnectionHandler handler)
{
    sockaddr_un address;
    if (IsListening() || !FillSocketAddress(path, address))
        return false;
    CFileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int stopPipe[2];
    // bind creates the socket file and fails if the path exists, so a caller has to remove a
    // leftover file first.
    if (!listener.IsOpen() || ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    // Nobody can connect before listen(), so the mode is set before anyone could use the socket.
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener.Get(), 4) != 0
        || ::pipe2(stopPipe, O_CLOEXEC) != 0) {
        ::unlink(path.c_str());
        return false;
    }
    // The thread reads the descriptors and the handler without a lock, so they are all in place
    // before it starts.
    m_path = path;
    m_listener = std::move(listener);
    m_stopReader = CFileDescriptor(stopPipe[0]);
    m_stopWriter = CFileDescriptor(stopPipe[1]);
    m_handler = std::move(handler);
    m_thread.Start([this] {
        ServeUntilStopped();
        return DWORD{0};
    });
    return true;
}

void CLocalSocketListener::ServeUntilStopped()
{
    for (;;) {
        pollfd watches[] = {{m_listener.Get(), POLLIN, 0}, {m_stopReader.Get(), POLLIN, 0}};
        if (::poll(watches, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before accepting, so a stop request wins over a connection that is ready at the
        // same time.
        if (watches[1].revents != 0)
            return;
        const CFileDescriptor connection(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.IsOpen() && IsPeerThisUser(connection.Get()))
            m_handler(connection.Get());
    }
}

void CLocalSocketListener::Stop()
{
    if (!IsListening())
        return;
    const char stop = 0;
    while (::write(m_stopWriter.Get(), &stop, 1) < 0 && errno == EINTR) {}
    // The thread must be gone before the descriptors it polls are closed. A handler must therefore
    // not call Stop, which would wait for the handler's own thread.
    m_thread.Wait(INFINITE);
    m_listener.Close();
    ::unlink(m_path.c_str());
    m_stopReader.Close();
    m_stopWriter.Close();
}

namespace mlt::local_socket {

CFileDescriptor Connect(const std::string& path)
{
    sockaddr_un address;
    if (!FillSocketAddress(path, address))
        return {};
    CFileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connection.IsOpen()
        && ::connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        connection.Close();
    return connection;
}

bool SendAll(int socket, std::string_view bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // With MSG_NOSIGNAL a peer that has closed its end makes send fail instead of raising
        // SIGPIPE, which by default ends the process.
        const ssize_t now = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return false;
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

bool WaitReadable(int socket, int timeoutMilliseconds)
{
    pollfd watch{socket, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&watch, 1, timeoutMilliseconds);
    while (ready < 0 && errno == EINTR);
    // Also true when the peer has hung up; the following recv then reports the end or the error.
    return ready > 0;
}

std::optional<std::string> ReceiveAll(int socket, std::size_t limit, int timeoutMilliseconds)
{
    return Receive(socket, limit, timeoutMilliseconds, ReceiveUntil::End);
}

std::optional<std::string> ReceiveLine(int socket, std::size_t limit, int timeoutMilliseconds)
{
    return Receive(socket, limit, timeoutMilliseconds, ReceiveUntil::LineFeed);
}

} // namespace mlt::local_socket
