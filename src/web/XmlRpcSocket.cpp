/*
 * Wraps the process's socket calls for a client that waits elsewhere and never blocks in a read or
 * write here. Reads and writes go through the TLS stream when one is given and straight to the
 * descriptor otherwise. "Would block" is reported as success without progress, so callers judge by
 * the text, the end flag or the byte count, and only false means the connection failed.
 */
#include "XmlRpcSocket.h"

#include "HostResolver.h"
#include "Socket.h"
#include "TlsStream.h"
#include "XmlRpcLog.h"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace XmlRpc::XmlRpcSocket {

int open()
{
    return OpenStreamSocket();
}

void close(int socket)
{
    XmlRpcLog(4, "XmlRpcSocket::close: fd %d.", socket);
    CloseSocket(socket);
}

void reset(int socket)
{
    XmlRpcLog(4, "XmlRpcSocket::reset: fd %d.", socket);
    ResetSocket(socket);
}

bool makeNonBlocking(int socket)
{
    return SetSocketNonBlocking(socket);
}

bool connectTo(int socket, const std::string& host, int port, int milliseconds, const CSocketInterrupt& interrupt)
{
    std::vector<in_addr> addresses;
    if (ResolveHostAddresses(host, milliseconds, &interrupt, addresses) != ResolveResult::Resolved) {
        // Gives a failed lookup an error number too, so that lastErrorText has something to
        // report.
        SetLastSocketError(EHOSTUNREACH);
        return false;
    }
    // Only the first address is tried. A non-blocking connect usually reports an error while it is
    // still under way, which counts as started.
    return ConnectSocketTo(socket, addresses.front(), port) || isTransient(LastSocketError());
}

bool nbRead(int socket, CTlsStream* tls, std::string& text, bool& endOfStream, std::size_t limit)
{
    endOfStream = false;
    char buffer[4096];
    // The limit is checked before each chunk, not within one: with a limit of 10000, full chunks
    // give 4095, 8190 and then 12285 bytes before the loop stops.
    while (!endOfStream && text.size() < limit) {
        const long received
            = tls ? tls->Receive(buffer, sizeof buffer - 1) : ReceiveSocket(socket, buffer, sizeof buffer - 1);
        XmlRpcLog(5, "XmlRpcSocket::nbRead: read/recv returned %ld.", received);
        if (received > 0)
            text.append(buffer, static_cast<std::size_t>(received));
        else if (received == 0)
            endOfStream = true;
        else
            return isTransient(LastSocketError());
        // Less than a full chunk: the socket held no more just now. The next wait tells when more comes, and
        // asking again only to hear "would block" costs a system call per reply.
        if (!tls && received < static_cast<long>(sizeof buffer - 1))
            break;
    }
    return true;
}

// The caller keeps bytesSoFar, starting at 0, between calls: if 6000 of 10000 bytes fit, this
// returns true with 6000 and the next call goes on from there.
bool nbWrite(int socket, CTlsStream* tls, std::string_view data, int& bytesSoFar)
{
    while (static_cast<std::size_t>(bytesSoFar) < data.size()) {
        const std::string_view rest = data.substr(static_cast<std::size_t>(bytesSoFar));
        const long sent = tls ? tls->Send(rest.data(), rest.size()) : SendSocket(socket, rest.data(), rest.size());
        XmlRpcLog(5, "XmlRpcSocket::nbWrite: send/write returned %ld.", sent);
        if (sent > 0)
            bytesSoFar += static_cast<int>(sent);
        else if (sent == 0 || isTransient(LastSocketError()))
            break;
        else
            return false;
    }
    return true;
}

std::string lastErrorText()
{
    char text[60];
    std::snprintf(text, sizeof text, "error %d", LastSocketError());
    return text;
}

void takePendingError(int socket)
{
    TakeSocketError(socket);
}

bool isTransient(int error)
{
    return IsTransientSocketError(error);
}

} // namespace XmlRpc::XmlRpcSocket
