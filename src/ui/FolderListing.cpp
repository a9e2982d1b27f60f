/*
 * Reads folders from the disk and runs such reads on a background thread. A posted job waits in a
 * queue, runs on the detached thread and returns a continuation, which is sent back to the
 * user-interface thread. Queue, flags and condition variables live in a shared State, so thread
 * and queued continuations can outlast the worker object. Post and the destructor belong on the
 * user-interface thread, because m_pending and destroyed are not locked.
 */
#include "FolderListing.h"

#include "ComputerDrives.h"
#include "Unicode.h"
#include "WindowSystem.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>

namespace fs = std::filesystem;

namespace {

// The longest the destructor holds up the user-interface thread for a job that does not end.
constexpr auto kStopWait = std::chrono::milliseconds(200);

bool IsHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

fs::path NativePath(const CString& path)
{
    return fs::path(WideToUtf8(path));
}

class CDiskFolderSource : public IFolderSource {
public:
    // Only a folder that cannot be opened gives nullopt; a read error midway or a raised stop
    // returns the entries gathered so far.
    FolderListing List(const CString& folder, bool fileContent, const std::atomic<bool>& stop) override
    {
        std::error_code error;
        fs::directory_iterator entries(NativePath(folder), error);
        if (error)
            return std::nullopt;
        std::vector<FolderEntry> folders;
        for (; entries != fs::directory_iterator() && !stop; entries.increment(error)) {
            if (error)
                break;
            const fs::directory_entry& entry = *entries;
            // is_directory follows symbolic links, so a link to a folder passes here and is marked
            // separately through is_symlink.
            if (IsHidden(entry.path()) || !entry.is_directory(error))
                continue;
            FolderEntry listed;
            listed.name = Utf8ToCString(entry.path().filename().string());
            listed.isLink = entry.is_symlink(error);
            std::error_code listError;
            // Opened only to see whether that works: HasContentAt returns false for an unreadable
            // folder just as for an empty one.
            fs::directory_iterator probe(entry.path(), listError);
            listed.unreadable = static_cast<bool>(listError);
            listed.hasContent = !listed.unreadable && HasContentAt(entry.path(), fileContent, stop);
            folders.push_back(std::move(listed));
        }
        std::sort(folders.begin(), folders.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name.CompareNoCase(b.name) < 0; });
        return folders;
    }

    bool HasContent(const CString& folder, bool fileContent, const std::atomic<bool>& stop) override
    {
        return HasContentAt(NativePath(folder), fileContent, stop);
    }

    std::optional<std::vector<CString>> FixedDrives() override
    {
        std::vector<CString> drives = ListFixedDriveRoots();
        if (drives.empty())
            return std::nullopt;
        return drives;
    }

    std::vector<CString> ComputerDrives() override { return ListComputerDrives(); }

    bool CreateFolder(const CString& path) override
    {
        std::error_code error;
        // create_directory reports an existing folder as false without an error, so that case
        // counts as a failure too.
        return fs::create_directory(NativePath(path), error) && !error;
    }

    bool RenameFolder(const CString& from, const CString& to) override
    {
        // A plain rename would replace an empty folder of the new name.
        return renameat2(AT_FDCWD, WideToUtf8(from).c_str(), AT_FDCWD, WideToUtf8(to).c_str(), RENAME_NOREPLACE) == 0;
    }

    bool IsFolder(const CString& path) override
    {
        std::error_code error;
        return fs::is_directory(NativePath(path), error);
    }

private:
    // Returns at the first entry that counts; a folder that cannot be opened has no content.
    static bool HasContentAt(const fs::path& folder, bool fileContent, const std::atomic<bool>& stop)
    {
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        for (; !error && entries != fs::directory_iterator() && !stop; entries.increment(error)) {
            const fs::directory_entry& entry = *entries;
            if (entry.is_directory(error))
                return true;
            if (fileContent && !IsHidden(entry.path()))
                return true;
        }
        return false;
    }
};

} // namespace

std::shared_ptr<IFolderSource> DiskFolderSource()
{
    return std::make_shared<CDiskFolderSource>();
}

struct CFolderListingWorker::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    // Atomic because running jobs poll it without holding the mutex.
    std::atomic<bool> stop{false};
    bool finished = false; // under the mutex
    std::condition_variable ended;
    // Read and written on the user-interface thread only: continuations of a destroyed worker do not run.
    bool destroyed = false;
};

CFolderListingWorker::CFolderListingWorker() : m_state(std::make_shared<State>())
{
    // The thread captures the state and not the worker object, which may be destroyed while a job
    // is still running.
    std::thread([state = m_state] {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->stop || !state->jobs.empty(); });
                if (state->stop)
                    break;
                job = std::move(state->jobs.front());
                state->jobs.pop_front();
            }
            // Runs with the mutex released, so Post and the destructor are not blocked by a slow
            // job.
            Continuation continuation = job(state->stop);
            if (state->stop)
                break;
            mlt::gui::PostToUiThread([state, continuation = std::move(continuation)] {
                // Tested when the continuation runs, not when it is posted: the worker may be
                // destroyed while it sits in the message queue.
                if (!state->destroyed)
                    continuation();
            });
        }
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->ended.notify_all();
    }).detach();
}

CFolderListingWorker::~CFolderListingWorker()
{
    m_state->destroyed = true;
    std::unique_lock lock(m_state->mutex);
    // Set under the mutex, so the thread cannot miss the wake-up between testing its condition and
    // going to sleep.
    m_state->stop = true;
    m_state->wake.notify_all();
    // A listing stuck on a dead mount keeps only the shared state alive; the window goes away at once.
    m_state->ended.wait_for(lock, kStopWait, [&] { return m_state->finished; });
}

void CFolderListingWorker::Post(Job job)
{
    ++m_pending;
    std::lock_guard lock(m_state->mutex);
    // The worker pointer is used only inside the returned continuation, which is skipped once the
    // worker is destroyed; the job itself must not touch it.
    m_state->jobs.emplace_back([this, job = std::move(job)](const std::atomic<bool>& stop) -> Continuation {
        Continuation continuation = job(stop);
        return [this, continuation = std::move(continuation)] {
            // Counted down first, so a continuation that asks Pending no longer finds itself
            // included.
            --m_pending;
            continuation();
        };
    });
    m_state->wake.notify_one();
}
