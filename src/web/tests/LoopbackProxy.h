#pragma once
// A proxy of the test's own on loopback that answers one request as the test says.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

namespace mlt::test {

// Accepts connections one after the other, reads each request up to its empty line and answers with the reply
// given, then closes (an empty reply closes at once; none keeps silent until the client goes).
class CLoopbackProxy {
public:
    explicit CLoopbackProxy(std::optional<std::string> reply) : m_reply(std::move(reply))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    CLoopbackProxy(const CLoopbackProxy&) = delete;
    CLoopbackProxy& operator=(const CLoopbackProxy&) = delete;
    ~CLoopbackProxy()
    {
        Stop();
        ::close(m_listener);
    }

    int Port() const { return m_port; }
    // What the clients sent, once they have gone; the proxy then takes no more connections.
    std::string Request()
    {
        Stop();
        return m_request;
    }

private:
    void Stop()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
    }

    void Serve()
    {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        char buffer[512];
        while (m_request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
            if (received <= 0)
                break;
            m_request.append(buffer, static_cast<size_t>(received));
        }
        if (m_reply)
            ::send(connection, m_reply->data(), m_reply->size(), MSG_NOSIGNAL);
        // Stays until the client has gone.
        while (m_reply != "" && ::recv(connection, buffer, sizeof buffer, 0) > 0) {}
        ::close(connection);
    }

    std::optional<std::string> m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::string m_request;
    std::thread m_thread;
};

} // namespace mlt::test
