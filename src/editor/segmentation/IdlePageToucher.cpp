#include "IdlePageToucher.h"

#include <pthread.h>
#include <sched.h>
#include <system_error>

namespace {

// The smallest page: a large page is touched whole by the first of its small ones.
constexpr std::size_t kPageBytes = 4096;

void Touch(volatile unsigned char* bytes, std::size_t count, const std::atomic<bool>& stop)
{
    // Only a thread that may not run beside the others touches nothing: a touch at normal priority would take
    // the core from the computation it is meant to wait for.
    sched_param idle{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle) != 0)
        return;
    for (std::size_t offset = 0; offset < count && !stop.load(std::memory_order_relaxed); offset += kPageBytes)
        bytes[offset] = 0;
}

} // namespace

CIdlePageToucher::CIdlePageToucher(void* buffer, std::size_t bytes)
{
    try {
        m_thread.emplace([this, buffer, bytes] { Touch(static_cast<unsigned char*>(buffer), bytes, m_stop); });
    } catch (const std::system_error&) {
        // Without a thread the pages are touched where they are written.
    }
}

CIdlePageToucher::~CIdlePageToucher()
{
    Finish();
}

void CIdlePageToucher::Finish()
{
    m_stop.store(true, std::memory_order_relaxed);
    m_thread.reset();
}
