/*
 * Looks up IPv4 addresses on a detached thread while the caller waits in poll. Thread and caller
 * share a CResolution: the thread stores its answer under the mutex, then writes to an eventfd
 * that wakes the caller. The caller's loop checks the interrupt, then the answer, then the time
 * left, and goes back to sleep if none of them settles it. A separate test tells whether an
 * address falls into one of the local network ranges.
 */
#include "HostResolver.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

// What the resolving thread and the waiting caller share; the last of them to let go frees it.
struct CResolution {
    CResolution() : signal(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    CResolution(const CResolution&) = delete;
    CResolution& operator=(const CResolution&) = delete;
    ~CResolution()
    {
        if (signal >= 0)
            ::close(signal);
    }

    // Never changes after construction, so both sides use it without the lock; the mutex guards
    // done and addresses.
    const int signal;
    std::mutex mutex;
    bool done = false;
    std::vector<in_addr> addresses;
};

void Resolve(const std::shared_ptr<CResolution>& resolution, const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<in_addr> addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0) {
        for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
            addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
        ::freeaddrinfo(found);
    }
    {
        // The answer must be in place before the signal is written, or the woken caller could find
        // done still false and go back to sleep.
        const std::lock_guard lock(resolution->mutex);
        resolution->addresses = std::move(addresses);
        resolution->done = true;
    }
    const std::uint64_t one = 1;
    static_cast<void>(::write(resolution->signal, &one, sizeof one));
}

} // namespace

ResolveResult ResolveHostAddresses(
    const std::string& host, int milliseconds, const CSocketInterrupt* interrupt, std::vector<in_addr>& addresses)
{
    addresses.clear();
    if (host.empty())
        return ResolveResult::NotFound;
    // A dotted address needs no resolver.
    if (in_addr literal{}; ::inet_pton(AF_INET, host.c_str(), &literal) == 1) {
        addresses.push_back(literal);
        return ResolveResult::Resolved;
    }
    auto resolution = std::make_shared<CResolution>();
    if (resolution->signal < 0)
        return ResolveResult::NotFound;
    // The thread gets its own shared_ptr and its own copy of the host name, so the caller may
    // return while it is still running.
    std::thread(Resolve, resolution, host).detach();

    // Without an interrupt the second entry holds -1 and is not counted in the call to poll.
    pollfd waits[2] = {{resolution->signal, POLLIN, 0}, {interrupt ? interrupt->Descriptor() : -1, POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (interrupt != nullptr && interrupt->IsRaised())
            return ResolveResult::Interrupted;
        {
            const std::lock_guard lock(resolution->mutex);
            if (resolution->done) {
                addresses = resolution->addresses;
                return addresses.empty() ? ResolveResult::NotFound : ResolveResult::Resolved;
            }
        }
        // -1 lets poll wait without limit. Its result is not examined, because the loop checks
        // everything again whatever ended the wait, a signal included.
        int timeout = -1;
        if (milliseconds >= 0) {
            // Rounded up so that a remainder of 0.4 ms waits 1 ms and is not taken for an expired
            // limit.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return ResolveResult::TimedOut;
            timeout = static_cast<int>(left.count());
        }
        ::poll(waits, interrupt ? 2 : 1, timeout);
    }
}

bool IsLocalNetworkAddress(const in_addr& address)
{
    const std::uint32_t host = ntohl(address.s_addr);
    const struct {
        std::uint32_t network;
        int bits;
    } kRanges[] = {
        {0x00000000, 8}, // this network
        {0x0A000000, 8}, // private
        {0x64400000, 10}, // the carriers' shared range
        {0x7F000000, 8}, // loopback
        {0xA9FE0000, 16}, // link-local
        {0xAC100000, 12}, // private
        {0xC0A80000, 16}, // private
    };
    for (const auto& range : kRanges) {
        const std::uint32_t mask = ~std::uint32_t{0} << (32 - range.bits);
        if ((host & mask) == range.network)
            return true;
    }
    return false;
}
