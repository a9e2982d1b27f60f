#include "XmlRpcDispatch.h"
#include "LogCapture.h"
#include "XmlRpcSource.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using mlt::test::CLogCapture;
using XmlRpc::XmlRpcDispatch;
using XmlRpc::XmlRpcSource;

namespace {

// A source over one end of a connected socket pair whose handler the test supplies.
class CTestSource : public XmlRpcSource {
public:
    CTestSource()
    {
        int ends[2];
        EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
        _socket = ends[0];
        m_peer = ends[1];
    }
    ~CTestSource() override { ::close(m_peer); }

    unsigned handleEvent(unsigned eventType) override
    {
        events.push_back(eventType);
        return onEvent ? onEvent(eventType) : 0;
    }
    bool SocketOpen() const { return ::fcntl(_socket, F_GETFD) != -1; }
    void PeerWrites() const { EXPECT_EQ(1, ::write(m_peer, "x", 1)); }

    std::function<unsigned(unsigned)> onEvent;
    std::vector<unsigned> events;

private:
    int m_peer;
};

TEST(XmlRpcDispatch, EmptyWatchListReturnsAtOnce)
{
    XmlRpcDispatch dispatch;
    dispatch.work(-1.0);
}

TEST(XmlRpcDispatch, HandlerResultZeroStopsWatchingWithoutClosing)
{
    XmlRpcDispatch dispatch;
    CTestSource source;
    dispatch.watch(&source, XmlRpcDispatch::EventWritable | XmlRpcDispatch::EventError);
    dispatch.work(-1.0);
    EXPECT_EQ(std::vector<unsigned>{XmlRpcDispatch::EventWritable}, source.events);
    EXPECT_TRUE(source.SocketOpen());
}

TEST(XmlRpcDispatch, HandlerMayReplaceItsOwnEntry)
{
    XmlRpcDispatch dispatch;
    CTestSource source;
    source.PeerWrites();
    source.onEvent = [&](unsigned event) -> unsigned {
        if (event == XmlRpcDispatch::EventReadable) {
            dispatch.unwatch(&source);
            dispatch.watch(&source, XmlRpcDispatch::EventWritable | XmlRpcDispatch::EventError);
            return XmlRpcDispatch::EventReadable; // ignored: the entry it belonged to is gone
        }
        return 0;
    };
    dispatch.watch(&source, XmlRpcDispatch::EventReadable);
    dispatch.work(-1.0);
    EXPECT_EQ((std::vector<unsigned>{XmlRpcDispatch::EventReadable, XmlRpcDispatch::EventWritable}), source.events);
}

TEST(XmlRpcDispatch, StopEndsTheLoopAfterThePass)
{
    XmlRpcDispatch dispatch;
    CTestSource source;
    source.onEvent = [&](unsigned) -> unsigned {
        dispatch.stop();
        return XmlRpcDispatch::EventWritable;
    };
    dispatch.watch(&source, XmlRpcDispatch::EventWritable);
    dispatch.work(-1.0);
    EXPECT_EQ(1u, source.events.size());
}

TEST(XmlRpcDispatch, SilentSocketTimesOut)
{
    CLogCapture capture(0);
    XmlRpcDispatch dispatch;
    dispatch.setIdleTimeout(0.05);
    CTestSource source;
    dispatch.watch(&source, XmlRpcDispatch::EventReadable);
    const auto start = std::chrono::steady_clock::now();
    dispatch.work(-1.0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_TRUE(source.events.empty());
    EXPECT_EQ(
        std::vector<std::string>{"Error in XmlRpcDispatch::work: no activity for 0.05 seconds."}, capture.Errors());
}

TEST(XmlRpcDispatch, InterruptFromAnotherThreadEndsTheLoop)
{
    CLogCapture capture(0);
    XmlRpcDispatch dispatch;
    CTestSource source;
    dispatch.watch(&source, XmlRpcDispatch::EventReadable);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        dispatch.interrupt();
    });
    dispatch.work(-1.0);
    stopper.join();
    EXPECT_TRUE(dispatch.interrupted());
    EXPECT_TRUE(source.events.empty());
}

TEST(XmlRpcSource, ClosingWithoutSocketLogsNothing)
{
    CLogCapture capture(5);
    CTestSource source;
    source.close();
    EXPECT_EQ(3u, capture.Lines().size()) << "closing, the socket's close line, done closing";
    source.close();
    EXPECT_EQ(3u, capture.Lines().size());
    EXPECT_EQ(-1, source.socket());
}

} // namespace
