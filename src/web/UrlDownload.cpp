#include "UrlDownload.h"

#include "FileSystem.h"
#include "ProxySettings.h"
#include "Socket.h"
#include "SocketWait.h"
#include "XmlRpcLog.h"
#include "XmlRpcText.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <system_error>

namespace {

constexpr std::size_t kMaxHeadBytes = 16u << 10;
constexpr std::int64_t kNoLimit = -1;

struct HttpAddress {
    std::string host;
    int port = 80;
    std::string path;
};

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && XmlRpc::XmlRpcStartsWithNoCase(a, b);
}

// Digits only, at most 18 of them: a number no reply field of ours ever exceeds.
std::optional<std::int64_t> ReadCount(std::string_view digits)
{
    if (digits.empty() || digits.size() > 18
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

std::optional<HttpAddress> ParseHttpAddress(std::string_view url)
{
    constexpr std::string_view kScheme = "http://";
    if (!XmlRpc::XmlRpcStartsWithNoCase(url, kScheme))
        return std::nullopt;
    url.remove_prefix(kScheme.size());
    const std::size_t slash = url.find('/');
    const std::string_view authority = url.substr(0, slash);
    HttpAddress address;
    address.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    const std::size_t colon = authority.find(':');
    // A user name or password in the address is never sent, and must not reach a log as part of a host name.
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;
    address.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        const std::optional<std::int64_t> port = ReadCount(authority.substr(colon + 1));
        if (!port || *port < 1 || *port > 65535)
            return std::nullopt;
        address.port = static_cast<int>(*port);
    }
    if (address.host.empty() || !XmlRpc::XmlRpcIsCleanRequestText(address.host)
        || !XmlRpc::XmlRpcIsCleanRequestText(address.path))
        return std::nullopt;
    return address;
}

using DownloadClock = std::chrono::steady_clock;

// One connection of the download, closed when it goes. Every wait ends when the stop is raised, and none goes
// past the download's deadline.
class CDownloadConnection {
public:
    CDownloadConnection(const CSocketInterrupt* stop, const UrlDownloadLimits& limits)
        : m_socket(OpenStreamSocket()),
          m_stop(stop),
          m_silence(limits.silenceMilliseconds),
          m_deadline(limits.totalMilliseconds > 0
                  ? DownloadClock::now() + std::chrono::milliseconds(limits.totalMilliseconds)
                  : DownloadClock::time_point::max())
    {}
    CDownloadConnection(const CDownloadConnection&) = delete;
    CDownloadConnection& operator=(const CDownloadConnection&) = delete;
    ~CDownloadConnection() { CloseSocket(m_socket); }

    bool Connect(const std::string& host, int port)
    {
        if (m_socket == INVALID_SOCKET || !SetSocketNonBlocking(m_socket) || port < 1 || port > 65535)
            return false;
        if (!ConnectSocket(m_socket, host, port) && !IsTransientSocketError(LastSocketError()))
            return false;
        return WaitFor(SocketWritable) && TakeSocketError(m_socket) == 0;
    }

    bool SendAll(std::string_view data)
    {
        while (!data.empty()) {
            const long sent = SendSocket(m_socket, data.data(), data.size());
            if (sent > 0)
                data.remove_prefix(static_cast<std::size_t>(sent));
            else if (!IsTransientSocketError(LastSocketError()) || !WaitFor(SocketWritable))
                return false;
        }
        return true;
    }

    // Appends what arrives; false at the end of the stream or on a failure, with endOfStream telling which.
    bool Receive(std::string& text, bool& endOfStream)
    {
        endOfStream = false;
        std::array<char, 16384> buffer;
        for (;;) {
            const long received = ReceiveSocket(m_socket, buffer.data(), buffer.size());
            if (received > 0) {
                text.append(buffer.data(), static_cast<std::size_t>(received));
                return true;
            }
            if (received == 0) {
                endOfStream = true;
                return false;
            }
            if (!IsTransientSocketError(LastSocketError()) || !WaitFor(SocketReadable))
                return false;
        }
    }

private:
    bool WaitFor(unsigned event)
    {
        int timeout = m_silence;
        if (m_deadline != DownloadClock::time_point::max()) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - DownloadClock::now()).count();
            if (left <= 0)
                return false;
            timeout = static_cast<int>(std::min<std::int64_t>(timeout, left));
        }
        SocketWaitItem item{m_socket, event, 0};
        return WaitForSockets({&item, 1}, timeout, m_stop) == SocketWaitResult::Ready
            && (item.ready & SocketFailed) == 0;
    }

    SOCKET m_socket;
    const CSocketInterrupt* m_stop;
    int m_silence;
    DownloadClock::time_point m_deadline;
};

std::string RequestText(const std::string& url, const HttpAddress& address, const ProxySettingsCopy& proxy)
{
    // HTTP/1.0: the answer comes whole, never in chunks, and the connection ends with it.
    std::string request = "GET " + (proxy.use ? url : address.path) + " HTTP/1.0\r\nHost: " + address.host;
    if (address.port != 80)
        request += ":" + std::to_string(address.port);
    request += "\r\n";
    if (proxy.use)
        request += proxy.authHeader;
    request += "\r\n";
    return request;
}

