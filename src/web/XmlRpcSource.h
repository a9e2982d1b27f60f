#pragma once
// Something the dispatcher watches: a socket and a handler for its events.

#include "TlsStream.h"

#include <memory>

namespace XmlRpc {

class XmlRpcSource {
public:
    XmlRpcSource() = default;
    XmlRpcSource(const XmlRpcSource&) = delete;
    XmlRpcSource& operator=(const XmlRpcSource&) = delete;
    // Closes a socket that is still open.
    virtual ~XmlRpcSource();

    // Closes the socket and its TLS, if there is one.
    virtual void close();
    // Called with one event bit; returns the events to be watched for next, 0 to stop watching.
    virtual unsigned handleEvent(unsigned eventType) = 0;

    int socket() const { return _socket; }

protected:
    // What close does; abortive resets the connection (XmlRpcSocket::reset) instead of ending it.
    void closeSocket(bool abortive);

    int _socket = -1;
    // The TLS over the socket of an https connection; none over a plain one.
    std::unique_ptr<CTlsStream> _tls;
};

} // namespace XmlRpc
