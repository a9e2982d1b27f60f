/*
 * Carries out one remote call as a chain of states over a non-blocking socket. execute readies the
 * connection and the request bytes, then runs the dispatcher, which calls handleEvent until the
 * request is written and the reply's header and body are read. A handler mask of 0 takes the
 * socket off the watch list for a failed as well as a finished call, so execute tells the two
 * apart by the state alone: only StateIdle lets the reply be parsed. After a transport failure the
 * state stays short of idle, and the next prepareConnection closes what is left of that
 * connection.
 */
#include "XmlRpcClient.h"

#include "ProxySettings.h"
#include "XmlRpcLog.h"
#include "XmlRpcResponse.h"
#include "XmlRpcSocket.h"
#include "XmlRpcText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string.h>

namespace XmlRpc {

namespace {

// Must equal the four 32-bit words that generateRequest puts in front of the XML, since the
// content length is computed from it before they are written.
constexpr std::size_t kBinaryBlockBytes = 16;
constexpr std::size_t kSmallRequestBytes = 512;

// Highest byte first, whatever the byte order of the machine: 0x0000012C is appended as 00 00 01
// 2C. The cast keeps the low eight bits after each shift.
void AppendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

constexpr std::string_view kCallHead = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>";
constexpr std::string_view kCallTail = "</methodCall>\r\n";
// "</methodName>\r\n", "<params><param>", "</param></params>" and the like around the parameters.
constexpr std::size_t kCallTagsBound = 64;

// The parameter section: an array gives one parameter per element, an invalid value none, any other value one.
void AppendCallXml(std::string& text, const std::string& method, const XmlRpcVariant& params)
{
    text += kCallHead;
    text += method;
    text += "</methodName>\r\n";
    // The elements of the outer array are the parameters themselves, so a method that takes one
    // array needs it wrapped in another array. An empty array still writes an empty
    // "<params></params>".
    if (params.kind() == XmlRpcVariant::KindArray) {
        text += "<params>";
        for (int i = 0; i < params.count(); ++i) {
            text += "<param>";
            params.element(i).appendXml(text);
            text += "</param>";
        }
        text += "</params>";
    } else if (params.isValid()) {
        text += "<params><param>";
        params.appendXml(text);
        text += "</param></params>";
    }
    text += kCallTail;
}

// Must not fall below what AppendCallXml writes, or the reserved storage grows half-way and leaves
// a copy of the text behind. The tags around a single value take 47 bytes against the 64 allowed;
// in an array each element takes 15 more and adds another 64 to the bound.
std::size_t CallXmlBound(const std::string& method, const XmlRpcVariant& params)
{
    std::size_t bound = kCallHead.size() + method.size() + kCallTail.size() + kCallTagsBound;
    if (params.kind() == XmlRpcVariant::KindArray) {
        for (int i = 0; i < params.count(); ++i)
            bound += kCallTagsBound + params.element(i).xmlLengthBound();
    } else {
        bound += params.xmlLengthBound();
    }
    return bound;
}

// Clears the busy flag on every way out of a call, the fault exception included.
class CBusyScope {
public:
    // Takes over a flag that is already set and does not set it itself. It may be created only by
    // the call that won the flag, or a call turned away would release the one still running.
    explicit CBusyScope(std::atomic<bool>& busy) : m_busy(busy) {}
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;
    ~CBusyScope() { m_busy = false; }

private:
    std::atomic<bool>& m_busy;
};

} // namespace

XmlRpcClient::XmlRpcClient(const std::string& host, int port, const std::string& uri)
{
    XmlRpcLog(1, "XmlRpcClient new client: host %s, port %d.", host.c_str(), port);
    _serverHost = host;
    _serverPort = port;
    _serverUri = uri;
    // The settings are read once, here. A later change of them reaches this client only through
    // setProxy.
    if (const ProxySettingsCopy proxy = CopyProxySettings(); proxy.use)
        setProxy(proxy.server, proxy.port, proxy.authHeader);
    _startTick = GetTickCount();
    // The dispatcher starts without an idle limit, so without this line a silent server would hold
    // a call until the limit for the whole call.
    _dispatcher.setIdleTimeout(kDefaultTimeoutSeconds);
}

XmlRpcClient::~XmlRpcClient() = default;

// Only stores the values. An open connection stays as it is until the next execute, where a
// changed proxy host or port makes currentTarget differ from _connectedTarget and forces a new
// connection. A change of the header text alone does not.
void XmlRpcClient::setProxy(const std::string& host, int port, const std::string& header)
{
    XmlRpcLog(1, "XmlRpcClient new proxy client: host %s, port %d.", host.c_str(), port);
    _proxyHost = host;
    _proxyPort = port;
    _useProxy = true;
    _proxyHeader = header;
}

bool XmlRpcClient::execute(const std::string& method, const XmlRpcVariant& params, XmlRpcVariant& result,
    int requestKind, const std::uint8_t* payload, int payloadLength)
{
    XmlRpcLog(1, "XmlRpcClient::execute: method %s (_connectionState %d).", method.c_str(),
        static_cast<int>(_connectionState.load()));
    // Test and set in one step: of two threads arriving together only one sees false. The other
    // leaves before it touches any state of the running call.
    if (_busy.exchange(true))
        return false;
    const CBusyScope busy(_busy);
    if (_dispatcher.interrupted()) {
        // Its owner interrupts a client only to stop its work, so a call that comes after is no error.
        XmlRpcLog(1, "XmlRpcClient::execute: the client was interrupted.");
        return false;
    }
    if (!requestTargetIsClean())
        return false;
    const double callStart = XmlRpcDispatch::now();
    // A point in time, not a span: a call begun at 1000.0 with a limit of 600 gets 1600.0.
    // doConnect derives from it how long the connect may wait for the name.
    _callDeadline = _callTimeLimit < 0.0 ? -1.0 : callStart + _callTimeLimit;
    _attempts = 0;
    _faultReply = false;
    // Must be asked before prepareConnection, which sets StateWriting and so makes the answer
    // false from then on.
    const bool reusingConnection = canReuseConnection();
    if (!prepareConnection() || !generateRequest(method, params, requestKind, payload, payloadLength))
        return false;

    // Cleared only once the request is built, so a call that fails before this point leaves the
    // caller's result untouched.
    result.clear();
    if (reusingConnection) {
        // A kept-alive connection takes the request at once; waiting first to hear that it is writable would
        // cost a system call per call.
        _dispatcher.unwatch(this);
        // A part written leaves the state at writing and the watch on writable; the whole request
        // written moves both on to the reply. After a failed write nothing is watched, so work
        // returns at once and the state check below reports the failure.
        if (writeRequest())
            _dispatcher.watch(this, eventsToWatch());
    }
    _dispatcher.work(_callTimeLimit);
    if (_dispatcher.interrupted()) {
        // A request cut off half-way is reset, not ended: the server learns at once that no more of it comes,
        // and the part the socket still holds is dropped. Ended, the connection would carry all of a request
        // that fits into the socket buffers, and the server would take the call as made.
        closeConnection(true);
        return false;
    }
    // Logs only the overrun of the whole call. The other failures have been logged where they
    // happened, the idle timeout by the dispatcher.
    if (_connectionState != StateIdle && _callTimeLimit >= 0.0 && XmlRpcDispatch::now() >= callStart + _callTimeLimit)
        XmlRpcError("Error in XmlRpcClient::execute: no whole reply within %g seconds.", _callTimeLimit);
    if (_connectionState != StateIdle || !parseResponse(result))
        return false;
    XmlRpcLog(1, "XmlRpcClient::execute: method %s completed.", method.c_str());
    _responseText.clear();
    noteResponseLength();
    // A fault is a complete reply, so the connection is already idle and can serve the next call
    // although this one ends in an exception.
    if (!_faultReply)
        return true;
    XmlRpcThrowFault(result);
}

XmlRpcClient::ConnectionTarget XmlRpcClient::currentTarget() const
{
    // The proxy fields stay blank for a direct connection, so that a stored but unused proxy
    // address cannot make two equal targets differ.
    if (!_useProxy)
        return {_serverHost, _serverPort, secureTarget(), false, {}, 0};
    return {_serverHost, _serverPort, secureTarget(), true, _proxyHost, _proxyPort};
}

bool XmlRpcClient::secureTarget() const
{
    return XmlRpcStartsWithNoCase(_serverUri, "https://");
}

// TLS may have to read before it can write, so with TLS the stream names the event and the state
// does not count. EventError is left out: once the first handler has run, a broken socket shows
// itself through a failing read or write.
unsigned XmlRpcClient::eventsToWatch() const
{
    if (_tls)
        return _tls->WantedEvent() == SocketReadable ? XmlRpcDispatch::EventReadable : XmlRpcDispatch::EventWritable;
    return _connectionState == StateWriting ? XmlRpcDispatch::EventWritable : XmlRpcDispatch::EventReadable;
}

// A state other than idle means an unfinished call, whose late reply bytes would be taken for the
// answer to the next request.
bool XmlRpcClient::canReuseConnection() const
{
    return _connectionState == StateIdle && !_peerClosed && _connectedTarget == currentTarget();
}

bool XmlRpcClient::requestTargetIsClean() const
{
    if (XmlRpcIsCleanRequestText(_serverHost) && XmlRpcIsCleanRequestText(_serverUri))
        return true;
    XmlRpcError("Error in XmlRpcClient::execute: host or target with control characters or blanks refused.");
    return false;
}

bool XmlRpcClient::prepareConnection()
{
    // A client that never connected skips the close. So does the retry in readHeader, which resets
    // both values first because close would stop the dispatcher it runs in.
    if (!canReuseConnection() && (_connectionState != StateNotConnected || _peerClosed))
        close();
    _peerClosed = false;
    if (_connectionState == StateNotConnected && !doConnect())
        return false;
    _connectionState = StateWriting;
    // Sending starts again at the first byte, which lets a retry use the request already built.
    _sentCount = 0;
    // watch adds an entry without looking for an old one, so the old one has to go first or the
    // socket would be watched twice. The new entry also has a new id, so during a retry the
    // dispatcher drops the mask returned for the old one.
    _dispatcher.unwatch(this);
    _dispatcher.watch(this, XmlRpcDispatch::EventWritable | XmlRpcDispatch::EventError);
    return true;
}

bool XmlRpcClient::doConnect()
{
    const int socket = XmlRpcSocket::open();
    if (socket < 0) {
        XmlRpcError(
            "Error in XmlRpcClient::doConnect: Could not create socket (%s).", XmlRpcSocket::lastErrorText().c_str());
        return false;
    }
    XmlRpcLog(3, "XmlRpcClient::doConnect: fd %d.", socket);
    // Stored before the first step that can fail, so that close in each failure branch below has
    // the socket to close.
    _socket = socket;
    if (!XmlRpcSocket::makeNonBlocking(socket)) {
        close();
        XmlRpcError("Error in XmlRpcClient::doConnect: Could not set socket to non-blocking IO mode (%s).",
            XmlRpcSocket::lastErrorText().c_str());
        return false;
    }
    // A port beyond the range fails here, with its own text: the socket layer would fail it without setting an
    // error, and a stale transient one would make the connect look under way.
    const int port = _useProxy ? _proxyPort : _serverPort;
    if (port < 0 || port > 65535) {
        close();
        XmlRpcError("Error in XmlRpcClient::doConnect: Could not connect to %s (port %d out of range).",
            _useProxy ? "proxy" : "server", port);
        return false;
    }
    // The name's resolution counts within the call's time limit.
    const int resolveMilliseconds
        = _callDeadline < 0.0 ? -1 : static_cast<int>(std::max(0.0, (_callDeadline - XmlRpcDispatch::now()) * 1000.0));
    // With 1.5 seconds left until the deadline the wait is 1500 ms, past the deadline 0, and
    // without a limit -1. The signal is handed over because this wait runs outside the
    // dispatcher's loop, where interrupt must still end it.
    const CSocketInterrupt& interrupt = _dispatcher.interruptSignal();
    if (_useProxy && !XmlRpcSocket::connectTo(socket, _proxyHost, _proxyPort, resolveMilliseconds, interrupt)) {
        close();
        XmlRpcError("Error in XmlRpcClient::doConnect: Could not connect to proxy (%s).",
            XmlRpcSocket::lastErrorText().c_str());
        return false;
    }
    if (!_useProxy && !XmlRpcSocket::connectTo(socket, _serverHost, _serverPort, resolveMilliseconds, interrupt)) {
        close();
        XmlRpcError("Error in XmlRpcClient::doConnect: Could not connect to server (%s).",
            XmlRpcSocket::lastErrorText().c_str());
        return false;
    }
    // Only sets the stream up. The connect may still be under way here; the handshake runs later
    // in handleEvent, before the first request byte.
    if (secureTarget()) {
        // Through a proxy the credentials go with the request for the tunnel, never to the server.
        _tls = CTlsStream::Open(
            socket, _serverHost, _serverPort, _useProxy ? std::optional(_proxyHeader) : std::nullopt);
        if (!_tls) {
            close();
            XmlRpcError("Error in XmlRpcClient::doConnect: Could not set up TLS for %s.", _serverHost.c_str());
            return false;
        }
    }
    // Recorded only after every step has succeeded, and as a copy, so that a later change of host,
    // port or proxy shows up as a difference in canReuseConnection.
    _connectedTarget = currentTarget();
    return true;
}

bool XmlRpcClient::generateRequest(const std::string& method, const XmlRpcVariant& params, int requestKind,
    const std::uint8_t* payload, int payloadLength)
{
    // A missing payload or a negative length counts as no payload; a negative number would turn
    // into a huge one when converted to size_t below.
    if (payload == nullptr || payloadLength < 0)
        payloadLength = 0;
    // The XML goes into storage reserved for the whole request, so that it is never moved half-written (a
    // request may carry a secret, which wipeRequest clears in this one place); the header goes in front of it.
    const std::size_t headerBound = generateHeader(INT_MAX).size();
    std::string xml;
    // In text mode the XML is built in its final place. The binary mode needs its length first,
    // for the block that precedes it, and so builds it apart.
    std::string& target = _xmlMode ? _requestText : xml;
    target.clear();
    // INT_MAX has ten digits, the most a content length can have, so the header measured with it
    // is the longest possible and the real one fits into the reserved room.
    target.reserve(headerBound + CallXmlBound(method, params));
    AppendCallXml(target, method, params);

    const std::size_t content
        = _xmlMode ? target.size() : kBinaryBlockBytes + target.size() + std::size_t(payloadLength);
    // The length goes on as an int, in the header as well as in _sentCount. In binary mode 300
    // bytes of XML with a payload of 1000 give 16 + 300 + 1000 = 1316.
    if (content > INT_MAX) {
        XmlRpcError("Error in XmlRpcClient::generateRequest: request of %zu bytes is too large.", content);
        return false;
    }
    const int contentLength = static_cast<int>(content);
    const std::string header = generateHeader(contentLength);
    XmlRpcLog(4, "XmlRpcClient::generateRequest: header is %d bytes, content-length is %d.",
        static_cast<int>(header.size()), contentLength);

    if (_xmlMode) {
        _requestBytes.clear();
        _requestText.insert(0, header);
        return true;
    }
    _requestText.clear();
    _requestBytes.clear();
    _requestBytes.reserve(header.size() + content);
    _requestBytes.insert(_requestBytes.end(), header.begin(), header.end());
    // The block holds the kind, the XML length, the payload length and a zero word, in this order.
    // The two lengths are what separates the XML from the payload that follows it directly.
    AppendBigEndian(_requestBytes, static_cast<std::uint32_t>(requestKind));
    AppendBigEndian(_requestBytes, static_cast<std::uint32_t>(xml.size()));
    AppendBigEndian(_requestBytes, static_cast<std::uint32_t>(payloadLength));
    AppendBigEndian(_requestBytes, 0);
    _requestBytes.insert(_requestBytes.end(), xml.begin(), xml.end());
    if (payloadLength > 0)
        _requestBytes.insert(_requestBytes.end(), payload, payload + payloadLength);
    return true;
}

// The bytes are overwritten before clear, which only sets the size to zero and leaves them in
// memory. Call it after execute has returned: a retry sends the same buffers again.
void XmlRpcClient::wipeRequest()
{
    explicit_bzero(_requestText.data(), _requestText.size());
    if (!_requestBytes.empty())
        explicit_bzero(_requestBytes.data(), _requestBytes.size());
    _requestText.clear();
    _requestBytes.clear();
}

// generateRequest calls this twice for one request, first to measure and then for real. Apart from
// the number both results must have the same length, or the reserved room no longer fits.
std::string XmlRpcClient::generateHeader(int contentLength)
{
    std::string header;
    header.reserve(kSmallRequestBytes);
    header += "POST ";
    header += _serverUri;
    header += " HTTP/1.1\r\nUser-Agent: ";
    header += _xmlMode ? "XMLRPC++ 0.7" : "BINARYRPC++ 2.0";
    header += "\r\nHost: ";
    header += _serverHost;
    header += ':';
    header += std::to_string(_serverPort);
    // The proxy header is put in as it stands after this line end, so it must be empty or consist
    // of whole lines, each with its own line end.
    header += "\r\n";
    // In a tunnel the request goes to the server, which must not hear the proxy's credentials.
    if (_useProxy && !secureTarget())
        header += _proxyHeader;
    header += _xmlMode ? "Content-Type: text/xml\r\nContent-length: "
                       : "Content-Type: application/octet-stream\r\nContent-length: ";
    header += std::to_string(contentLength);
    header += "\r\n\r\n";
    return header;
}

unsigned XmlRpcClient::handleEvent(unsigned eventType)
{
    if (eventType & XmlRpcDispatch::EventError) {
        // The socket's pending error is fetched first because the messages below take their text
        // from lastErrorText.
        XmlRpcSocket::takePendingError(_socket);
        if (_connectionState == StateWriting && _sentCount == 0)
            XmlRpcError("Error in XmlRpcClient::handleEvent: could not connect to server (%s).",
                XmlRpcSocket::lastErrorText().c_str());
        else
            XmlRpcError("Error in XmlRpcClient::handleEvent (state %d): %s.", static_cast<int>(_connectionState.load()),
                XmlRpcSocket::lastErrorText().c_str());
        return 0;
    }
    // Until the handshake is done no request byte may go out. Once it is done, control falls
    // through and the same event starts the writing.
    if (_tls && !_tls->IsEstablished()) {
        switch (_tls->Establish()) {
        case CTlsStream::Progress::Failed:
            XmlRpcError(
                "Error in XmlRpcClient::handleEvent: %s (%s).", _tls->FailureText().c_str(), _serverHost.c_str());
            return 0;
        case CTlsStream::Progress::Waiting:
            return eventsToWatch();
        case CTlsStream::Progress::Done:
            break;
        }
    }
    // Three separate checks, not alternatives: when the last request byte is written the state
    // moves on, and the header is tried at once. The same holds from header to body, whose first
    // bytes often arrive together with the header.
    if (_connectionState == StateWriting && !writeRequest())
        return 0;
    if (_connectionState == StateReadingHeader && !readHeader())
        return 0;
    if (_connectionState == StateReadingBody && !readResponse())
        return 0;
    return eventsToWatch();
}

// The view points into the member buffers and is valid only until one of them changes.
std::string_view XmlRpcClient::requestData() const
{
    if (_xmlMode)
        return _requestText;
    return {reinterpret_cast<const char*>(_requestBytes.data()), _requestBytes.size()};
}

bool XmlRpcClient::writeRequest()
{
    if (_sentCount == 0 && XmlRpcLogging(5))
        XmlRpcLog(
            5, "XmlRpcClient::writeRequest (attempt %d):\n%s\n", _attempts + 1, XmlRpcOutline(_requestText).c_str());
    const std::string_view request = requestData();
    // A local copy because nbWrite needs a plain int, while other threads read _sentCount for the
    // rate. If 600 of 1000 bytes go out, the state stays at writing and the next event continues
    // at 600.
    int sent = _sentCount;
    const bool written = XmlRpcSocket::nbWrite(_socket, _tls.get(), request, sent);
    _sentCount = sent;
    if (!written) {
        // While this is set both rates read 0; the next successful write or body read clears it.
        _ioFailed = true;
        if (_xmlMode)
            XmlRpcError(
                "Error in XmlRpcClient::writeRequest: write error (%s).", XmlRpcSocket::lastErrorText().c_str());
        else
            XmlRpcError(
                "Error in XmlRpcClient::writeRequestBinData: write error (%s).", XmlRpcSocket::lastErrorText().c_str());
        return false;
    }
    _ioFailed = false;
    const int size = static_cast<int>(request.size());
    XmlRpcLog(3, "XmlRpcClient::writeRequest: wrote %d of %d bytes.", sent, size);
    if (sent < size)
        return true;
    if (_measureRates)
        _sentTotal += size;
    // Leftovers of an earlier reply would otherwise be scanned as the start of this one.
    _headerText.clear();
    _responseText.clear();
    noteResponseLength();
    _connectionState = StateReadingHeader;
    return true;
}

bool XmlRpcClient::readHeader()
{
    bool endOfStream = false;
    const bool read = XmlRpcSocket::nbRead(_socket, _tls.get(), _headerText, endOfStream, kMaxReplyHeaderBytes);
    _peerClosed = endOfStream;
    if (!read || (_peerClosed && _headerText.empty())) {
        // A kept-alive connection that the server has closed in the meantime ends before the first reply byte:
        // connect once more and send the request again.
        if (_headerText.empty() && _attempts++ == 0) {
            XmlRpcLog(4, "XmlRpcClient::readHeader: re-trying connection");
            // The base class's close on purpose: the client's own would also stop the dispatcher,
            // and the loop would end before the request could be sent again. _attempts allows this
            // once per call; a second end without a reply byte is an error.
            XmlRpcSource::close();
            _connectionState = StateNotConnected;
            _peerClosed = false;
            return prepareConnection();
        }
        XmlRpcError("Error in XmlRpcClient::readHeader: error while reading header (%s) on fd %d.",
            XmlRpcSocket::lastErrorText().c_str(), _socket);
        return false;
    }
    XmlRpcLog(4, "XmlRpcClient::readHeader: client has read %d bytes", static_cast<int>(_headerText.size()));

    const XmlRpcReplyHeader header = XmlRpcScanReplyHeader(_headerText);
    if (!header.complete) {
        // Checked only while the header is incomplete. A server that closes right after its whole
        // reply has done nothing wrong, and the body may already be here.
        if (_peerClosed) {
            XmlRpcError("Error in XmlRpcClient::readHeader: EOF while reading header");
            return false;
        }
        if (_headerText.size() >= kMaxReplyHeaderBytes) {
            XmlRpcError("Error in XmlRpcClient::readHeader: no header end within %zu bytes.", kMaxReplyHeaderBytes);
            return false;
        }
        // The text stays in _headerText, and the next event scans it again from the start with the
        // new bytes added.
        return true;
    }
    // The length is the only thing that marks the end of the body, so a reply without one cannot
    // be read.
    if (!header.hasContentLength) {
        XmlRpcError("Error XmlRpcClient::readHeader: No Content-length specified");
        return false;
    }
    _bodyLength = header.contentLength;
    if (_bodyLength <= 0) {
        XmlRpcError("Error in XmlRpcClient::readHeader: Invalid Content-length specified (%d).", _bodyLength);
        return false;
    }
    if (static_cast<std::size_t>(_bodyLength) > kMaxReplyBytes) {
        XmlRpcError("Error in XmlRpcClient::readHeader: Content-length %d exceeds the limit of %zu bytes.", _bodyLength,
            kMaxReplyBytes);
        return false;
    }
    XmlRpcLog(4, "client read content length: %d", _bodyLength);
    // What was read past the header is the start of the body: with 700 bytes read and the body at
    // 200, 500 bytes move over.
    _responseText.assign(_headerText, header.bodyOffset);
    noteResponseLength();
    _headerText.clear();
    _connectionState = StateReadingBody;
    return true;
}

bool XmlRpcClient::readResponse()
{
    const auto bodyLength = static_cast<std::size_t>(_bodyLength);
    // Skipped when the body came whole with the header; a read would then wait for bytes that
    // never come. Otherwise the read is capped at the body length.
    if (_responseText.size() < bodyLength) {
        bool endOfStream = false;
        const bool read = XmlRpcSocket::nbRead(_socket, _tls.get(), _responseText, endOfStream, bodyLength);
        // An end of stream together with the last body byte does not fail the call, but it keeps
        // canReuseConnection from using this connection again.
        _peerClosed = endOfStream;
        noteResponseLength();
        if (!read) {
            _ioFailed = true;
            XmlRpcError("Error in XmlRpcClient::readResponse: read error (%s).", XmlRpcSocket::lastErrorText().c_str());
            return false;
        }
        _ioFailed = false;
        if (_responseText.size() < bodyLength) {
            if (_peerClosed) {
                XmlRpcError("Error in XmlRpcClient::readResponse: EOF while reading response");
                return false;
            }
            return true;
        }
    }
    XmlRpcLog(3, "XmlRpcClient::readResponse (read %d bytes)", _bodyLength);
    if (XmlRpcLogging(5))
        XmlRpcLog(5, "response:\n%s", XmlRpcOutline(_responseText).c_str());
    // This is what execute takes as success, since the value returned below is the same as for a
    // failure.
    _connectionState = StateIdle;
    if (_measureRates)
        _receivedTotal += _bodyLength;
    // Done: the dispatcher stops watching the socket, which stays open for the next call.
    return false;
}

bool XmlRpcClient::parseResponse(XmlRpcVariant& result)
{
    const bool parsed = XmlRpcParseReplyBody(_responseText, result, _faultReply);
    _responseText.clear();
    // The finished body is counted in _receivedTotal, so its length must drop to zero here to keep
    // downloadRate from adding it again.
    noteResponseLength();
    return parsed;
}

void XmlRpcClient::close()
{
    closeConnection(false);
}

void XmlRpcClient::closeConnection(bool abortive)
{
    XmlRpcLog(4, "XmlRpcClient::close: fd %d.", _socket);
    _connectionState = StateNotConnected;
    // Ends a running loop after its current pass by setting its deadline to the past. Outside a
    // loop it has no lasting effect, because work sets a new deadline.
    _dispatcher.stop();
    _dispatcher.unwatch(this);
    closeSocket(abortive);
}

double XmlRpcClient::rate(std::uint32_t bytes) const
{
    if (!_measureRates || _ioFailed)
        return 0.0;
    // The unsigned difference stays right when the tick counter wraps: from 4294967000 to 704 is
    // 1000 ms, and 50000 bytes then give a rate of 50. The check below also rules out a division
    // by zero.
    const auto elapsed = static_cast<std::int32_t>(GetTickCount() - _startTick);
    if (elapsed <= 1)
        return 0.0;
    return static_cast<double>(bytes) / elapsed;
}

double XmlRpcClient::uploadRate() const
{
    // Added as unsigned numbers, where passing the range wraps by rule, while a signed overflow
    // would be undefined.
    return rate(static_cast<std::uint32_t>(_sentTotal) + static_cast<std::uint32_t>(_sentCount));
}

double XmlRpcClient::downloadRate() const
{
    // The part of the running reply read so far is included, so the rate moves during a long
    // download and not only at its end.
    return rate(static_cast<std::uint32_t>(_receivedTotal) + _responseLength);
}

} // namespace XmlRpc
