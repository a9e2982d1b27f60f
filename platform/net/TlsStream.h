#pragma once
// TLS over a connected non-blocking socket: the client side of https. The server must show a certificate chain
// that leads to one of the system's trusted certificates, is valid now and names the host (the trusted
// certificates are OpenSSL's default store, which SSL_CERT_FILE and SSL_CERT_DIR may point elsewhere, as for
// OpenSSL's own tools). Through an HTTP proxy the stream first asks the proxy for a tunnel to the host, so that
// the proxy sees the host and port and nothing of what is said.
//
// Nothing blocks: an operation that cannot go on for now says which event of the socket to wait for.

#include "Socket.h"

#include <memory>
#include <optional>
#include <string>

struct ssl_st;

class CTlsStream {
public:
    enum class Progress { Done, Waiting, Failed };

    // The stream to the host (a name or a dotted address) and port over the socket, which may still be
    // connecting. With proxyHeader the socket leads to a proxy, and the header lines (each ending with "\r\n",
    // e.g. the proxy's credentials) go with the request for the tunnel. Null when TLS cannot be set up.
    static std::unique_ptr<CTlsStream> Open(
        SOCKET socket, const std::string& host, int port, const std::optional<std::string>& proxyHeader);
    CTlsStream(const CTlsStream&) = delete;
    CTlsStream& operator=(const CTlsStream&) = delete;
    ~CTlsStream();

    // Goes on opening the tunnel and shaking hands; Done once the stream carries data. After Failed,
    // FailureText says why (a certificate that is not trusted, has expired or names another host ...).
    Progress Establish();
    bool IsEstablished() const { return m_stage == Stage::Established; }

    // As SendSocket and ReceiveSocket: bytes moved, 0 at the end of the stream, or -1 with the last socket error
    // set, a transient one when the stream must wait for WantedEvent first. The stream ends only where the
    // server says so (close_notify): a connection closed without it fails, since that is all that tells a
    // body without a length cut short by an attacker from a whole one.
    long Send(const void* data, std::size_t length);
    long Receive(void* buffer, std::size_t length);

    // The socket event (SocketReadable or SocketWritable) that the stream waits for.
    unsigned WantedEvent() const { return m_wanted; }
    const std::string& FailureText() const { return m_failure; }

private:
    enum class Stage { AskingTunnel, ReadingTunnelAnswer, Handshake, Established, Failed };

    CTlsStream(SOCKET socket, ssl_st* ssl, std::string tunnelRequest);

    Progress AskTunnel();
    Progress ReadTunnelAnswer();
    Progress Handshake();
    Progress Fail(std::string why);
    // The result of an OpenSSL call that did not succeed: waiting for an event, the end, or a failure.
    long Unfinished(int result);

    SOCKET m_socket;
    ssl_st* m_ssl;
    Stage m_stage;
    std::string m_tunnelRequest;
    std::size_t m_tunnelSent = 0;
    std::string m_tunnelAnswer;
    unsigned m_wanted;
    std::string m_failure;
};
