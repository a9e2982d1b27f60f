#pragma once
// Downloads an http or https address to a file: the program's stand-in for the system's URL download. One GET
// over a fresh connection, through the program's proxy when one is set (an https address through a tunnel); a
// file is written only when the whole body of a 200 answer has arrived. An https server must show a
// certificate that the system trusts, valid now and naming the host (TlsStream.h). A download session fetches
// one address after another over a connection it keeps open while the server lets it.

#include "CString.h"
#include "ProxySettings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CSocketInterrupt;
class CDownloadConnection;

constexpr std::int32_t kUrlDownloadDone = 0;
// The system's code for a download that failed, whatever the reason.
constexpr std::int32_t kUrlDownloadFailed = static_cast<std::int32_t>(0x800C0008);

struct UrlDownloadLimits {
    // A server silent for this long is given up.
    int silenceMilliseconds = 30000;
    std::size_t maxBytes = std::size_t{64} << 20;
    // The whole download, connection included, is given up after this long; 0: no limit but the silence.
    int totalMilliseconds = 0;
    // When not empty, an answer whose Content-Type does not begin with it (compared without case) is refused.
    std::string contentTypePrefix;
    // For an address a web page names: a host whose address lies on this machine or its local networks is
    // refused, unless it is this one (the service's own host, which may run there, as the tests' doubles do).
    // Through the proxy, which finds the host itself, "localhost" and addresses written out are refused.
    bool refuseLocalNetworks = false;
    std::string trustedLocalHost;
};

// The body of a 200 answer, whole; none on any failure. Raising stop from another thread ends the download at
// once, quietly.
std::optional<std::string> DownloadUrlBody(const std::string& url, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits = {});

// kUrlDownloadDone with the body in the file (replaced whole, a link by its name too, never followed), or
// kUrlDownloadFailed with the file as it was.
// Raising stop from another thread ends the download at once, quietly.
std::int32_t URLDownloadToFile(const std::string& url, const CString& path, const ProxySettingsCopy& proxy,
    const CSocketInterrupt* stop, const UrlDownloadLimits& limits = {});

// Downloads as DownloadUrlBody does, each with its own limits and stop, but asks the server to keep the
// connection open after each answer and sends the next request to the same host over it, so that many small
// files do not each pay for a connection (and a TLS handshake). A kept connection the server has closed in the
// meantime is replaced once, at no cost to the download. One thread's at a time.
class CUrlDownloadSession {
public:
    explicit CUrlDownloadSession(ProxySettingsCopy proxy);
    CUrlDownloadSession(const CUrlDownloadSession&) = delete;
    CUrlDownloadSession& operator=(const CUrlDownloadSession&) = delete;
    ~CUrlDownloadSession();

    std::optional<std::string> DownloadBody(
        const std::string& url, const CSocketInterrupt* stop, const UrlDownloadLimits& limits = {});

private:
    const ProxySettingsCopy m_proxy;
    std::unique_ptr<CDownloadConnection> m_keptConnection;
};

// The head of an HTTP reply: complete once its empty line has arrived.
struct HttpReplyHead {
    bool complete = false;
    std::size_t bodyOffset = 0;
    int status = 0; // 0 when the status line is not "HTTP/<digits>.<digits> <three digits>"
    std::optional<std::int64_t> contentLength; // a valid Content-Length field, the last one counting
    std::string contentType; // the last Content-Type field, trimmed; empty without one
    // The server keeps the connection open after the reply: HTTP/1.1 or later without "Connection: close", or
    // an earlier version with "Connection: keep-alive".
    bool keepsConnection = false;
};

HttpReplyHead ScanHttpReplyHead(std::string_view text);
