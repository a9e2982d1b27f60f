/*
 * Runs the client side of TLS on a non-blocking socket as a small state machine: an optional
 * CONNECT exchange with a proxy, the handshake, then data. Open prepares the OpenSSL state and the
 * constructor picks the first stage; the caller repeats Establish after each wait for WantedEvent
 * until it is done, and members keep the progress in between. Send and Receive are for the time
 * after that and pass unsuccessful OpenSSL results through Unfinished, which restates them as
 * socket results. The streams share one locked SSL_CTX.
 */
#include "TlsStream.h"

#include "SocketWait.h"
#include "TunnelAnswer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

// 16384 bytes; bounds what a proxy can make us store with a head that never ends.
constexpr std::size_t kMaxTunnelAnswerBytes = 16u << 10;

std::string EnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// One client context for the process, made again when the trusted certificates are pointed elsewhere.
class CClientContext {
public:
    ~CClientContext() { SSL_CTX_free(m_context); }

    // A new connection's state, or null.
    SSL* NewConnection()
    {
        // Held over the comparison, the replacement and SSL_new, so that no thread uses a context
        // which another is freeing.
        const std::lock_guard lock(m_mutex);
        const std::string file = EnvironmentText(X509_get_default_cert_file_env());
        const std::string folder = EnvironmentText(X509_get_default_cert_dir_env());
        if (m_context == nullptr || file != m_file || folder != m_folder) {
            // Streams already open are not disturbed, because each SSL object holds its own
            // reference to its context. If making the new one fails, m_context stays null and the
            // next call tries again.
            SSL_CTX_free(m_context);
            m_context = MakeContext();
            m_file = file;
            m_folder = folder;
        }
        return m_context ? SSL_new(m_context) : nullptr;
    }

private:
    static SSL_CTX* MakeContext()
    {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        if (context == nullptr)
            return nullptr;
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        // Partial writes let Send return once some of the data is out, as a socket send does. The
        // moving buffer lets a caller repeat a write that had to wait with the same bytes at
        // another address, which OpenSSL would otherwise reject.
        SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        if (SSL_CTX_set_default_verify_paths(context) != 1) {
            SSL_CTX_free(context);
            return nullptr;
        }
        return context;
    }

    std::mutex m_mutex;
    SSL_CTX* m_context = nullptr;
    std::string m_file;
    std::string m_folder;
};

CClientContext& ClientContext()
{
    static CClientContext context;
    return context;
}

