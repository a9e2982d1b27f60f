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
    if (_socket == -1)
        return;
    XmlRpcLog(2, "XmlRpcSource::close: closing socket %d.", _socket);
    _tls.reset();
    XmlRpcSocket::close(_socket);
    XmlRpcLog(2, "XmlRpcSource::close: done closing socket %d.", _socket);
    _socket = -1;
}

} // namespace XmlRpc
