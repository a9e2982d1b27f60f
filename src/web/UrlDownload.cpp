#include "UrlDownload.h"

#include "FileSystem.h"
#include "HostResolver.h"
#include "ProxySettings.h"
#include "Socket.h"
#include "SocketWait.h"
#include "TlsStream.h"
#include "XmlRpcLog.h"
#include "XmlRpcText.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <memory>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t kMaxHeadBytes = 16u << 10;
constexpr std::int64_t kNoLimit = -1;

struct HttpAddress {
    bool secure = false;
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

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<HttpAddress> ParseHttpAddress(std::string_view url)
{
    constexpr std::string_view kPlain = "http://";
    constexpr std::string_view kSecure = "https://";
    HttpAddress address;
    if (XmlRpc::XmlRpcStartsWithNoCase(url, kSecure)) {
        address.secure = true;
        address.port = 443;
        url.remove_prefix(kSecure.size());
    } else if (XmlRpc::XmlRpcStartsWithNoCase(url, kPlain)) {
        url.remove_prefix(kPlain.size());
    } else {
        return std::nullopt;
    }
    const std::size_t slash = url.find('/');
    const std::string_view authority = url.substr(0, slash);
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

// "localhost" or a name under it, which name this machine.
bool IsOwnMachineName(std::string_view host)
{
    constexpr std::string_view kOwnName = "localhost";
    if (host.size() > kOwnName.size() && host[host.size() - kOwnName.size() - 1] == '.')
        host.remove_prefix(host.size() - kOwnName.size());
    return EqualNoCase(host, kOwnName);
}

// This machine's name, or an address written out (in any form the resolver reads) on this machine or its local
// network.
bool NamesLocalNetwork(const std::string& host)
{
    in_addr written{};
    return IsOwnMachineName(host) || (::inet_aton(host.c_str(), &written) != 0 && IsLocalNetworkAddress(written));
}

using DownloadClock = std::chrono::steady_clock;

// The scheme, host and port a connection was opened for, and the local-network rule its host was checked by:
// a kept connection serves only downloads that would have opened the same one.
std::string EndpointOf(const HttpAddress& address, const UrlDownloadLimits& limits)
{
    std::string endpoint
        = (address.secure ? "https://" : "http://") + address.host + ":" + std::to_string(address.port);
    if (limits.refuseLocalNetworks)
        endpoint += " refusing local networks but " + limits.trustedLocalHost;
    return endpoint;
}

DownloadClock::time_point DeadlineOf(const UrlDownloadLimits& limits)
{
    return limits.totalMilliseconds > 0 ? DownloadClock::now() + std::chrono::milliseconds(limits.totalMilliseconds)
                                        : DownloadClock::time_point::max();
}

} // namespace

// One connection, closed when it goes: to the host, or to the proxy (which for an https address opens a tunnel to
// the host), with TLS for an https address. It serves one download at a time, armed with that download's stop
// and limits: every wait, the name's resolution included, ends when the stop is raised, and none goes past the
// download's deadline.
class CDownloadConnection {
public:
    explicit CDownloadConnection(std::string endpoint) : m_socket(OpenStreamSocket()), m_endpoint(std::move(endpoint))
    {}
    CDownloadConnection(const CDownloadConnection&) = delete;
    CDownloadConnection& operator=(const CDownloadConnection&) = delete;
    ~CDownloadConnection()
    {
        m_tls.reset();
        CloseSocket(m_socket);
    }

    const std::string& Endpoint() const { return m_endpoint; }

    // The download that uses the connection from now on; the limits must outlive that use.
    void Arm(const CSocketInterrupt* stop, const UrlDownloadLimits& limits, DownloadClock::time_point deadline)
    {
        m_stop = stop;
        m_limits = &limits;
        m_deadline = deadline;
    }