// The body of a 200 answer of the accepted type, whole; nullopt on any failure.
std::optional<std::string> ReadBody(CDownloadConnection& connection, const UrlDownloadLimits& limits)
{
    const std::size_t maxBytes = limits.maxBytes;
    std::string reply;
    bool endOfStream = false;
    HttpReplyHead head;
    while (!(head = ScanHttpReplyHead(reply)).complete) {
        if (reply.size() > kMaxHeadBytes || !connection.Receive(reply, endOfStream))
            return std::nullopt;
    }
    const std::int64_t expected = head.contentLength.value_or(kNoLimit);
    if (head.status != 200 || (expected != kNoLimit && static_cast<std::uint64_t>(expected) > maxBytes)
        || !XmlRpc::XmlRpcStartsWithNoCase(head.contentType, limits.contentTypePrefix))
        return std::nullopt;
    std::string body = reply.substr(head.bodyOffset);
    while (expected == kNoLimit || body.size() < static_cast<std::uint64_t>(expected)) {
        if (body.size() > maxBytes)
            return std::nullopt;
        if (!connection.Receive(body, endOfStream))
            break;
    }
    if (expected == kNoLimit ? !endOfStream : body.size() < static_cast<std::uint64_t>(expected))
        return std::nullopt;
    if (expected != kNoLimit)
        body.resize(static_cast<std::size_t>(expected));
    return body;
}

bool WriteFile(const CString& path, const std::string& bytes)
{
    const auto fsPath = ToFsPath(path);
    {
        std::ofstream file(fsPath, std::ios::binary | std::ios::trunc);
        if (file && file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && file.flush())
            return true;
    }
    std::error_code ignored;
    std::filesystem::remove(fsPath, ignored);
    return false;
}

} // namespace

HttpReplyHead ScanHttpReplyHead(std::string_view text)
{
    HttpReplyHead head;
    std::size_t end = text.find("\r\n\r\n");
    std::size_t separator = 4;
    if (const std::size_t bare = text.find("\n\n"); bare < end) {
        end = bare;
        separator = 2;
    }
    if (end == std::string_view::npos)
        return head;
    head.complete = true;
    head.bodyOffset = end + separator;
    std::string_view lines = text.substr(0, end);

    const std::string_view statusLine = lines.substr(0, lines.find('\n'));
    constexpr std::string_view kVersionPrefix = "HTTP/";
    const std::size_t blank = statusLine.find(' ');
    const std::string_view version = statusLine.substr(0, blank);
    const std::size_t dot = version.find('.');
    if (blank != std::string_view::npos && version.starts_with(kVersionPrefix) && dot != std::string_view::npos
        && ReadCount(version.substr(kVersionPrefix.size(), dot - kVersionPrefix.size()))
        && ReadCount(version.substr(dot + 1))) {
        const std::string_view status = statusLine.substr(blank + 1);
        const std::string_view code = status.substr(0, status.find_first_of(" \r"));
        // A status is three digits of 100 and over; "056" is no status at all.
        if (code.size() == 3 && code.front() != '0' && ReadCount(code))
            head.status = static_cast<int>(*ReadCount(code));
    }

    while (!lines.empty()) {
        const std::size_t lineEnd = lines.find('\n');
        std::string_view line = lines.substr(0, lineEnd);
        lines.remove_prefix(lineEnd == std::string_view::npos ? lines.size() : lineEnd + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (EqualNoCase(name, "Content-Length"))
            head.contentLength = ReadCount(value);
        else if (EqualNoCase(name, "Content-Type"))
            head.contentType = value;
    }
    return head;
}

std::optional<std::string> DownloadUrlBody(const std::string& url, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits)
{
    // A stopped download fails without a word: whoever stopped it may be gone, and its log with it.
    const auto fail = [stop](const std::string& why) {
        if (stop == nullptr || !stop->IsRaised())
            XmlRpc::XmlRpcError("Error in URLDownloadToFile: %s.", why.c_str());
        return std::nullopt;
    };
    const std::optional<HttpAddress> address = ParseHttpAddress(url);
    if (!address)
        return fail("not an http address of a host without user name, blanks or control characters");
    CDownloadConnection connection(stop, limits);
    if (!connection.Connect(proxy.use ? proxy.server : address->host, proxy.use ? proxy.port : address->port)
        || !connection.SendAll(RequestText(url, *address, proxy)))
        return fail("could not reach " + address->host);
    std::optional<std::string> body = ReadBody(connection, limits);
    if (!body)
        return fail("no whole answer from " + address->host);
    // Stopped just as the answer was complete: whoever stopped it no longer expects the body.
    if (stop != nullptr && stop->IsRaised())
        return std::nullopt;
    return body;
}

std::int32_t URLDownloadToFile(const std::string& url, const CString& path, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits)
{
    const std::optional<std::string> body = DownloadUrlBody(url, proxy, stop, limits);
    return body && WriteFile(path, *body) ? kUrlDownloadDone : kUrlDownloadFailed;
}
