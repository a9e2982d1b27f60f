#pragma once
// Listing folders for the folder trees without ever holding up the user-interface thread: a slow disk, a
// stale network mount or an unplugged stick is read on a worker, and the tree fills in when the listing
// returns. The file system is reached through a source that tests replace.

#include "CString.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct FolderEntry {
    CString name;
    // It holds a sub-folder (or, when files count, a visible file): the tree shows an expand button.
    bool hasContent = false;
    // A symbolic link to a folder: listed, but not a folder of its own to choose.
    bool isLink = false;
    // It cannot be listed (no right to read it): shown as such, with nothing to expand.
    bool unreadable = false;
};

// The visible sub-folders of a folder in name order; nullopt when the folder cannot be read.
using FolderListing = std::optional<std::vector<FolderEntry>>;

class IFolderSource {
public:
    virtual ~IFolderSource() = default;

    // fileContent: a visible file counts as content too. Long listings give up soon after stop is raised.
    virtual FolderListing List(const CString& folder, bool fileContent, const std::atomic<bool>& stop) = 0;
    // Whether the folder has content, as FolderEntry::hasContent says.
    virtual bool HasContent(const CString& folder, bool fileContent, const std::atomic<bool>& stop) = 0;
    // The fixed drives (the root folder first); nullopt when they cannot be read.
    virtual std::optional<std::vector<CString>> FixedDrives() = 0;
    // "The computer": the root folder, the home folder and mounted removable media.
    virtual std::vector<CString> ComputerDrives() = 0;
    // Makes a folder; false when it cannot be made (it exists, no right, no such parent).
    virtual bool CreateFolder(const CString& path) = 0;
    // Renames a folder; false when it cannot be renamed, and never over something that exists.
    virtual bool RenameFolder(const CString& from, const CString& to) = 0;
    // The path names a folder (or a link to one).
    virtual bool IsFolder(const CString& path) = 0;
};

// The real file system; hidden entries are dot-files.
std::shared_ptr<IFolderSource> DiskFolderSource();

// One worker that runs jobs in order. A job runs on the worker and returns what the user-interface thread does
// with its result; that runs there later, in order, unless the worker has been destroyed by then. The
// destructor raises the stop flag and waits briefly; a job stuck in the file system is left to end by itself.
class CFolderListingWorker {
public:
    using Continuation = std::function<void()>;
    using Job = std::function<Continuation(const std::atomic<bool>& stop)>;

    CFolderListingWorker();
    CFolderListingWorker(const CFolderListingWorker&) = delete;
    CFolderListingWorker& operator=(const CFolderListingWorker&) = delete;
    ~CFolderListingWorker();

    void Post(Job job);
    // Jobs posted whose continuation has not run yet.
    int Pending() const { return m_pending; }

private:
    struct State;
    std::shared_ptr<State> m_state;
    int m_pending = 0;
};

// The listing each tree item waits for, run on one worker. What comes back for an item that was forgotten
// (collapsed, deleted, the tree filled anew) or asked for again meanwhile is dropped.
template <typename Item>
class CAwaitedListings {
public:
    // work(stop) runs on the worker; fill(its result) runs on the user-interface thread while the item still
    // waits for this listing.
    template <typename Work, typename Fill>
    void Post(Item item, Work work, Fill fill)
    {
        const unsigned listing = m_awaited[item] = ++m_lastListing;
        m_worker.Post(
            [this, item, listing, work = std::move(work), fill = std::move(fill)](const std::atomic<bool>& stop) {
                return [this, item, listing, fill, result = work(stop)] {
                    const auto awaited = m_awaited.find(item);
                    if (awaited == m_awaited.end() || awaited->second != listing)
                        return;
                    m_awaited.erase(awaited);
                    fill(result);
                };
            });
    }
    bool IsAwaited(Item item) const { return m_awaited.count(item) != 0; }
    void Forget(Item item) { m_awaited.erase(item); }
    void ForgetAll() { m_awaited.clear(); }
    // Listings asked for whose fill has not run yet.
    int Pending() const { return m_worker.Pending(); }

private:
    std::map<Item, unsigned> m_awaited;
    unsigned m_lastListing = 0;
    CFolderListingWorker m_worker;
};
