#pragma once
// The client's socket calls over non-blocking TCP sockets (descriptors; -1 is none), and over TLS on them for
// an https server.

#include <cstddef>
#include <string>
#include <string_view>

class CSocketInterrupt;
class CTlsStream;

namespace XmlRpc::XmlRpcSocket {

// A new IPv4 stream socket, negative on failure.
int open();
void close(int socket);
// Closes with a reset: the peer never reads the unsent rest of a request as its end.
void reset(int socket);
bool makeNonBlocking(int socket);
// Resolves the host, waiting at most the milliseconds (negative: no limit) and no longer than the interrupt
// stays down, and starts a connect; true when it completed or is under way.
bool connectTo(int socket, const std::string& host, int port, int milliseconds, const CSocketInterrupt& interrupt);

// Appends what has arrived, in chunks of at most 4095 bytes, until a chunk comes short (the socket holds no
// more for now) or the socket would block, the peer closes (endOfStream) or the text holds at least limit
// bytes, which keeps a peer that never stops sending from filling the memory. False on a hard error. With
// TLS (tls not null) it reads until the stream would block: what TLS has decrypted already no wait would tell.
bool nbRead(int socket, CTlsStream* tls, std::string& text, bool& endOfStream, std::size_t limit);
// Writes from bytesSoFar on until all is written or the socket is full. False on a hard error.
bool nbWrite(int socket, CTlsStream* tls, std::string_view data, int& bytesSoFar);

// "error %d" with the number of the last failed socket call on this thread.
std::string lastErrorText();
// The error that a socket has pending, e.g. of a connect that failed; it becomes the last error.
void takePendingError(int socket);
bool isTransient(int error);

} // namespace XmlRpc::XmlRpcSocket
