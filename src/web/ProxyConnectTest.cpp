/*
 * Checks whether a proxy opens a tunnel, over a non-blocking socket so that the waits obey one
 * shared deadline and can be interrupted. RunProxyConnectTest connects, sends the CONNECT request
 * and judges the first chunk received; WaitForProxy turns the outcome of a wait into either going
 * on or a final result. The socket wrapper closes the connection on every way out.
 */
#include "ProxyConnectTest.h"

#include "Socket.h"
#include "SocketWait.h"

#include <arpa/inet.h>

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string_view>

namespace {

// Sole owner of the socket; copying is deleted because two owners would close the same one twice.
class CProxyTestSocket {
public:
    CProxyTestSocket() : m_socket(OpenStreamSocket()) {}
    CProxyTestSocket(const CProxyTestSocket&) = delete;
    CProxyTestSocket& operator=(const CProxyTestSocket&) = delete;
    ~CProxyTestSocket()
    {
        if (m_socket != INVALID_SOCKET) {
            ShutdownSocket(m_socket);
            CloseSocket(m_socket);
        }
    }
    SOCKET Get() const { return m_socket; }

private:
    SOCKET m_socket;
};

// The deadline is fixed at construction, so successive waits share it: with a limit of 5000 ms and
// 3000 spent connecting, 2000 remain for the answer.
class CProxyTestClock {
public:
    explicit CProxyTestClock(int milliseconds)
        : m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds))
    {}
    int Remaining() const
    {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

private:
    std::chrono::steady_clock::time_point m_deadline;
};

// Ready, or the test's result when the wait ended otherwise.
std::optional<ProxyTestResult> WaitForProxy(
    SOCKET socket, unsigned wanted, const CProxyTestClock& clock, const CSocketInterrupt* interrupt)
{
    SocketWaitItem item{socket, wanted, 0};
    switch (WaitForSockets(std::span(&item, 1), clock.Remaining(), interrupt)) {
    case SocketWaitResult::Ready:
        // Readiness with the failure flag set ends the test even if the wanted flag is there too.
        if ((item.ready & wanted) != 0 && (item.ready & SocketFailed) == 0)
            return std::nullopt;
        return ProxyTestResult::Failed;
    case SocketWaitResult::TimedOut:
        return ProxyTestResult::TimedOut;
    case SocketWaitResult::Interrupted:
    case SocketWaitResult::Failed:
        break;
    }
    return ProxyTestResult::Failed;
}

} // namespace

std::string ProxyConnectRequest(const std::string& serviceHost, int servicePort, const std::string& authHeader)
{
    // authHeader is empty or ends its own line, so the final "\r\n" yields the empty line that
    // closes the request.
    return "CONNECT " + serviceHost + ":" + std::to_string(servicePort) + " HTTP/1.1\r\nUser-Agent:MyApp/0.1\r\n"
        + authHeader + "\r\n";
}

ProxyTestResult RunProxyConnectTest(const ProxySettingsCopy& proxy, const std::string& serviceHost, int servicePort,
    int timeLimitMilliseconds, const CSocketInterrupt* interrupt)
{
    const CProxyTestClock clock(timeLimitMilliseconds);
    in_addr address{};
    // inet_pton takes numeric addresses only: a host name fails here without a lookup.
    if (inet_pton(AF_INET, proxy.server.c_str(), &address) != 1)
        return ProxyTestResult::Failed;
    const CProxyTestSocket socket;
    if (socket.Get() == INVALID_SOCKET || !SetSocketNonBlocking(socket.Get()))
        return ProxyTestResult::Failed;
    if (!ConnectSocketTo(socket.Get(), address, proxy.port)) {
        // A transient error means the connection is still being made. The socket turns writable
        // when the attempt ends, and the socket's own error then tells whether it succeeded.
        if (!IsTransientSocketError(LastSocketError()))
            return ProxyTestResult::Failed;
        if (const auto ended = WaitForProxy(socket.Get(), SocketWritable, clock, interrupt))
            return *ended;
        if (TakeSocketError(socket.Get()) != 0)
            return ProxyTestResult::Failed;
    }
    // A request this small goes out in one send, as the proxy expects it.
    const std::string request = ProxyConnectRequest(serviceHost, servicePort, proxy.authHeader);
    if (SendSocket(socket.Get(), request.data(), request.size()) != static_cast<long>(request.size()))
        return ProxyTestResult::Failed;
    if (const auto ended = WaitForProxy(socket.Get(), SocketReadable, clock, interrupt))
        return *ended;
    std::array<char, 1024> reply{};
    const long received = ReceiveSocket(socket.Get(), reply.data(), reply.size());
    // Zero means the proxy closed the connection without an answer.
    if (received <= 0)
        return ProxyTestResult::Failed;
    const std::string_view answer(reply.data(), static_cast<size_t>(received));
    return answer.find("200") != std::string_view::npos ? ProxyTestResult::Passed : ProxyTestResult::Failed;
}
