/*
 * Drives a Python child process that plays the web service, over one socket pair joined to the
 * child's standard input and output. The constructor starts the child and waits for its two port
 * numbers; after that, the public calls turn into a list of text fields that Command sends and
 * whose reply it awaits, so a setting is acknowledged before the test goes on. Messages are framed
 * by lengths in both directions, and received bytes not yet used wait in m_pending. Failures
 * surface as exceptions, except in the destructor, which ends the child by force if it does not
 * quit in time.
 */
#include "ServiceDouble.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program; it passes the test's environment
// on to the child.
extern char** environ;

namespace mlt::test {

namespace {

// Limits one wait for more bytes, not a whole reply, which may take longer if it arrives in
// pieces.
constexpr int kChannelTimeoutMs = 20000;
// Must equal the number of fields in CServiceRequest and what the child sends per request, since
// Requests splits the flat reply by it.
constexpr int kRecordFields = 12;

void Fail(const std::string& what)
{
    throw std::runtime_error("service double: " + what);
}

} // namespace

CServiceDouble::CServiceDouble()
{
    int ends[2];
    // Close-on-exec keeps both original ends out of started programs. The copies made below for
    // standard input and output lack the flag, so those are what the child keeps.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        Fail("no socket pair");
    m_channel = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const std::string python = MLT_PYTHON3;
    const std::string script = MLT_SERVICE_DOUBLE_SCRIPT;
    // The option -u turns off Python's output buffering, so replies do not linger in the child.
    // The casts are needed because posix_spawn takes pointers to non-const characters.
    char* const argv[]
        = {const_cast<char*>(python.c_str()), const_cast<char*>("-u"), const_cast<char*>(script.c_str()), nullptr};
    const int spawned = posix_spawn(&m_child, python.c_str(), &actions, nullptr, argv, environ);
    // The actions are no longer needed once the child runs. The parent then gives up its copy of
    // the child's end, without which the death of the child would not show as the end of the
    // channel.
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        m_child = -1;
        Fail("cannot start " + python);
    }
    // The child speaks first: this message has no "ok" and no command before it, just the RPC port
    // and the upload port.
    const std::vector<std::string> ports = Receive();
    m_port = std::stoi(ports.at(0));
    m_uploadPort = std::stoi(ports.at(1));
}

