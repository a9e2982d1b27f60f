#pragma once
// Waiting for several sockets at once, with a time limit and an interrupt that any thread can raise, so that a
// worker waiting for a silent server can always be told to stop.

#include "Socket.h"

#include <atomic>
#include <span>

enum SocketEvent : unsigned {
    SocketReadable = 1, // data, end of stream or a hang-up
    SocketWritable = 2,
    SocketFailed = 4, // an error is pending, e.g. a connect that failed
};

struct SocketWaitItem {
    SOCKET socket = INVALID_SOCKET;
    unsigned wanted = 0; // SocketEvent bits; SocketFailed is always reported
    unsigned ready = 0; // filled by WaitForSockets
};

// Raised from any thread; stays raised. Waits that include it end at once.
class CSocketInterrupt {
public:
    CSocketInterrupt();
    CSocketInterrupt(const CSocketInterrupt&) = delete;
    CSocketInterrupt& operator=(const CSocketInterrupt&) = delete;
    ~CSocketInterrupt();

    void Raise();
    bool IsRaised() const { return m_raised.load(std::memory_order_acquire); }
    int Descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
    std::atomic<bool> m_raised{false};
};

enum class SocketWaitResult { Ready, TimedOut, Interrupted, Failed };

// Waits until at least one socket is ready, the time is up (negative milliseconds: no limit) or the interrupt
// (which may be null) is raised. Signals that break the wait do not end it early.
SocketWaitResult WaitForSockets(std::span<SocketWaitItem> items, int milliseconds, const CSocketInterrupt* interrupt);
