/*
 * Numbers the searches with a process-wide counter and keeps a running search's number in its
 * thread's local storage, so a search counts as superseded once the two differ. Changing results
 * and starting a new search take the same mutex, and CSearchOnThread keeps the count that
 * WaitForSearchesToEnd watches.
 */
#include "SearchRun.h"

#include "CatalogStopFlags.h"
#include "Sync.h"
#include "WorkQueues.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace {

std::atomic<unsigned> g_newestSearch{0};
// Held while the pending view lists change for a search, and while a new search empties them.
std::mutex g_resultsLock;
thread_local std::optional<unsigned> t_searchNumber;
std::atomic<int> g_runningSearches{0};

} // namespace

unsigned BeginNewSearch()
{
    std::lock_guard lock(g_resultsLock);
    // Raised under the lock, so an older search either finishes its change before the lists are
    // emptied or finds itself superseded and skips it.
    const unsigned searchNumber = ++g_newestSearch;
    g_pendingViewPictureIds.RemoveAll();
    g_pendingViewNodeIds.RemoveAll();
    g_pendingViewNodeMap.RemoveAll();
    g_searchStop = 0;
    return searchNumber;
}

unsigned NewestSearchNumber()
{
    return g_newestSearch;
}

unsigned SearchNumberOfThread()
{
    return t_searchNumber.value_or(g_newestSearch);
}

CSearchOnThread::CSearchOnThread(unsigned searchNumber)
{
    t_searchNumber = searchNumber;
    ++g_runningSearches;
}

CSearchOnThread::~CSearchOnThread()
{
    t_searchNumber.reset();
    --g_runningSearches;
}

bool WaitForSearchesToEnd(DWORD milliseconds)
{
    return WaitUntil([] { return g_runningSearches == 0; }, milliseconds);
}

bool IsSearchSuperseded()
{
    // A thread bound to 3 gets true once the newest is 4.
    return t_searchNumber && *t_searchNumber != g_newestSearch;
}

bool IsSearchStopped()
{
    return g_searchStop != 0 || IsSearchSuperseded();
}

bool ChangeSearchResults(const std::function<void()>& change)
{
    std::lock_guard lock(g_resultsLock);
    if (IsSearchSuperseded())
        return false;
    change();
    return true;
}
