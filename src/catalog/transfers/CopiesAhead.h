#pragma once
// CCopiesAhead: copies files and folders into a folder on a few threads of its own, each under a hidden temporary
// name (HiddenTemporaryPath), ahead of the caller, who takes the copies in the sources' order and places or
// discards each. Copying one file keeps one core busy with the kernel's copy, so several files at once finish
// sooner; the copiers stay a few files ahead of the caller, so a cancel wastes little. Whatever the caller has not
// taken when the object goes is removed.

#include "CString.h"
#include "FileSystem.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CCopiesAhead {
public:
    struct Copy {
        // 0, or the error number of a failed copy (which leaves no file).
        int error = 0;
        // The hidden copy, now the caller's to place or delete.
        CString temporary;
    };

    CCopiesAhead(const std::vector<CString>& sources, const CString& targetFolder, CopyDurability durability);
    CCopiesAhead(const CCopiesAhead&) = delete;
    CCopiesAhead& operator=(const CCopiesAhead&) = delete;
    // Stops the copiers and removes the copies that were not taken.
    ~CCopiesAhead();

    // Waits for the copy of the next source in order and hands it over.
    Copy TakeNext();

private:
    void CopyUntilDone();
    // The next source a copier may start, or none when all are started, the copiers are stopping, or the caller
    // is too far behind. Holding m_lock.
    std::optional<size_t> NextToStart(std::unique_lock<std::mutex>& lock);

    const std::vector<CString>& m_sources;
    const CString m_targetFolder;
    const CopyDurability m_durability;
    const size_t m_copierCount;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::optional<Copy>> m_copies;
    size_t m_nextToStart = 0;
    size_t m_nextToTake = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_copiers;
};
