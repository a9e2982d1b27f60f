/*
 * Turns a list of sockets and wanted events into one poll call, with an eventfd as an extra entry
 * so that another thread can end the wait. Raise sets a flag and makes the eventfd readable;
 * WaitForSockets looks at the flag before each poll and at both signs after it. Nothing reads the
 * eventfd back, so one raise also ends later waits that include it.
 */
#include "SocketWait.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

CSocketInterrupt::CSocketInterrupt() : m_descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CSocketInterrupt::~CSocketInterrupt()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void CSocketInterrupt::Raise()
{
    // Set before the write, so that a thread woken by the eventfd already finds IsRaised true.
    m_raised.store(true, std::memory_order_release);
    if (m_descriptor >= 0) {
        // Only a non-zero counter matters: a write refused because the counter is full leaves it raised.
        const std::uint64_t one = 1;
        const ssize_t written = ::write(m_descriptor, &one, sizeof one);
        static_cast<void>(written);
    }
}

namespace {

unsigned ReadyEvents(short revents)
{
    unsigned ready = 0;
    if (revents & (POLLIN | POLLHUP))
        ready |= SocketReadable;
    if (revents & POLLOUT)
        ready |= SocketWritable;
    if (revents & (POLLERR | POLLNVAL))
        ready |= SocketFailed;
    return ready;
}

} // namespace

SocketWaitResult WaitForSockets(std::span<SocketWaitItem> items, int milliseconds, const CSocketInterrupt* interrupt)
{
    std::vector<pollfd> descriptors;
    descriptors.reserve(items.size() + 1);
    for (const SocketWaitItem& item : items) {
        short events = 0;
        if (item.wanted & SocketReadable)
            events |= POLLIN;
        if (item.wanted & SocketWritable)
            events |= POLLOUT;
        descriptors.push_back({item.socket, events, 0});
    }
    if (interrupt != nullptr)
        descriptors.push_back({interrupt->Descriptor(), POLLIN, 0});

    using Clock = std::chrono::steady_clock;
    // Fixed once, so that a poll repeated after a signal waits only for the rest: broken off 30 ms
    // into a 50 ms wait, it goes on for 20.
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (interrupt != nullptr && interrupt->IsRaised())
            return SocketWaitResult::Interrupted;
        int timeout = -1;
        if (milliseconds >= 0) {
            // Rounded up, since 0.4 ms cut down to 0 would report the time as up too early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = static_cast<int>(left < 0 ? 0 : left);
        }
        const int count = ::poll(descriptors.data(), descriptors.size(), timeout);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return SocketWaitResult::Failed;
        // Tested before the count, so that an interrupt arriving just as the time runs out is not
        // reported as TimedOut.
        if (interrupt != nullptr && (interrupt->IsRaised() || descriptors.back().revents != 0))
            return SocketWaitResult::Interrupted;
        if (count == 0)
            return SocketWaitResult::TimedOut;
        // The interrupt's entry was added last, so the indices of items and descriptors agree.
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i].ready = ReadyEvents(descriptors[i].revents);
        return SocketWaitResult::Ready;
    }
}
