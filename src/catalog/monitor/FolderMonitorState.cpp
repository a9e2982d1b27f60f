/*
 * Passes requests and disk events from other threads to the monitor's thread. Requests and events
 * have a lock each, and the watch is woken whenever there is something for the thread to pick up.
 * Events are stored in batches, each tagged with the own operations under way when it was read.
 */
#include "FolderMonitorState.h"

#include <utility>

CFolderMonitorState::CFolderMonitorState(FolderMonitorOptions options, COwnChanges own)
    : m_options(std::move(options)),
      m_own(std::move(own))
{
    m_watch.LimitQueue(m_options.queueLimit);
}

void CFolderMonitorState::RequestStop()
{
    // Set before the wake, so that the woken thread finds the flag raised.
    m_stop = true;
    m_watch.Wake();
}

void CFolderMonitorState::Post(FolderMonitorRequest request)
{
    {
        std::lock_guard lock(m_requestLock);
        m_requests.push_back(std::move(request));
    }
    m_watch.Wake();
}

std::vector<FolderMonitorRequest> CFolderMonitorState::TakeRequests()
{
    std::lock_guard lock(m_requestLock);
    // Leaves an empty list behind, so the requests are carried out without holding the lock.
    return std::exchange(m_requests, {});
}

void CFolderMonitorState::Suspend(const std::shared_ptr<const COwnChangePaths>& paths)
{
    std::lock_guard lock(m_eventLock);
    ReadQueuedForThread();
    m_own = m_own.With(paths);
}

void CFolderMonitorState::Resume(const std::shared_ptr<const COwnChangePaths>& paths)
{
    std::lock_guard lock(m_eventLock);
    ReadQueuedForThread();
    m_own = m_own.Without(paths);
}

COwnChanges CFolderMonitorState::OwnChanges()
{
    std::lock_guard lock(m_eventLock);
    return m_own;
}

std::vector<OwnTaggedEvents> CFolderMonitorState::TakeEvents()
{
    std::lock_guard lock(m_eventLock);
    ReadQueued();
    return std::exchange(m_events, {});
}

bool CFolderMonitorState::ReadQueued()
{
    OwnTaggedEvents read{{}, m_own};
    m_watch.ReadEvents(read.events);
    if (read.events.empty())
        return false;
    // Successive reads under the same own operations join one batch; a change of operations starts
    // a new one, which keeps order and tags right.
    if (!m_events.empty() && m_events.back().own == read.own)
        m_events.back().events.insert(m_events.back().events.end(), read.events.begin(), read.events.end());
    else
        m_events.push_back(std::move(read));
    return true;
}

void CFolderMonitorState::ReadQueuedForThread()
{
    // The thread waits for the system's queue, which this read has emptied.
    if (ReadQueued())
        m_watch.Wake();
}
