#pragma once
// TCP sockets over POSIX in the shape the program's network code expects: plain descriptors, a last error kept
// per thread (so logging in between cannot lose it), sends that never raise SIGPIPE, and descriptors that are
// not inherited by programs the application starts.

#include <cstddef>
#include <netinet/in.h>
#include <string>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;

// A new IPv4 stream socket, or INVALID_SOCKET.
SOCKET OpenStreamSocket();
void CloseSocket(SOCKET socket);
// Closes the connection abortively: what the socket has not yet sent is dropped and the peer is reset instead of
// hearing the end of the stream, so that it cannot take a message cut short for a whole one.
void ResetSocket(SOCKET socket);
bool SetSocketNonBlocking(SOCKET socket);

// Resolves the host (a name or a dotted address) to its first IPv4 address and connects to it. On a
// non-blocking socket the connection is normally still under way: the call then fails with a transient error.
bool ConnectSocket(SOCKET socket, const std::string& host, int port);
// The same to an address already resolved.
bool ConnectSocketTo(SOCKET socket, const in_addr& address, int port);

// Number of bytes moved, or -1 with the last error set. A receive of 0 means the peer closed the connection.
long SendSocket(SOCKET socket, const void* data, std::size_t length);
long ReceiveSocket(SOCKET socket, void* buffer, std::size_t length);

// Shuts both directions down, which wakes a thread that waits on the socket.
bool ShutdownSocket(SOCKET socket);

// The error that a socket has pending (for instance of a non-blocking connect that failed); it also becomes
// the last error.
int TakeSocketError(SOCKET socket);

// The error number of the last failed socket call on this thread (an errno value), 0 when none failed.
int LastSocketError();
// Sets it, for a layer over the socket whose calls fail the way the socket's do.
void SetLastSocketError(int error);

// Interrupted, would block, in progress: the operation may succeed later.
bool IsTransientSocketError(int error);
