#pragma once
// Local (Unix domain) stream sockets between processes of one user: a listener that serves the connections of
// this user on a thread of its own, and the few reads and writes both of its ends need.

#include "FileDescriptor.h"
#include "WorkerThread.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CLocalSocketListener {
public:
    // What the listener does with a connection of this user's, on the listener's thread; the connection is
    // closed once it returns. Connections are served one after the other.
    using ConnectionHandler = std::function<void(int connection)>;

    CLocalSocketListener() = default;
    CLocalSocketListener(const CLocalSocketListener&) = delete;
    CLocalSocketListener& operator=(const CLocalSocketListener&) = delete;
    ~CLocalSocketListener();

    // Listens on the path, a socket file only this user may open. False when the path is too long or cannot be
    // bound (a file is there already).
    bool Listen(const std::string& path, ConnectionHandler handler);
    // Ends the listening thread and removes the socket file. On the user-interface thread the wait keeps
    // delivering what a handler may be waiting for there.
    void Stop();
    bool IsListening() const { return m_listener.IsOpen(); }

private:
    void ServeUntilStopped();

    std::string m_path;
    CFileDescriptor m_listener;
    // Written to end the listening thread.
    CFileDescriptor m_stopReader;
    CFileDescriptor m_stopWriter;
    ConnectionHandler m_handler;
    CWorkerThread m_thread;
};

namespace mlt::local_socket {

// A connection to the listener on the path; not open when nobody listens there.
CFileDescriptor Connect(const std::string& path);
bool SendAll(int socket, std::string_view bytes);
// True when the socket has something to read (or its peer has ended) within the time.
bool WaitReadable(int socket, int timeoutMilliseconds);
// What the peer sends until it ends its side; none when it sends more than the limit or pauses longer than the
// time.
std::optional<std::string> ReceiveAll(int socket, std::size_t limit, int timeoutMilliseconds);
// One line, without its line feed; none when the peer ends or pauses longer than the time before a line feed,
// or sends more than the limit.
std::optional<std::string> ReceiveLine(int socket, std::size_t limit, int timeoutMilliseconds);

} // namespace mlt::local_socket
