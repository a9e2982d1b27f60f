/*
 * Passes requests, the stop signal and file events between threads. Requests and events have
 * separate locks, and a stop or a new request wakes the watch. Queued events are read before the
 * suspension depth changes, so each batch is tagged with the state it was read under.
 */
#include "FolderMonitorState.h"

#include <utility>

CFolderMonitorState::CFolderMonitorState(FolderMonitorOptions options, int suspensionDepth)
    : m_options(std::move(options)),
      m_suspensionDepth(suspensionDepth)
{
    m_watch.LimitQueue(m_options.queueLimit);
}

void CFolderMonitorState::RequestStop()
{
    m_stop = true;
    m_watch.Wake();
}

void CFolderMonitorState::Post(FolderMonitorRequest request)
{
    {
        std::lock_guard lock(m_requestLock);
        m_requests.push_back(std::move(request));
    }
    // Called after the lock is released, so the woken thread need not wait for it.
    m_watch.Wake();
}

std::vector<FolderMonitorRequest> CFolderMonitorState::TakeRequests()
{
    std::lock_guard lock(m_requestLock);
    return std::exchange(m_requests, {});
}

void CFolderMonitorState::Suspend()
{
    std::lock_guard lock(m_eventLock);
    ReadQueued();
    ++m_suspensionDepth;
}

void CFolderMonitorState::Resume()
{
    std::lock_guard lock(m_eventLock);
    // Must come before the decrement: at depth 1 the events queued so far are tagged suspended,
    // and then the depth falls to 0.
    ReadQueued();
    if (m_suspensionDepth > 0)
        --m_suspensionDepth;
}

int CFolderMonitorState::SuspensionDepth()
{
    std::lock_guard lock(m_eventLock);
    return m_suspensionDepth;
}

std::vector<SuspensionTaggedEvents> CFolderMonitorState::TakeEvents()
{
    std::lock_guard lock(m_eventLock);
    ReadQueued();
    return std::exchange(m_events, {});
}

// The caller holds m_eventLock. A batch with the same tag as the last one is joined to it, which
// keeps the events in order.
void CFolderMonitorState::ReadQueued()
{
    SuspensionTaggedEvents read{{}, m_suspensionDepth > 0};
    m_watch.ReadEvents(read.events);
    if (read.events.empty())
        return;
    if (!m_events.empty() && m_events.back().suspended == read.suspended)
        m_events.back().events.insert(m_events.back().events.end(), read.events.begin(), read.events.end());
    else
        m_events.push_back(std::move(read));
}
