/*
 * Push queues watch events in arrival order, and each call of Next hands out at most one change.
 * Next consumes events from the front until one makes a change, and turns to the held new files
 * when the queue is empty or a move-out is waiting for its partner. A created file makes no change
 * at first: m_newFiles holds it until a close, a deletion, a move or the end of its quiet time
 * settles it. The caller passes the clock in as a wrapping millisecond count, which only Remaining
 * compares.
 */
#include "FolderChangeQueue.h"

#include <algorithm>
#include <cstdint>

namespace {

// The moved-in event of a rename is queued right after its moved-out one; it may only fall into the next read.
constexpr DWORD kRenamePartnerWait = 20;

EntryChange ChangeOf(EntryChange::Kind kind, const FolderChangeEvent& event, const COwnChanges& own)
{
    EntryChange change;
    change.kind = kind;
    change.isFolder = (event.kinds & kEntryIsFolder) != 0;
    change.watch = event.watch;
    change.name = event.name;
    change.own = own;
    return change;
}

DWORD Remaining(DWORD due, DWORD now)
{
    // The difference wraps with the clock, and its sign tells past from future: due 5 and now
    // 0xFFFFFFFB give 10 left, due 100 and now 130 give -30 and so 0. Both must lie within 2^31
    // milliseconds of each other.
    const auto left = static_cast<std::int32_t>(due - now);
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

} // namespace

void CFolderChangeQueue::Push(const std::vector<FolderChangeEvent>& events, const COwnChanges& own, DWORD now)
{
    // Counted before the events are stored, so that they carry a higher number than any change
    // handed out earlier has recorded.
    ++m_batches;
    for (const FolderChangeEvent& event : events)
        m_events.push_back({event, own, now, m_batches});
}

void CFolderChangeQueue::AddListedFile(
    int watch, const CString& name, DWORD ageMilliseconds, const COwnChanges& own, DWORD now)
{
    // The comparison keeps the unsigned subtraction from wrapping. With a quiet time of 2000, an
    // age of 500 leaves 1500 to wait and an age of 3000 none.
    const DWORD wait = ageMilliseconds >= m_quietTime ? 0 : m_quietTime - ageMilliseconds;
    m_newFiles[{watch, name}] = {now + wait, own};
}

std::optional<EntryChange> CFolderChangeQueue::Next(DWORD now)
{
    while (!m_events.empty()) {
        bool waiting = false;
        if (std::optional<EntryChange> change = TakeFront(now, waiting))
            return change;
        // The move-out stays at the front and holds back the events behind it, but a new file that
        // is due can still go out.
        if (waiting)
            break;
    }
    return TakeDueNewFile(now);
}

DWORD CFolderChangeQueue::TimeToNextDue(DWORD now) const
{
    DWORD next = INFINITE;
    if (!m_events.empty()) {
        const QueuedEvent& front = m_events.front();
        next = front.event.kinds & kEntryMovedOut ? Remaining(front.arrival + kRenamePartnerWait, now) : 0;
    }
    for (const auto& [entry, file] : m_newFiles)
        next = std::min(next, Remaining(file.due, now));
    return next;
}

std::optional<EntryChange> CFolderChangeQueue::TakeFront(DWORD now, bool& waiting)
{
    if (m_events.front().event.kinds & kEntryMovedOut)
        return TakeMove(m_events.front(), now, waiting);
    // Taken out of the queue first, since pop_front destroys the element.
    const QueuedEvent front = std::move(m_events.front());
    m_events.pop_front();
    const FolderChangeEvent& event = front.event;
    const bool isFolder = (event.kinds & kEntryIsFolder) != 0;
    const EntryKey key{event.watch, event.name};

    if (event.kinds & kEventsLost) {
        // After a loss, the next modification must not be dropped as a repeat.
        m_lastFileChange.reset();
        return ChangeOf(EntryChange::Kind::EventsLost, event, front.own);
    }
    if (event.kinds & kWatchEnded) {
        // No event will settle these files any more, and their quiet time would hand them out
        // after the watch's end.
        std::erase_if(m_newFiles, [&event](const auto& file) { return file.first.first == event.watch; });
        return ChangeOf(EntryChange::Kind::WatchEnded, event, front.own);
    }
    // Reached only by a move-in that TakeMove has not paired, so a partner arriving after the wait
    // gives a removal and then an addition. A new file held under this name is dropped, or it
    // would be added twice.
    if (event.kinds & kEntryMovedIn) {
        // Moved in from a folder not watched: a whole file, or a whole folder.
        m_newFiles.erase(key);
        return ChangeOf(EntryChange::Kind::Added, event, front.own);
    }
    if (event.kinds & kEntryCreated) {
        if (isFolder)
            return ChangeOf(EntryChange::Kind::Added, event, front.own);
        m_newFiles[key] = {now + m_quietTime, front.own};
        return std::nullopt;
    }
    if (event.kinds & kEntryDeleted) {
        // A new file deleted before it was complete was never told of.
        if (!isFolder && m_newFiles.erase(key) != 0)
            return std::nullopt;
        return ChangeOf(EntryChange::Kind::Removed, event, front.own);
    }
    if (isFolder)
        return std::nullopt;
    if (event.kinds & kEntryClosedAfterWrite)
        return FileClosed(front);
    if (const auto file = m_newFiles.find(key); file != m_newFiles.end()) {
        // Its writer is still at work: the quiet time starts again.
        if (event.kinds & kEntryWritten)
            file->second.due = now + m_quietTime;
        return std::nullopt;
    }
    if (event.kinds & kEntryAttributesChanged)
        return Unrepeated(ChangeOf(EntryChange::Kind::Modified, event, front.own), front);
    // A write to a file not held gives nothing by itself; the close after it does.
    return std::nullopt;
}

std::optional<EntryChange> CFolderChangeQueue::TakeMove(const QueuedEvent& front, DWORD now, bool& waiting)
{
    auto partner = m_events.begin() + 1;
    for (; partner != m_events.end(); ++partner) {
        if (partner->event.kinds & kEventsLost) {
            partner = m_events.end();
            break;
        }
        if ((partner->event.kinds & kEntryMovedIn) && partner->event.cookie == front.event.cookie)
            break;
    }
    // With a loss in the queue the partner may be among the lost events, so waiting is pointless.
    // Otherwise a move-out that arrived at 1000 still waits at 1012 and becomes a removal at 1020.
    const bool lostBehind = std::any_of(
        m_events.begin(), m_events.end(), [](const QueuedEvent& e) { return e.event.kinds & kEventsLost; });
    if (partner == m_events.end() && !lostBehind && Remaining(front.arrival + kRenamePartnerWait, now) > 0) {
        waiting = true;
        return std::nullopt;
    }

    // A copy, because front refers into the queue and the erasures below end its life.
    const QueuedEvent moved = front;
    const EntryKey oldKey{moved.event.watch, moved.event.name};
    const auto newFile = m_newFiles.find(oldKey);
    if (partner == m_events.end()) {
        m_events.pop_front();
        // Moved out of sight: removed, unless it was a new file not told of yet.
        if (newFile != m_newFiles.end()) {
            m_newFiles.erase(newFile);
            return std::nullopt;
        }
        return ChangeOf(EntryChange::Kind::Removed, moved.event, moved.own);
    }

    EntryChange change = ChangeOf(EntryChange::Kind::Renamed, partner->event, moved.own.Joined(partner->own));
    change.oldWatch = moved.event.watch;
    change.oldName = moved.event.name;
    m_events.erase(partner);
    m_events.pop_front();
    // The remembered change goes by name, which may stand for another file after a rename.
    m_lastFileChange.reset();
    if (newFile != m_newFiles.end()) {
        // A new file still being written is told of under its new name once it is complete.
        const NewFile file = newFile->second;
        m_newFiles.erase(newFile);
        // The due time moves along unchanged: a rename does not restart the quiet time.
        m_newFiles[{change.watch, change.name}] = file;
        return std::nullopt;
    }
    return change;
}

std::optional<EntryChange> CFolderChangeQueue::TakeDueNewFile(DWORD now)
{
    // The map is ordered by watch and name, so of several due files the first in that order goes
    // out, not the one due longest.
    const auto due = std::find_if(
        m_newFiles.begin(), m_newFiles.end(), [now](const auto& file) { return Remaining(file.second.due, now) == 0; });
    if (due == m_newFiles.end())
        return std::nullopt;
    EntryChange change;
    change.watch = due->first.first;
    change.name = due->first.second;
    change.own = due->second.own;
    m_newFiles.erase(due);
    return change;
}

std::optional<EntryChange> CFolderChangeQueue::FileClosed(const QueuedEvent& event)
{
    const auto file = m_newFiles.find({event.event.watch, event.event.name});
    if (file == m_newFiles.end())
        return Unrepeated(ChangeOf(EntryChange::Kind::Modified, event.event, event.own), event);
    // Joined, so that the addition carries the program's operations from both the creation and the
    // close.
    const COwnChanges own = file->second.own.Joined(event.own);
    m_newFiles.erase(file);
    return Unrepeated(ChangeOf(EntryChange::Kind::Added, event.event, own), event);
}

std::optional<EntryChange> CFolderChangeQueue::Unrepeated(EntryChange change, const QueuedEvent& event)
{
    if (change.kind == EntryChange::Kind::Modified && m_lastFileChange && event.batch <= m_lastFileChange->batches
        && m_lastFileChange->change.watch == change.watch && m_lastFileChange->change.name == change.name)
        return std::nullopt;
    // The count of all pushes so far, not the event's own: a close from push 3 handed out after
    // push 5 also covers a change of times from push 4 or 5, while one from push 6 is told of.
    m_lastFileChange = LastFileChange{change, m_batches};
    return change;
}
