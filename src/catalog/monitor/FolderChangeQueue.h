#pragma once
// Turns the events of the folder watches into the changes the rules know, in the order they happened:
// - a moved-out and a moved-in event with the same cookie are one rename; a move out without its partner is a
//   removal, a move in without one an addition;
// - a new file is added once it is complete: when its writer closes it, or when nothing has written to it for a
//   while (a file made by a link, say, or found by a listing while its writer may still be at work);
// - a file written again and closed, or given new times, is modified.
// Changes name their entry by watch and name, so that the path is taken when the change is handled, after every
// rename before it.

#include "CString.h"
#include "FolderChangeWatch.h"
#include "OwnChangePaths.h"
#include "WinTypes.h"

#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct EntryChange {
    enum class Kind { Added, Removed, Modified, Renamed, WatchEnded, EventsLost };
    Kind kind = Kind::Added;
    bool isFolder = false;
    int watch = -1;
    CString name;
    // The entry's old place, for a rename.
    int oldWatch = -1;
    CString oldName;
    // The program's own operations under way when it was seen.
    COwnChanges own;
};

class CFolderChangeQueue {
public:
    // quietTime: how long a new file that nobody writes to waits before it counts as complete.
    explicit CFolderChangeQueue(DWORD quietTime) : m_quietTime(quietTime) {}

    void Push(const std::vector<FolderChangeEvent>& events, const COwnChanges& own, DWORD now);
    // A file found by looking at its folder, last written ageMilliseconds ago: added once it has been quiet.
    void AddListedFile(int watch, const CString& name, DWORD ageMilliseconds, const COwnChanges& own, DWORD now);
    // The next change that is due, in order; none while the next event waits for the partner of its rename.
    std::optional<EntryChange> Next(DWORD now);
    // How long until something held falls due; INFINITE when nothing is held.
    DWORD TimeToNextDue(DWORD now) const;
    bool IsEmpty() const { return m_events.empty() && m_newFiles.empty(); }

private:
    struct QueuedEvent {
        FolderChangeEvent event;
        COwnChanges own;
        DWORD arrival = 0;
        // The push that brought it.
        unsigned batch = 0;
    };
    struct LastFileChange {
        EntryChange change;
        // The pushes made before it was handed out: an event of these was there before it was handled.
        unsigned batches = 0;
    };
    using EntryKey = std::pair<int, CString>;
    // Spelled out: the pair's own ordering would compare the names through their pointer conversion.
    struct EntryKeyOrder {
        bool operator()(const EntryKey& a, const EntryKey& b) const
        {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        }
    };
    struct NewFile {
        DWORD due = 0;
        COwnChanges own;
    };

    // The change that the event at the front makes (none for an event that only updates what is held).
    std::optional<EntryChange> TakeFront(DWORD now, bool& waiting);
    std::optional<EntryChange> TakeMove(const QueuedEvent& front, DWORD now, bool& waiting);
    std::optional<EntryChange> TakeDueNewFile(DWORD now);
    std::optional<EntryChange> FileClosed(const QueuedEvent& event);
    // Drops a modification of the entry whose addition or modification was handed out last, when the event came
    // before that was handled (a copy that closes its file and then sets its times).
    std::optional<EntryChange> Unrepeated(EntryChange change, const QueuedEvent& event);

    const DWORD m_quietTime;
    std::deque<QueuedEvent> m_events;
    std::map<EntryKey, NewFile, EntryKeyOrder> m_newFiles;
    std::optional<LastFileChange> m_lastFileChange;
    unsigned m_batches = 0;
};