CServiceDouble::~CServiceDouble()
{
    // A destructor must not let an exception out, and sending fails when the child has already
    // gone.
    try {
        Send({"quit"});
    } catch (const std::exception&) {}
    ::close(m_channel);
    // A negative process number would make waitpid and kill address other processes.
    if (m_child <= 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // With WNOHANG the result is 0 while the child still runs. It gets 5 seconds, checked every 10
    // ms; after a kill, the second waitpid collects it so that no zombie remains.
    while (::waitpid(m_child, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CServiceDouble::AnswerValue(const std::string& method, const std::string& pythonLiteral, AfterReply after)
{
    Script(method, "value", pythonLiteral, after);
}

void CServiceDouble::AnswerFault(const std::string& method, int code, const std::string& text, AfterReply after)
{
    // Code and text travel as one field, the code before the first blank: 4 and "no such user"
    // become "4 no such user".
    Script(method, "fault", std::to_string(code) + " " + text, after);
}

void CServiceDouble::AnswerEcho(const std::string& method, AfterReply after)
{
    Script(method, "echo", "", after);
}

void CServiceDouble::AnswerRaw(const std::string& method, const std::string& reply, AfterReply after)
{
    Script(method, "raw", reply, after);
}

void CServiceDouble::AnswerTrickling(const std::string& method, const std::string& reply)
{
    Script(method, "trickle", reply, AfterReply::KeepAlive);
}

void CServiceDouble::Stall(const std::string& method)
{
    Script(method, "stall", "", AfterReply::KeepAlive);
}

void CServiceDouble::ServeFile(
    const std::string& path, int status, const std::string& body, const std::string& headers, std::size_t bytesPerTick)
{
    // The file commands share this order of fields: path, status, body, headers, bytes per tick.
    // The variants below put a word in place of the status, with a number after a colon where
    // needed, such as "cut:10".
    Command({"file", path, std::to_string(status), body, headers, std::to_string(bytesPerTick)});
}

void CServiceDouble::StallFile(const std::string& path)
{
    Command({"file", path, "stall", "", "", "0"});
}

void CServiceDouble::CutFile(const std::string& path, const std::string& body, std::size_t sentBytes)
{
    Command({"file", path, "cut:" + std::to_string(sentBytes), body, "", "0"});
}

void CServiceDouble::DropAfterFile(const std::string& path, const std::string& body)
{
    Command({"file", path, "drop:200", body, "", "0"});
}

void CServiceDouble::ServeFileWithoutLength(const std::string& path, const std::string& body)
{
    Command({"file", path, "unsized", body, "", "0"});
}

void CServiceDouble::CutFileWithoutLength(const std::string& path, const std::string& body, std::size_t sentBytes)
{
    Command({"file", path, "unsized-cut:" + std::to_string(sentBytes), body, "", "0"});
}

std::string CServiceDouble::FileAddress(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

int CServiceDouble::ServeTls(const std::string& certificateFile, const std::string& keyFile)
{
    // Field 0 of the reply is "ok", which Command has checked; the new port follows it.
    return std::stoi(Command({"tls", certificateFile, keyFile}).at(1));
}

void CServiceDouble::ReadSlowly(int bytesPerSecond)
{
    Command({"slow", std::to_string(bytesPerSecond)});
}

void CServiceDouble::Hold(const std::string& methodOrPath)
{
    Command({"hold", methodOrPath});
}

void CServiceDouble::Release(const std::string& methodOrPath)
{
    Command({"release", methodOrPath});
}

CServiceDouble::HeldRequests CServiceDouble::Held(const std::string& methodOrPath)
{
    const std::vector<std::string> reply = Command({"held", methodOrPath});
    return {std::stoi(reply.at(1)), std::stoi(reply.at(2))};
}

CServiceDouble::HeldRequests CServiceDouble::Held(const std::vector<std::string>& methodsOrPaths)
{
    HeldRequests sum;
    // Asks once per name, so the sum is made of successive answers and not of one moment. An empty
    // list gives zeros.
    for (const std::string& methodOrPath : methodsOrPaths) {
        const HeldRequests each = Held(methodOrPath);
        sum.waiting += each.waiting;
        sum.hungUp += each.hungUp;
    }
    return sum;
}

void CServiceDouble::RecordRequests(bool on)
{
    Command({"record", on ? "1" : "0"});
}

std::string CServiceDouble::Service(const std::string& call, const std::string& argumentsLiteral)
{
    const std::vector<std::string> reply = Command({"service", call, argumentsLiteral});
    return reply.at(1);
}

std::vector<std::string> CServiceDouble::FileRequests()
{
    std::vector<std::string> paths;
    for (const CServiceRequest& request : Requests()) {
        if (request.mode != "get")
            continue;
        // In "GET /a.png HTTP/1.1" the path starts at 4 and the next blank is at 10, so 6
        // characters are taken. A query stays part of the path.
        const std::size_t start = request.requestLine.find(' ') + 1;
        paths.push_back(request.requestLine.substr(start, request.requestLine.find(' ', start) - start));
    }
    return paths;
}

bool CServiceDouble::HasClosed(int connection)
{
    return Command({"closed", std::to_string(connection)}).at(1) == "1";
}

std::vector<CServiceRequest> CServiceDouble::Requests()
{
    const std::vector<std::string> fields = Command({"requests"});
    const std::size_t count = std::stoul(fields.at(0));
    // Checked before the fields are indexed below: two requests need 1 + 2 * 12 = 25 fields.
    if (fields.size() != 1 + count * kRecordFields)
        Fail("malformed request records");
    std::vector<CServiceRequest> requests(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* f = &fields[1 + i * kRecordFields];
        // Filled by position, so the order here must follow the members of CServiceRequest; fields
        // 0, 1 and 6 are its integers.
        requests[i] = {
            std::stoi(f[0]), std::stoi(f[1]), f[2], f[3], f[4], f[5], std::stoi(f[6]), f[7], f[8], f[9], f[10], f[11]};
    }
    return requests;
}

void CServiceDouble::Reset()
{
    Command({"reset"});
}

void CServiceDouble::Script(const std::string& method, const char* kind, const std::string& argument, AfterReply after)
{
    const char* close = after == AfterReply::Close ? "now" : after == AfterReply::CloseLater ? "later" : "no";
    Command({"script", method, kind, argument, close});
}

std::vector<std::string> CServiceDouble::Command(const std::vector<std::string>& fields)
{
    Send(fields);
    std::vector<std::string> reply = Receive();
    // The reply to "requests" begins with a count in place of "ok", so it is exempt and checked by
    // its caller.
    if (fields[0] != "requests" && (reply.empty() || reply[0] != "ok"))
        Fail("command " + fields[0] + " refused");
    return reply;
}

void CServiceDouble::Send(const std::vector<std::string>& fields)
{
    // The fields "hold" and "id" become "2\n4\nhold2\nid". As lengths count bytes, a field may
    // itself contain line feeds or zero bytes.
    std::string message = std::to_string(fields.size()) + "\n";
    for (const std::string& field : fields)
        message += std::to_string(field.size()) + "\n" + field;
    for (std::size_t sent = 0; sent < message.size();) {
        // MSG_NOSIGNAL turns a closed channel into an error return; otherwise SIGPIPE would end
        // the test program. A send may take part of the message, hence the loop.
        const ssize_t written = ::send(m_channel, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail("the double is gone");
        sent += static_cast<std::size_t>(written);
    }
}

std::vector<std::string> CServiceDouble::Receive()
{
    const std::size_t count = std::stoul(ReadLine());
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < count; ++i)
        fields.push_back(ReadBytes(std::stoul(ReadLine())));
    return fields;
}

std::string CServiceDouble::ReadLine()
{
    for (;;) {
        const std::size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        // Asks for one byte more than is pending, which forces a new receive, since the pending
        // bytes hold no line feed.
        Fill(m_pending.size() + 1);
    }
}

std::string CServiceDouble::ReadBytes(std::size_t count)
{
    // A count of 0 returns at once without waiting, so empty fields need no further bytes.
    Fill(count);
    std::string bytes = m_pending.substr(0, count);
    m_pending.erase(0, count);
    return bytes;
}

void CServiceDouble::Fill(std::size_t count)
{
    while (m_pending.size() < count) {
        pollfd wait{m_channel, POLLIN, 0};
        if (::poll(&wait, 1, kChannelTimeoutMs) <= 0)
            Fail("no answer from the double");
        char buffer[65536];
        // May bring more than was asked for, even the start of the next field; the surplus stays
        // in m_pending for later reads.
        const ssize_t received = ::recv(m_channel, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR)
            continue;
        // Zero means that the child closed its end, so waiting longer would bring nothing.
        if (received <= 0)
            Fail("the double is gone");
        m_pending.append(buffer, static_cast<std::size_t>(received));
    }
}

} // namespace mlt::test