    // Empty when connected, else why not.
    std::string Connect(const HttpAddress& address, const ProxySettingsCopy& proxy)
    {
        const std::string& host = proxy.use ? proxy.server : address.host;
        std::vector<in_addr> addresses;
        if (m_socket == INVALID_SOCKET || !SetSocketNonBlocking(m_socket)
            || ResolveHostAddresses(host, WaitMilliseconds(), m_stop, addresses) != ResolveResult::Resolved)
            return "could not find " + host;
        // The proxy is the user's own choice; the host may be anything a page names. Through the proxy the host
        // is found there, so only what the address itself says can be judged here.
        if (m_limits->refuseLocalNetworks && !EqualNoCase(address.host, m_limits->trustedLocalHost)
            && (proxy.use ? NamesLocalNetwork(address.host) : IsLocalNetworkAddress(addresses.front())))
            return address.host + " is on this machine or its local network";
        if (!ConnectSocketTo(m_socket, addresses.front(), proxy.use ? proxy.port : address.port)
            && !IsTransientSocketError(LastSocketError()))
            return "could not reach " + host;
        if (!WaitFor(SocketWritable) || TakeSocketError(m_socket) != 0)
            return "could not reach " + host;
        if (!address.secure)
            return {};
        m_tls = CTlsStream::Open(
            m_socket, address.host, address.port, proxy.use ? std::optional(proxy.authHeader) : std::nullopt);
        if (!m_tls)
            return "no TLS for " + address.host;
        for (;;) {
            switch (m_tls->Establish()) {
            case CTlsStream::Progress::Done:
                return {};
            case CTlsStream::Progress::Failed:
                return m_tls->FailureText() + " (" + address.host + ")";
            case CTlsStream::Progress::Waiting:
                if (!WaitFor(m_tls->WantedEvent()))
                    return "no TLS with " + address.host + " in time";
            }
        }
    }

    bool SendAll(std::string_view data)
    {
        while (!data.empty()) {
            const long sent
                = m_tls ? m_tls->Send(data.data(), data.size()) : SendSocket(m_socket, data.data(), data.size());
            if (sent > 0)
                data.remove_prefix(static_cast<std::size_t>(sent));
            else if (!IsTransientSocketError(LastSocketError()) || !WaitFor(Wanted(SocketWritable)))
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
            const long received = m_tls ? m_tls->Receive(buffer.data(), buffer.size())
                                        : ReceiveSocket(m_socket, buffer.data(), buffer.size());
            if (received > 0) {
                text.append(buffer.data(), static_cast<std::size_t>(received));
                return true;
            }
            if (received == 0) {
                endOfStream = true;
                return false;
            }
            if (!IsTransientSocketError(LastSocketError()) || !WaitFor(Wanted(SocketReadable)))
                return false;
        }
    }

private:
    // What a plain socket waits for, or what TLS asks for: a TLS read may need to write first, and the reverse.
    unsigned Wanted(unsigned plain) const { return m_tls ? m_tls->WantedEvent() : plain; }

    // The silence allowed, cut to what is left of the whole download; 0 when the time is up.
    int WaitMilliseconds() const
    {
        int timeout = m_limits->silenceMilliseconds;
        if (m_deadline != DownloadClock::time_point::max()) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - DownloadClock::now()).count();
            timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, timeout));
        }
        return timeout;
    }

    bool WaitFor(unsigned event)
    {
        const int timeout = WaitMilliseconds();
        if (timeout <= 0)
            return false;
        SocketWaitItem item{m_socket, event, 0};
        return WaitForSockets({&item, 1}, timeout, m_stop) == SocketWaitResult::Ready
            && (item.ready & SocketFailed) == 0;
    }

    SOCKET m_socket;
    const std::string m_endpoint;
    std::unique_ptr<CTlsStream> m_tls;
    const CSocketInterrupt* m_stop = nullptr;
    const UrlDownloadLimits* m_limits = nullptr;
    DownloadClock::time_point m_deadline = DownloadClock::time_point::max();
};

