#pragma once
// The event loop of a client: waits for its watched sockets and calls their sources back with each event.
// Beyond a plain select loop it gives up when no socket shows any activity for the idle timeout, and it ends
// at once when another thread interrupts it.

#include "SocketWait.h"

#include <cstdint>
#include <list>
#include <vector>

namespace XmlRpc {

class XmlRpcSource;

class XmlRpcDispatch {
public:
    enum EventType : unsigned {
        EventReadable = 1,
        EventWritable = 2,
        EventError = 4,
    };

    XmlRpcDispatch() = default;
    XmlRpcDispatch(const XmlRpcDispatch&) = delete;
    XmlRpcDispatch& operator=(const XmlRpcDispatch&) = delete;

    void watch(XmlRpcSource* source, unsigned eventMask);
    void unwatch(XmlRpcSource* source);
    // A running work loop ends at the end of its current pass.
    void stop();
    // Runs until nothing is watched, the time limit (seconds, negative: none) has passed, no watched socket
    // was ready for the idle timeout, or the loop was interrupted.
    void work(double timeLimit);

    // Seconds without any socket activity after which work gives up; negative: wait without limit.
    void setIdleTimeout(double seconds) { _idleTimeout = seconds; }
    // Callable from any thread: the running and every later work loop end at once.
    void interrupt() { _interrupt.Raise(); }
    bool interrupted() const { return _interrupt.IsRaised(); }
    // For a wait outside the loop that interrupt must end too.
    const CSocketInterrupt& interruptSignal() const { return _interrupt; }

    // Seconds on a steady scale with millisecond resolution.
    static double now();

private:
    struct Entry {
        XmlRpcSource* source;
        unsigned mask;
        std::uint64_t id; // tells an entry from one added for the same source during a pass
    };

    bool waitForEvents(std::vector<SocketWaitItem>& items);
    std::list<Entry>::iterator findEntry(std::uint64_t id);

    std::list<Entry> _watchList;
    double _deadline = -1.0;
    double _idleTimeout = -1.0;
    std::uint64_t _nextId = 0;
    CSocketInterrupt _interrupt;
};

} // namespace XmlRpc
