#include "InstanceMutex.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// More than any command line a desktop hands a program; a peer that sends more is not one of us.
constexpr size_t kMaxHandOverBytes = 64 * 1024;
// How long the first copy waits for a later copy's arguments once it has connected.
constexpr int kReadTimeoutMilliseconds = 1000;
constexpr char kTaken = '1';

// The user's runtime folder; without one, a folder of the user's own that nobody else can enter, or empty
// when that cannot be had (a stranger's folder of the name, a link).
std::string InstanceFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return runtime;
    const char* temporary = std::getenv("TMPDIR");
    std::string folder = temporary && *temporary == '/' ? temporary : "/tmp";
    folder += "/mirelto-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()
        || (status.st_mode & 077) != 0)
        return {};
    return folder;
}

std::string FileNameOf(const std::string& name)
{
    std::string fileName = name;
    for (char& c : fileName)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '-';
    return fileName;
}

bool FillSocketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SendAll(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t now = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return false;
        sent += static_cast<size_t>(now);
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
    return ready > 0;
}

bool IsPeerThisUser(int connection)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

std::vector<std::string> SplitArguments(const std::string& bytes)
{
    std::vector<std::string> arguments;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(bytes.substr(start, end - start));
    return arguments;
}

void CloseIfOpen(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

} // namespace

CInstanceMutex::CInstanceMutex(const std::string& name)
{
    const std::string folder = InstanceFolder();
    if (folder.empty())
        return;
    m_lockPath = folder + "/" + FileNameOf(name) + ".lock";
    m_socketPath = folder + "/" + FileNameOf(name) + ".socket";
    m_lockFile = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFile < 0)
        return;
    if (::flock(m_lockFile, LOCK_EX | LOCK_NB) == 0)
        return;
    m_alreadyExisted = errno == EWOULDBLOCK;
    CloseIfOpen(m_lockFile);
}

CInstanceMutex::~CInstanceMutex()
{
    Release();
}

bool CInstanceMutex::Listen(HandOverHandler handler)
{
    sockaddr_un address;
    if (m_lockFile < 0 || m_listener >= 0 || !FillSocketAddress(m_socketPath, address))
        return false;
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    // The socket file of a copy that did not end cleanly; the lock says that nobody listens on it.
    ::unlink(m_socketPath.c_str());
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 4) != 0 || ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        CloseIfOpen(m_listener);
        return false;
    }
    m_handler = std::move(handler);
    m_thread = std::thread([this] { ServeUntilStopped(); });
    return true;
}

void CInstanceMutex::ServeUntilStopped()
{
    for (;;) {
        pollfd watches[] = {{m_listener, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(watches, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watches[1].revents != 0)
            return;
        int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Answer(connection);
        CloseIfOpen(connection);
    }
}

void CInstanceMutex::Answer(int connection) const
{
    if (!IsPeerThisUser(connection))
        return;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        if (!WaitReadable(connection, kReadTimeoutMilliseconds))
            return;
        const ssize_t now = ::recv(connection, buffer, sizeof buffer, 0);
        if (now < 0 && errno == EINTR)
            continue;
        if (now < 0)
            return;
        if (now == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(now));
        if (bytes.size() > kMaxHandOverBytes)
            return;
    }
    m_handler(SplitArguments(bytes));
    SendAll(connection, std::string(1, kTaken));
}

bool CInstanceMutex::HandOver(const std::vector<std::string>& arguments, int timeoutMilliseconds) const
{
    sockaddr_un address;
    if (!FillSocketAddress(m_socketPath, address))
        return false;
    int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return false;
    std::string bytes;
    for (const std::string& argument : arguments)
        bytes.append(argument).push_back('\0');
    char answer = 0;
    const bool taken = ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && SendAll(connection, bytes) && ::shutdown(connection, SHUT_WR) == 0
        && WaitReadable(connection, timeoutMilliseconds) && ::recv(connection, &answer, 1, 0) == 1 && answer == kTaken;
    CloseIfOpen(connection);
    return taken;
}

void CInstanceMutex::Release()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        while (::write(m_stopPipe[1], &stop, 1) < 0 && errno == EINTR) {}
        m_thread.join();
    }
    if (m_listener >= 0) {
        CloseIfOpen(m_listener);
        ::unlink(m_socketPath.c_str());
    }
    CloseIfOpen(m_stopPipe[0]);
    CloseIfOpen(m_stopPipe[1]);
    CloseIfOpen(m_lockFile);
}
