/*
 * Thin wrappers around the system's IPv4 stream sockets that keep the last error in a variable of
 * their own for each thread. Most calls pass through Checked, which saves errno on failure, so
 * callers ask LastSocketError afterwards. A success does not clear the stored error, so it means
 * something only after a failure.
 */
#include "Socket.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

thread_local int t_lastError = 0;

template <typename Result>
Result Checked(Result result)
{
    // errno is saved at once, before another system call can overwrite it.
    if (result < 0)
        t_lastError = errno;
    return result;
}

bool ResolveIpv4(const std::string& host, sockaddr_in& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        // getaddrinfo reports failures through its own codes, not dependably through errno, so one
        // fixed error stands for them all.
        t_lastError = EHOSTUNREACH;
        return false;
    }
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    return true;
}

} // namespace

SOCKET OpenStreamSocket()
{
    return Checked(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

void CloseSocket(SOCKET socket)
{
    if (socket >= 0)
        ::close(socket);
}

void ResetSocket(SOCKET socket)
{
    if (socket < 0)
        return;
    // Lingering for zero seconds makes close drop unsent data and reset the connection instead of
    // ending it in the normal way.
    const linger immediately{.l_onoff = 1, .l_linger = 0};
    Checked(::setsockopt(socket, SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately));
    ::close(socket);
}

bool SetSocketNonBlocking(SOCKET socket)
{
    const int flags = Checked(::fcntl(socket, F_GETFL));
    // The flags already set are read first and kept, since F_SETFL replaces the whole set.
    return flags >= 0 && Checked(::fcntl(socket, F_SETFL, flags | O_NONBLOCK)) >= 0;
}

bool ConnectSocket(SOCKET socket, const std::string& host, int port)
{
    sockaddr_in address{};
    return port >= 0 && port <= 65535 && ResolveIpv4(host, address) && ConnectSocketTo(socket, address.sin_addr, port);
}

bool ConnectSocketTo(SOCKET socket, const in_addr& host, int port)
{
    if (port < 0 || port > 65535)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = host;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // On a non-blocking socket this usually returns false with EINPROGRESS, which
    // IsTransientSocketError recognises; TakeSocketError later tells how the connection turned
    // out.
    return Checked(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address)) == 0;
}

long SendSocket(SOCKET socket, const void* data, std::size_t length)
{
    // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which ends the
    // process by default; with it the call fails with EPIPE.
    return Checked(::send(socket, data, length, MSG_NOSIGNAL));
}

long ReceiveSocket(SOCKET socket, void* buffer, std::size_t length)
{
    // A result of 0 for a non-empty buffer means the peer has finished sending; it is not an error
    // and stores none.
    return Checked(::recv(socket, buffer, length, 0));
}

bool ShutdownSocket(SOCKET socket)
{
    return Checked(::shutdown(socket, SHUT_RDWR)) == 0;
}

// Reading SO_ERROR also clears it in the socket, so a second call may return 0. The stored error
// is overwritten even when the answer is 0.
int TakeSocketError(SOCKET socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    t_lastError = error;
    return error;
}

int LastSocketError()
{
    return t_lastError;
}

void SetLastSocketError(int error)
{
    t_lastError = error;
}

bool IsTransientSocketError(int error)
{
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}
