/*
 * Closes a watched socket at most once, dropping its TLS stream before the descriptor beneath it.
 */
#include "XmlRpcSource.h"

#include "XmlRpcLog.h"
#include "XmlRpcSocket.h"

namespace XmlRpc {

XmlRpcSource::~XmlRpcSource()
{
    _tls.reset();
    if (_socket != -1)
        XmlRpcSocket::close(_socket);
}

void XmlRpcSource::close()
{
    closeSocket(false);
}

void XmlRpcSource::closeSocket(bool abortive)
{
    if (_socket == -1)
        return;
    XmlRpcLog(2, "XmlRpcSource::close: closing socket %d.", _socket);
    _tls.reset();
    if (abortive)
        XmlRpcSocket::reset(_socket);
    else
        XmlRpcSocket::close(_socket);
    XmlRpcLog(2, "XmlRpcSource::close: done closing socket %d.", _socket);
    // Makes a repeated close do nothing; otherwise the destructor could close a descriptor number
    // that has since been reused.
    _socket = -1;
}

} // namespace XmlRpc
