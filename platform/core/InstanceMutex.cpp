#include "InstanceMutex.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

std::vector<std::string> SplitArguments(const std::string& bytes)
{
    std::vector<std::string> arguments;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(bytes.substr(start, end - start));
    return arguments;
}

} // namespace

CInstanceMutex::CInstanceMutex(const std::string& name)
{
    const std::string folder = InstanceFolder();
    if (folder.empty())
        return;
    m_lockPath = folder + "/" + FileNameOf(name) + ".lock";
    m_socketPath = folder + "/" + FileNameOf(name) + ".socket";
    m_lockFile = CFileDescriptor(::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!m_lockFile.IsOpen())
        return;
    if (::flock(m_lockFile.Get(), LOCK_EX | LOCK_NB) == 0)
        return;
    m_alreadyExisted = errno == EWOULDBLOCK;
    m_lockFile.Close();
}

CInstanceMutex::~CInstanceMutex()
{
    Release();
}

bool CInstanceMutex::Listen(HandOverHandler handler)
{
    if (!m_lockFile.IsOpen() || m_listener.IsListening())
        return false;
    // The socket file of a copy that did not end cleanly; the lock says that nobody listens on it.
    ::unlink(m_socketPath.c_str());
    m_handler = std::move(handler);
    return m_listener.Listen(m_socketPath, [this](int connection) { Answer(connection); });
}

void CInstanceMutex::Answer(int connection) const
{
    const std::optional<std::string> bytes
        = mlt::local_socket::ReceiveAll(connection, kMaxHandOverBytes, kReadTimeoutMilliseconds);
    if (!bytes)
        return;
    m_handler(SplitArguments(*bytes));
    mlt::local_socket::SendAll(connection, std::string(1, kTaken));
}

bool CInstanceMutex::HandOver(const std::vector<std::string>& arguments, int timeoutMilliseconds) const
{
    const CFileDescriptor connection = mlt::local_socket::Connect(m_socketPath);
    if (!connection.IsOpen())
        return false;
    std::string bytes;
    for (const std::string& argument : arguments)
        bytes.append(argument).push_back('\0');
    char answer = 0;
    return mlt::local_socket::SendAll(connection.Get(), bytes) && ::shutdown(connection.Get(), SHUT_WR) == 0
        && mlt::local_socket::WaitReadable(connection.Get(), timeoutMilliseconds)
        && ::recv(connection.Get(), &answer, 1, 0) == 1 && answer == kTaken;
}

void CInstanceMutex::Release()
{
    m_listener.Stop();
    m_lockFile.Close();
}
