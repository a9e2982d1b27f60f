/*
 * Exercises the socket functions and WaitForSockets on real TCP connections over loopback.
 * CListener supplies a listening port and CConnectedPair a non-blocking client with the accepted
 * server end, which the tests read with plain system calls, so that the code under test is on one
 * side only. A test that closes or resets an end itself overwrites the descriptor in the pair,
 * because the number may belong to something else by the time the destructor runs.
 */
#include "Socket.h"
#include "SocketWait.h"
#include "TestPatience.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A listening socket on a free loopback port.
class CListener {
public:
    CListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, which lets the kernel choose a free one; getsockname then reads back
        // which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address));
        EXPECT_EQ(0, ::listen(m_socket, 4));
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~CListener() { ::close(m_socket); }
    int Port() const { return m_port; }
    int Accept() { return ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int m_socket;
    int m_port;
};

// A non-blocking client connected to the listener, and the server's end.
struct CConnectedPair {
    explicit CConnectedPair(CListener& listener)
    {
        client = OpenStreamSocket();
        EXPECT_TRUE(SetSocketNonBlocking(client));
        // A non-blocking connect may report that it is still in progress, so only a lasting error
        // counts as a failure here.
        if (!ConnectSocket(client, "127.0.0.1", listener.Port())) {
            EXPECT_TRUE(IsTransientSocketError(LastSocketError())) << LastSocketError();
        }
        server = listener.Accept();
        // The socket also becomes ready when a connect fails, so readiness alone proves nothing;
        // the pending error of 0 shows that the connection was made.
        SocketWaitItem item{client, SocketWritable};
        EXPECT_EQ(SocketWaitResult::Ready, WaitForSockets({&item, 1}, mlt::test::kWaitPatience, nullptr));
        EXPECT_EQ(0, TakeSocketError(client));
    }
    ~CConnectedPair()
    {
        CloseSocket(client);
        CloseSocket(server);
    }
    SOCKET client;
    int server;
};

TEST(Socket, NonBlockingConnectSendAndReceive)
{
    CListener listener;
    CConnectedPair pair(listener);
    EXPECT_EQ(5, SendSocket(pair.client, "hello", 5));
    char buffer[16];
    EXPECT_EQ(5, ::recv(pair.server, buffer, sizeof buffer, 0));
    // The server has sent nothing, which must show as a transient error and not as 0, the sign for
    // the end of the stream.
    EXPECT_EQ(-1, ReceiveSocket(pair.client, buffer, sizeof buffer));
    EXPECT_TRUE(IsTransientSocketError(LastSocketError()));
    ::close(pair.server);
    pair.server = -1;
    SocketWaitItem item{pair.client, SocketReadable};
    ASSERT_EQ(SocketWaitResult::Ready, WaitForSockets({&item, 1}, mlt::test::kWaitPatience, nullptr));
    EXPECT_EQ(unsigned{SocketReadable}, item.ready & SocketReadable);
    EXPECT_EQ(0, ReceiveSocket(pair.client, buffer, sizeof buffer)) << "end of stream";
}

TEST(Socket, SendToClosedPeerFailsWithoutSignal)
{
    CListener listener;
    CConnectedPair pair(listener);
    ::close(pair.server);
    pair.server = -1;
    const std::string block(65536, 'x');
    long result = 0;
    // The first sends may succeed, since the kernel accepts data before the peer's reset has
    // arrived, hence the repeated tries. By default SIGPIPE would end the process, so reaching the
    // checks below shows that none was raised.
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = SendSocket(pair.client, block.data(), block.size());
    EXPECT_EQ(-1, result);
    EXPECT_FALSE(IsTransientSocketError(LastSocketError()));
}

TEST(Socket, AResetDropsWhatThePeerHasNotReadAndTellsItSo)
{
    CListener listener;
    CConnectedPair pair(listener);
    const std::string block(65536, 'x');
    long sent = 0;
    long result;
    // Sends until the buffers on both sides are full, so that some data is certain to be unsent
    // when the reset comes.
    while ((result = SendSocket(pair.client, block.data(), block.size())) > 0)
        sent += result;
    ASSERT_TRUE(IsTransientSocketError(LastSocketError())) << "the buffers are full";
    ResetSocket(pair.client);
    pair.client = INVALID_SOCKET;

    std::vector<char> buffer(1 << 20);
    long received = 0;
    // How much arrives before the error is left open. What matters is that the loop ends with -1
    // and not with 0, which would pass for a complete stream.
    while ((result = ::recv(pair.server, buffer.data(), buffer.size(), 0)) > 0)
        received += result;
    EXPECT_EQ(-1, result) << "no end of stream";
    EXPECT_EQ(ECONNRESET, errno);
    EXPECT_LT(received, sent);
}

TEST(Socket, UnknownHostAndRefusedConnectionFail)
{
    const SOCKET socket = OpenStreamSocket();
    EXPECT_FALSE(ConnectSocket(socket, "", 80));
    EXPECT_FALSE(ConnectSocket(socket, "no-such-host.invalid", 80));
    EXPECT_NE(0, LastSocketError());
    CloseSocket(socket);

    // The listener is gone at the end of the block, which leaves a port that was free a moment ago
    // and on which nothing is expected to listen.
    int port;
    {
        CListener closed;
        port = closed.Port();
    }
    const SOCKET refused = OpenStreamSocket();
    ASSERT_TRUE(SetSocketNonBlocking(refused));
    // The refusal may come from the connect call itself or later as the socket's pending error, so
    // both ways are accepted.
    if (ConnectSocket(refused, "127.0.0.1", port) || IsTransientSocketError(LastSocketError())) {
        SocketWaitItem item{refused, SocketWritable};
        ASSERT_EQ(SocketWaitResult::Ready, WaitForSockets({&item, 1}, mlt::test::kWaitPatience, nullptr));
        EXPECT_EQ(ECONNREFUSED, TakeSocketError(refused));
    } else {
        EXPECT_EQ(ECONNREFUSED, LastSocketError());
    }
    CloseSocket(refused);
}

TEST(SocketWait, TimesOutOnASilentPeer)
{
    CListener listener;
    CConnectedPair pair(listener);
    SocketWaitItem item{pair.client, SocketReadable};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SocketWaitResult::TimedOut, WaitForSockets({&item, 1}, 50, nullptr));
    // Guards against a wait that ends early, for instance through rounding the remaining time
    // down.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(SocketWait, InterruptFromAnotherThreadEndsTheWaitAndStaysRaised)
{
    CListener listener;
    CConnectedPair pair(listener);
    CSocketInterrupt interrupt;
    // The pause lets the main thread enter its wait first. Should it be late, the test still
    // passes, because the flag is checked before polling.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        interrupt.Raise();
    });
    SocketWaitItem item{pair.client, SocketReadable};
    EXPECT_EQ(SocketWaitResult::Interrupted, WaitForSockets({&item, 1}, -1, &interrupt));
    stopper.join();
    EXPECT_TRUE(interrupt.IsRaised());
    // No second Raise happens, so only an interrupt that stays raised can end this wait, which has
    // no time limit.
    EXPECT_EQ(SocketWaitResult::Interrupted, WaitForSockets({&item, 1}, -1, &interrupt));
}

TEST(SocketWait, ShutdownWakesAWaitingThread)
{
    CListener listener;
    CConnectedPair pair(listener);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Shutting down leaves the descriptor open, so the number that the other thread is polling
        // cannot be reused meanwhile.
        ShutdownSocket(pair.client);
    });
    SocketWaitItem item{pair.client, SocketReadable};
    EXPECT_EQ(SocketWaitResult::Ready, WaitForSockets({&item, 1}, mlt::test::kWaitPatience, nullptr));
    stopper.join();
    char byte;
    // The server's end is still open; the 0 comes from the client's own receiving side having been
    // shut down.
    EXPECT_EQ(0, ReceiveSocket(pair.client, &byte, 1));
}

} // namespace