namespace {

std::string RequestText(
    const std::string& url, const HttpAddress& address, const ProxySettingsCopy& proxy, bool keepConnection)
{
    // Through a proxy a plain address goes to the proxy whole; a secure one travels in the tunnel as to the host.
    const bool toProxy = proxy.use && !address.secure;
    // HTTP/1.0: the answer comes whole, never in chunks, and the connection ends with it unless the request asks
    // to keep it and the server agrees.
    std::string request = "GET " + (toProxy ? url : address.path) + " HTTP/1.0\r\nHost: " + address.host;
    if (address.port != (address.secure ? 443 : 80))
        request += ":" + std::to_string(address.port);
    request += "\r\n";
    if (keepConnection)
        request += "Connection: keep-alive\r\n";
    if (toProxy)
        request += proxy.authHeader;
    request += "\r\n";
    return request;
}

// What one request over a connection came to.
struct DownloadExchange {
    std::optional<std::string> body; // of a 200 answer of the accepted type, whole; none on any failure
    bool replyBegan = false; // a byte of the reply arrived
    // The answer ended where its length said, and the server keeps the connection for another request.
    bool connectionReusable = false;
};

DownloadExchange ReadReply(CDownloadConnection& connection, const UrlDownloadLimits& limits)
{
    DownloadExchange exchange;
    const std::size_t maxBytes = limits.maxBytes;
    std::string reply;
    bool endOfStream = false;
    HttpReplyHead head;
    while (!(head = ScanHttpReplyHead(reply)).complete) {
        if (reply.size() > kMaxHeadBytes || !connection.Receive(reply, endOfStream)) {
            exchange.replyBegan = !reply.empty();
            return exchange;
        }
    }
    exchange.replyBegan = true;
    const std::int64_t expected = head.contentLength.value_or(kNoLimit);
    if (head.status != 200 || (expected != kNoLimit && static_cast<std::uint64_t>(expected) > maxBytes)
        || !XmlRpc::XmlRpcStartsWithNoCase(head.contentType, limits.contentTypePrefix))
        return exchange;
    std::string body;
    // Announced and within the limit: one buffer for the whole body, in place of one for each time it grows.
    if (expected != kNoLimit)
        body.reserve(static_cast<std::size_t>(expected));
    body.append(reply, head.bodyOffset);
    while (expected == kNoLimit || body.size() < static_cast<std::uint64_t>(expected)) {
        if (body.size() > maxBytes)
            return exchange;
        if (!connection.Receive(body, endOfStream))
            break;
    }
    if (expected == kNoLimit ? !endOfStream : body.size() < static_cast<std::uint64_t>(expected))
        return exchange;
    // Bytes past the announced length belong to no request of ours: the connection is not used again.
    exchange.connectionReusable
        = expected != kNoLimit && body.size() == static_cast<std::uint64_t>(expected) && head.keepsConnection;
    if (expected != kNoLimit)
        body.resize(static_cast<std::size_t>(expected));
    exchange.body = std::move(body);
    return exchange;
}

bool IsStopped(const CSocketInterrupt* stop)
{
    return stop != nullptr && stop->IsRaised();
}

// The body of the address's 200 answer. With kept null the download has a connection of its own; else it takes
// the kept connection when that was opened for the same endpoint, and leaves there the connection the server
// keeps open after the answer.
std::optional<std::string> FetchBody(const std::string& url, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits, std::unique_ptr<CDownloadConnection>* kept)
{
    // A stopped download fails without a word: whoever stopped it may be gone, and its log with it.
    const auto fail = [stop](const std::string& why) {
        if (!IsStopped(stop))
            XmlRpc::XmlRpcError("Error in URLDownloadToFile: %s.", why.c_str());
        return std::nullopt;
    };
    const std::optional<HttpAddress> address = ParseHttpAddress(url);
    if (!address)
        return fail("not an http or https address of a host without user name, blanks or control characters");
    const std::string endpoint = EndpointOf(*address, limits);
    std::unique_ptr<CDownloadConnection> connection;
    if (kept != nullptr && *kept && (*kept)->Endpoint() == endpoint)
        connection = std::move(*kept);
    bool reused = connection != nullptr;
    if (kept != nullptr)
        kept->reset();
    // A retry on a new connection still keeps to the download's whole time.
    const DownloadClock::time_point deadline = DeadlineOf(limits);
    for (;;) {
        const bool fresh = connection == nullptr;
        if (fresh)
            connection = std::make_unique<CDownloadConnection>(endpoint);
        connection->Arm(stop, limits, deadline);
        if (fresh) {
            if (const std::string failure = connection->Connect(*address, proxy); !failure.empty())
                return fail(failure);
        }
        const bool sent = connection->SendAll(RequestText(url, *address, proxy, kept != nullptr));
        DownloadExchange exchange = sent ? ReadReply(*connection, limits) : DownloadExchange{};
        // A kept connection that the server closed while it lay unused ends before any reply: the request goes
        // once more, over a new connection.
        if (reused && !exchange.replyBegan && !IsStopped(stop)) {
            connection.reset();
            reused = false;
            continue;
        }
        if (!sent)
            return fail("could not reach " + address->host);
        if (!exchange.body)
            return fail("no whole answer from " + address->host);
        // Stopped just as the answer was complete: whoever stopped it no longer expects the body.
        if (IsStopped(stop))
            return std::nullopt;
        if (kept != nullptr && exchange.connectionReusable)
            *kept = std::move(connection);
        return std::move(exchange.body);
    }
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
    const std::optional<std::int64_t> major
        = blank != std::string_view::npos && version.starts_with(kVersionPrefix) && dot != std::string_view::npos
        ? ReadCount(version.substr(kVersionPrefix.size(), dot - kVersionPrefix.size()))
        : std::nullopt;
    const std::optional<std::int64_t> minor = major ? ReadCount(version.substr(dot + 1)) : std::nullopt;
    // HTTP/1.1 and later keep a connection unless told otherwise; earlier versions only when told.
    bool keeps = minor && (*major > 1 || *minor >= 1);
    bool closes = false;
    if (minor) {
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
        const std::string_view value = TrimBlanks(line.substr(colon + 1));
        if (EqualNoCase(name, "Content-Length"))
            head.contentLength = ReadCount(value);
        else if (EqualNoCase(name, "Content-Type"))
            head.contentType = value;
        else if (EqualNoCase(name, "Connection")) {
            // A list of options, separated by commas.
            for (std::string_view options = value; !options.empty();) {
                const std::size_t comma = options.find(',');
                const std::string_view option = TrimBlanks(options.substr(0, comma));
                options.remove_prefix(comma == std::string_view::npos ? options.size() : comma + 1);
                closes = closes || EqualNoCase(option, "close");
                keeps = keeps || EqualNoCase(option, "keep-alive");
            }
        }
    }
    head.keepsConnection = keeps && !closes;
    return head;
}

std::optional<std::string> DownloadUrlBody(const std::string& url, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits)
{
    return FetchBody(url, proxy, stop, limits, nullptr);
}

CUrlDownloadSession::CUrlDownloadSession(ProxySettingsCopy proxy) : m_proxy(std::move(proxy)) {}

CUrlDownloadSession::~CUrlDownloadSession() = default;

std::optional<std::string> CUrlDownloadSession::DownloadBody(
    const std::string& url, const CSocketInterrupt* stop, const UrlDownloadLimits& limits)
{
    return FetchBody(url, m_proxy, stop, limits, &m_keptConnection);
}

std::int32_t URLDownloadToFile(const std::string& url, const CString& path, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits)
{
    const std::optional<std::string> body = DownloadUrlBody(url, proxy, stop, limits);
    // Whole or not at all, and never through a link that lies under the name.
    return body && WriteWholeFileAtomically(path, *body) ? kUrlDownloadDone : kUrlDownloadFailed;
}
