#pragma once
// A small HTTP server on the loopback address for the tests: it answers GET requests of the paths it was given,
// whole or a few bytes at a time, and records what was asked of it.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mlt::test {

struct ServedAnswer {
    int status = 200;
    // Header lines of the answer, each ending with "\r\n"; Content-Length is added.
    std::string headers = "Content-Type: image/jpeg\r\n";
    std::string body;
    // Bytes of the body sent each 100 ms; 0: the whole body at once.
    std::size_t bytesPerTick = 0;
};

class CPictureServer {
public:
    CPictureServer();
    CPictureServer(const CPictureServer&) = delete;
    CPictureServer& operator=(const CPictureServer&) = delete;
    // Cuts off the answers under way.
    ~CPictureServer();

    // "http://127.0.0.1:<port><path>"
    std::string Address(const std::string& path) const;
    void Serve(const std::string& path, ServedAnswer answer);
    // The paths asked for, in order.
    std::vector<std::string> RequestedPaths() const;

private:
    void AcceptLoop();
    void Answer(int connection);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, ServedAnswer> m_answers;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace mlt::test