bool IsDottedAddress(const std::string& host)
{
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

// The certificate is checked against the host's name, or against its address when it is one.
bool ExpectHost(SSL* ssl, const std::string& host)
{
    // An address is compared with the certificate's IP entries, and no server name is sent, since
    // that extension carries host names only.
    if (IsDottedAddress(host))
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
    X509_VERIFY_PARAM_set_hostflags(SSL_get0_param(ssl), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
}

std::string OpenSslErrorText()
{
    const unsigned long error = ERR_get_error();
    ERR_clear_error();
    if (error == 0)
        return "the connection failed";
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    return text;
}

} // namespace

std::unique_ptr<CTlsStream> CTlsStream::Open(
    SOCKET socket, const std::string& host, int port, const std::optional<std::string>& proxyHeader)
{
    SSL* ssl = ClientContext().NewConnection();
    if (ssl == nullptr)
        return nullptr;
    // An empty host must stop here: SSL_set1_host takes an empty name as a request for no name
    // check at all.
    if (host.empty() || SSL_set_fd(ssl, socket) != 1 || !ExpectHost(ssl, host)) {
        SSL_free(ssl);
        return nullptr;
    }
    SSL_set_connect_state(ssl);
    std::string tunnelRequest;
    if (proxyHeader) {
        const std::string target = host + ":" + std::to_string(port);
        // The last "\r\n" is the blank line that ends the request's head, so proxyHeader must hold
        // complete lines or be empty. An empty header still asks for a tunnel; only a missing one
        // means a direct connection.
        tunnelRequest = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n" + *proxyHeader + "\r\n";
    }
    return std::unique_ptr<CTlsStream>(new CTlsStream(socket, ssl, std::move(tunnelRequest)));
}

// The first event wanted is writability, because a socket still connecting becomes writable when
// the connection is made.
CTlsStream::CTlsStream(SOCKET socket, ssl_st* ssl, std::string tunnelRequest)
    : m_socket(socket),
      m_ssl(ssl),
      m_stage(tunnelRequest.empty() ? Stage::Handshake : Stage::AskingTunnel),
      m_tunnelRequest(std::move(tunnelRequest)),
      m_wanted(SocketWritable)
{}

CTlsStream::~CTlsStream()
{
    // The socket stays open and remains the caller's to close, since SSL_set_fd does not take
    // ownership of it.
    SSL_free(m_ssl);
}

CTlsStream::Progress CTlsStream::Establish()
{
    Progress progress = Progress::Done;
    // A stage that returns Done has already moved m_stage on, so one call runs through as many
    // stages as the socket allows. Once established, further calls return Done without touching
    // the socket.
    while (progress == Progress::Done && m_stage != Stage::Established) {
        switch (m_stage) {
        case Stage::AskingTunnel:
            progress = AskTunnel();
            break;
        case Stage::ReadingTunnelAnswer:
            progress = ReadTunnelAnswer();
            break;
        case Stage::Handshake:
            progress = Handshake();
            break;
        case Stage::Established:
            break;
        case Stage::Failed:
            return Progress::Failed;
        }
    }
    return progress;
}

CTlsStream::Progress CTlsStream::Fail(std::string why)
{
    m_stage = Stage::Failed;
    m_failure = std::move(why);
    return Progress::Failed;
}

CTlsStream::Progress CTlsStream::AskTunnel()
{
    // m_tunnelSent outlives the call: if 40 of 100 bytes went out before the socket was full, the
    // next call starts at byte 40.
    while (m_tunnelSent < m_tunnelRequest.size()) {
        const long sent
            = SendSocket(m_socket, m_tunnelRequest.data() + m_tunnelSent, m_tunnelRequest.size() - m_tunnelSent);
        if (sent > 0) {
            m_tunnelSent += static_cast<std::size_t>(sent);
        } else if (sent < 0 && IsTransientSocketError(LastSocketError())) {
            m_wanted = SocketWritable;
            return Progress::Waiting;
        } else {
            return Fail("the proxy could not be reached");
        }
    }
    m_stage = Stage::ReadingTunnelAnswer;
    return Progress::Done;
}

CTlsStream::Progress CTlsStream::ReadTunnelAnswer()
{
    char buffer[1024];
    TunnelAnswer answer = TunnelAnswer::Incomplete;
    // The whole answer collected so far is scanned after each piece, as the blank line that ends
    // it may be split between two receives.
    while ((answer = ScanTunnelAnswer(m_tunnelAnswer)) == TunnelAnswer::Incomplete) {
        const long received = ReceiveSocket(m_socket, buffer, sizeof buffer);
        if (received > 0 && m_tunnelAnswer.size() + static_cast<std::size_t>(received) <= kMaxTunnelAnswerBytes) {
            m_tunnelAnswer.append(buffer, static_cast<std::size_t>(received));
        } else if (received < 0 && IsTransientSocketError(LastSocketError())) {
            m_wanted = SocketReadable;
            return Progress::Waiting;
        } else {
            // Reached when the proxy closes the connection, when the answer would exceed the limit
            // and on lasting socket errors.
            return Fail("the proxy gave no answer to the tunnel request");
        }
    }
    if (answer == TunnelAnswer::Refused)
        return Fail("the proxy refused the tunnel: " + m_tunnelAnswer.substr(0, m_tunnelAnswer.find('\r')));
    m_stage = Stage::Handshake;
    return Progress::Done;
}

CTlsStream::Progress CTlsStream::Handshake()
{
    // SSL_get_error also consults the thread's error queue, so an entry left by another stream
    // could be taken for this call's failure.
    ERR_clear_error();
    const int result = SSL_do_handshake(m_ssl);
    if (result == 1) {
        m_stage = Stage::Established;
        return Progress::Done;
    }
    const int error = SSL_get_error(m_ssl, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        m_wanted = error == SSL_ERROR_WANT_READ ? SocketReadable : SocketWritable;
        return Progress::Waiting;
    }
    // Asked first because a rejected certificate has a more telling text than the general
    // handshake error.
    const long verification = SSL_get_verify_result(m_ssl);
    if (verification != X509_V_OK)
        return Fail(std::string("the server's certificate is refused: ") + X509_verify_cert_error_string(verification));
    return Fail("no TLS with the server: " + OpenSslErrorText());
}

// Must directly follow the failed call, as SSL_get_error relies on that call's result and the
// thread's error state. The wanted event need not match the direction of the call: a read may have
// to wait until the socket can be written.
long CTlsStream::Unfinished(int result)
{
    switch (SSL_get_error(m_ssl, result)) {
    case SSL_ERROR_WANT_READ:
        m_wanted = SocketReadable;
        SetLastSocketError(EAGAIN);
        return -1;
    case SSL_ERROR_WANT_WRITE:
        m_wanted = SocketWritable;
        SetLastSocketError(EAGAIN);
        return -1;
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    case SSL_ERROR_SYSCALL:
        // A missing or transient errno becomes EIO, since a caller would answer a transient one by
        // waiting and trying again on a connection that has failed for good.
        SetLastSocketError(errno != 0 && !IsTransientSocketError(errno) ? errno : EIO);
        return -1;
    default:
        m_failure = OpenSslErrorText();
        SetLastSocketError(EIO);
        return -1;
    }
}

long CTlsStream::Send(const void* data, std::size_t length)
{
    if (length == 0)
        return 0;
    ERR_clear_error();
    std::size_t written = 0;
    const int result = SSL_write_ex(m_ssl, data, length, &written);
    return result == 1 ? static_cast<long>(written) : Unfinished(result);
}

// One TLS record can hold more than the buffer takes. The rest then stays inside OpenSSL, where a
// wait on the socket cannot see it, so a caller should read until the transient error before
// waiting.
long CTlsStream::Receive(void* buffer, std::size_t length)
{
    ERR_clear_error();
    std::size_t read = 0;
    const int result = SSL_read_ex(m_ssl, buffer, length, &read);
    return result == 1 ? static_cast<long>(read) : Unfinished(result);
}
