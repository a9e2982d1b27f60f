#include "RowBands.h"

#include "PassThread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <system_error>
#include <vector>

namespace {

// Below this many pixels a pass runs on the calling thread alone; above it, the rows are shared out.
constexpr long kParallelPixels = 1L << 20;
constexpr unsigned kMostThreads = 4;
// Each thread's share of the rows is cut into this many bands, which the threads take in turn as they get free: a
// thread that starts late or loses its core to another process leaves its bands to the others instead of holding
// up the end of the pass.
constexpr unsigned kBandsPerThread = 4;

// The bands of one pass. Helpers that come late may still look at it after the pass has returned, so it is shared;
// its pass is only run for a band taken, and the calling thread waits until every band is done or given up.
class CBandedPass {
public:
    CBandedPass(const std::function<void(int first, int last)>& pass, int height, int bands)
        : m_pass(&pass),
          m_height(height),
          m_rowsPerBand((height + bands - 1) / bands)
    {}

    // Runs bands until none are left. A band that throws gives up the bands not yet taken.
    void TakeBands()
    {
        for (int first = m_nextFirst.fetch_add(m_rowsPerBand); first < m_height;
             first = m_nextFirst.fetch_add(m_rowsPerBand)) {
            const int last = std::min(m_height, first + m_rowsPerBand);
            try {
                (*m_pass)(first, last);
            } catch (...) {
                const int untaken = std::max(0, m_height - m_nextFirst.exchange(m_height));
                Settle(last - first + untaken, std::current_exception());
                return;
            }
            Settle(last - first, nullptr);
        }
    }

    // Waits until every row is done or given up; throws what a band threw.
    void Finish()
    {
        std::unique_lock lock(m_mutex);
        m_settled.wait(lock, [this] { return m_settledRows == m_height; });
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    void Settle(int rows, std::exception_ptr failure)
    {
        const std::lock_guard lock(m_mutex);
        if (failure && !m_failure)
            m_failure = std::move(failure);
        m_settledRows += rows;
        if (m_settledRows == m_height)
            m_settled.notify_all();
    }

    const std::function<void(int first, int last)>* m_pass; // valid while the calling thread is in Finish
    const int m_height;
    const int m_rowsPerBand;
    std::atomic<int> m_nextFirst{0};
    std::mutex m_mutex;
    std::condition_variable m_settled;
    int m_settledRows = 0;
    std::exception_ptr m_failure;
};

// Threads kept for the process's life that help with the passes: a thread's start and end cost as much as a
// tenth of a large pass. A pass offered while another still runs takes the seats that no helper has taken yet; the
// other's calling thread then does the bands left over itself.
class CBandHelpers {
public:
    CBandHelpers()
    {
        m_threads.reserve(kMostThreads - 1);
        for (unsigned helper = 1; helper < kMostThreads; ++helper) {
            try {
                m_threads.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                break; // no more threads to be had: passes take fewer helpers
            } catch (const std::bad_alloc&) {
                break;
            }
        }
    }
    CBandHelpers(const CBandHelpers&) = delete;
    CBandHelpers& operator=(const CBandHelpers&) = delete;

    // Has up to count helpers take bands of pass besides the calling thread.
    void Offer(const std::shared_ptr<CBandedPass>& pass, unsigned count)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_pass = pass;
            m_seats = count;
        }
        // One woken for each seat: the others sleep on rather than contend for the cores the pass runs on.
        for (unsigned seat = 0; seat < count; ++seat)
            m_wake.notify_one();
    }

    // Lets go of a pass that is done, unless another has taken its place.
    void Withdraw(const std::shared_ptr<CBandedPass>& pass)
    {
        const std::lock_guard lock(m_mutex);
        if (m_pass == pass) {
            m_pass.reset();
            m_seats = 0;
        }
    }

private:
    void Serve()
    {
        for (;;) {
            std::shared_ptr<CBandedPass> pass;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_seats > 0; });
                --m_seats;
                pass = m_pass;
            }
            pass->TakeBands();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<CBandedPass> m_pass;
    unsigned m_seats = 0;
    std::vector<CPassThread> m_threads;
};

// The helpers for the passes of threads at one nice value. Threads take the nice value of the thread that starts
// them and cannot be made less nice without privileges, so each value has helpers of its own: a pass of a thread
// kept in the background gets no help in the foreground, and the other way round.
struct BandHelpersByNice {
    std::mutex mutex;
    std::map<int, CBandHelpers> helpers;
};

CBandHelpers& BandHelpersAt(int nice)
{
    // Never destroyed: the helpers must outlive every thread that may start a pass, abandoned ones included. At
    // the process's end they wait for work and end with it.
    static BandHelpersByNice& byNice = *new BandHelpersByNice;
    const std::lock_guard lock(byNice.mutex);
    return byNice.helpers.try_emplace(nice).first->second;
}

int CallingThreadsNice()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0); // the calling thread's own on Linux
    return errno == 0 ? nice : 0;
}

} // namespace

void ForRowBands(long pixels, int height, const std::function<void(int first, int last)>& pass)
{
    const unsigned threads = pixels < kParallelPixels
        ? 1U
        : std::clamp(UsableCores(), 1U, std::min(kMostThreads, static_cast<unsigned>(height)));
    if (threads == 1) {
        pass(0, height);
        return;
    }
    const auto banded
        = std::make_shared<CBandedPass>(pass, height, std::min(height, static_cast<int>(threads * kBandsPerThread)));
    CBandHelpers& helpers = BandHelpersAt(CallingThreadsNice());
    helpers.Offer(banded, threads - 1);
    banded->TakeBands();
    helpers.Withdraw(banded);
    banded->Finish();
}
