/*
 * Answers HTTP requests from a table of paths, with one thread accepting connections and one more
 * thread for each connection. Serve fills the table while the threads run, so the mutex guards the
 * table, the recorded paths and the list of threads. Both kinds of thread wait in short polls and
 * look at m_stop in between, which lets the destructor end them.
 */
#include "PictureServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace mlt::test {

namespace {

// Bounds how long a waiting thread takes to notice m_stop.
constexpr int kPollMilliseconds = 50;
constexpr auto kTick = std::chrono::milliseconds(100);

bool SendAll(int connection, const char* data, std::size_t length)
{
    while (length > 0) {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into an error, where SIGPIPE would end the test program.
        const ssize_t sent = ::send(connection, data, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        length -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

CPictureServer::CPictureServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left 0, so the system picks a free one and getsockname tells which.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_listener, 16) == 0
        && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

CPictureServer::~CPictureServer()
{
    m_stop = true;
    // The acceptor goes first: after that m_connections no longer grows and can be walked without
    // the lock.
    m_acceptor.join();
    for (std::thread& connection : m_connections)
        connection.join();
    ::close(m_listener);
}

std::string CPictureServer::Address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void CPictureServer::Serve(const std::string& path, ServedAnswer answer)
{
    const std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

std::vector<std::string> CPictureServer::RequestedPaths() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void CPictureServer::AcceptLoop()
{
    while (!m_stop) {
        pollfd item{m_listener, POLLIN, 0};
        if (::poll(&item, 1, kPollMilliseconds) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, connection] {
            Answer(connection);
            ::close(connection);
        });
    }
}

void CPictureServer::Answer(int connection)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
        pollfd item{connection, POLLIN, 0};
        if (::poll(&item, 1, kPollMilliseconds) <= 0)
            continue;
        const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    // "GET /a.jpg HTTP/1.1" has its first space at 3, so the path starts at 4 and ends before the
    // space at 10.
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    ServedAnswer answer{404, "Content-Type: text/plain\r\n", "not found", 0};
    {
        // The answer is copied under the lock and sent without it, so a slow answer does not hold
        // up other requests.
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(path);
        if (const auto found = m_answers.find(path); found != m_answers.end())
            answer = found->second;
    }
    const std::string head = "HTTP/1.0 " + std::to_string(answer.status) + " X\r\n" + answer.headers
        + "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n";
    if (!SendAll(connection, head.data(), head.size()))
        return;
    // A body of 1000 bytes at 300 per tick goes out as 300, 300, 300 and 100 with three pauses. An
    // empty body gives step 0, but the loop is then not entered.
    const std::size_t step = answer.bytesPerTick == 0 ? answer.body.size() : answer.bytesPerTick;
    for (std::size_t sent = 0; sent < answer.body.size() && !m_stop; sent += step) {
        if (sent > 0)
            std::this_thread::sleep_for(kTick);
        if (!SendAll(connection, answer.body.data() + sent, std::min(step, answer.body.size() - sent)))
            return;
    }
}

} // namespace mlt::test
