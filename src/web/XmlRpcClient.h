#pragma once
// One synchronous XML-RPC call at a time over one kept-alive HTTP/1.1 connection, straight to the server or
// through an HTTP proxy. A request target with the scheme "https" makes the connection TLS (through a proxy,
// in a tunnel), the server's certificate checked as TlsStream.h tells. Requests go as "text/xml", or in the binary mode
// as "application/octet-stream": a 16-byte block, the XML text and a raw payload. Inside, the client is a small state
// machine driven by its own dispatcher; seen from outside a call blocks its thread until it ends, fails, times out or
// is interrupted.

#include "Sync.h"
#include "XmlRpcDispatch.h"
#include "XmlRpcSource.h"
#include "XmlRpcVariant.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace XmlRpc {

class XmlRpcClient : public XmlRpcSource {
public:
    enum ConnectionState : std::int32_t {
        StateNotConnected = 0,
        StateWriting = 2,
        StateReadingHeader = 3,
        StateReadingBody = 4,
        StateIdle = 5,
    };

    // A silent connection is given up after this long.
    static constexpr double kDefaultTimeoutSeconds = 60.0;
    // A whole call, from the connect to the reply's last byte, is given up after this long: a server that
    // keeps sending a byte now and then must not hold the calling job for ever. Enough for a picture upload
    // over a slow line.
    static constexpr double kDefaultCallTimeLimitSeconds = 600.0;
    // Replies up to this size are read: enough for a full-size picture in Base64.
    static constexpr std::size_t kMaxReplyBytes = 64u << 20;
    static constexpr std::size_t kMaxReplyHeaderBytes = 16u << 10;

    // Unconnected, in text mode, with the program's proxy settings applied.
    XmlRpcClient(const std::string& host, int port, const std::string& uri);
    ~XmlRpcClient() override;

    // True with the result filled on a normal reply; false on every transport or format failure and when a call
    // is already running on this client. A fault reply throws XmlRpcException with the fault's text and code.
    // Text-mode callers pass no kind and no payload.
    bool execute(const std::string& method, const XmlRpcVariant& params, XmlRpcVariant& result, int requestKind = 0,
        const std::uint8_t* payload = nullptr, int payloadLength = 0);
    void close() override;
    void setProxy(const std::string& host, int port, const std::string& header);

    // Bytes per millisecond since construction while _measureRates is on. Callable from any thread.
    double uploadRate() const;
    double downloadRate() const;

    // Seconds a call waits for any socket activity before it fails; negative: without limit.
    void setTimeout(double seconds) { _dispatcher.setIdleTimeout(seconds); }
    // Seconds a whole call may take before it fails; negative: without limit.
    void setCallTimeLimit(double seconds) { _callTimeLimit = seconds; }
    // Callable from any thread, e.g. by whoever stops the worker that makes the calls: the running call ends
    // at once, closing its connection, and every later call fails.
    void interrupt() { _dispatcher.interrupt(); }

protected:
    unsigned handleEvent(unsigned eventType) override;
    virtual bool doConnect();
    virtual bool prepareConnection();
    virtual bool generateRequest(const std::string& method, const XmlRpcVariant& params, int requestKind,
        const std::uint8_t* payload, int payloadLength);
    virtual std::string generateHeader(int contentLength);
    virtual bool writeRequest();
    virtual bool readHeader();
    virtual bool readResponse();
    virtual bool parseResponse(XmlRpcVariant& result);
    // Clears the last request with a clear the optimiser keeps, for a request that carried a secret.
    void wipeRequest();

    // Atomic because a second call from another thread logs it before it is turned away.
    std::atomic<ConnectionState> _connectionState{StateNotConnected};
    std::string _serverHost;
    std::string _serverUri;
    int _serverPort = 0;
    std::string _proxyHost;
    int _proxyPort = 0;
    bool _useProxy = false;
    std::string _proxyHeader;
    bool _xmlMode = true;
    std::string _requestText;
    std::string _headerText;
    std::string _responseText;
    std::vector<std::uint8_t> _requestBytes;
    int _attempts = 0;
    std::atomic<std::int32_t> _sentCount{0};
    std::atomic<bool> _busy{false};
    bool _peerClosed = false;
    bool _faultReply = false;
    int _bodyLength = 0;
    XmlRpcDispatch _dispatcher;
    std::atomic<bool> _measureRates{false};
    DWORD _startTick;
    std::atomic<std::int32_t> _sentTotal{0};
    std::atomic<std::int32_t> _receivedTotal{0};
    std::atomic<bool> _ioFailed{false};

private:
    // Where the open connection leads. The owner may aim the client elsewhere between calls (the upload
    // server, a proxy): a connection to another place is then not reused.
    struct ConnectionTarget {
        std::string serverHost;
        int serverPort = 0;
        bool secure = false;
        bool useProxy = false;
        std::string proxyHost;
        int proxyPort = 0;

        bool operator==(const ConnectionTarget&) const = default;
    };

    // close, or with a reset (XmlRpcSource::closeSocket).
    void closeConnection(bool abortive);
    ConnectionTarget currentTarget() const;
    // Whether the request target's scheme is "https".
    bool secureTarget() const;
    // What the dispatcher watches for next: what the request or the reply needs, or what TLS asks for.
    unsigned eventsToWatch() const;
    // Whether the open connection is idle, still open at the server's end and leads where the next call goes.
    bool canReuseConnection() const;
    // The host and the target are written into the request as they stand, and the upload host comes from the
    // service's reply: nothing in them may end a header line or the request line early.
    bool requestTargetIsClean() const;
    // The rates read the reply's length from another thread; _responseText itself belongs to the calling one.
    void noteResponseLength() { _responseLength = static_cast<std::uint32_t>(_responseText.size()); }
    std::string_view requestData() const;
    double rate(std::uint32_t bytes) const;

    std::atomic<std::uint32_t> _responseLength{0};
    ConnectionTarget _connectedTarget;
    double _callTimeLimit = kDefaultCallTimeLimitSeconds;
    // When the call under way must end, on the dispatcher's clock; negative: never.
    double _callDeadline = -1.0;
};

} // namespace XmlRpc
