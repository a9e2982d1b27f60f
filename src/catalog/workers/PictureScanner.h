#pragma once
// CPictureScanner: the object through which the program walks disk folders, and the owner of the flags with
// which the user-interface thread stops a scan, switches the workers between foreground and background and
// enables the thumbnail work. One instance, g_pictureScanner, lives for the whole run.
//
// A walk runs on its caller's thread: in import mode it catalogues a folder's picture files; in list mode it
// only lists the folder's sub-folders and picture files into the browse lists that the thumbnail panel shows.
// Walks take turns at listing: the browse lists they fill are process-wide, so a walk never empties them under
// another one. The import that follows a listing runs after the turn has passed on, so that a listing on the
// user-interface thread never waits for another walk's catalogue work.
//
// The import goes in batches, each committed on its own, so that a large folder shows before all of it is
// catalogued: the first batch is small enough for a page of thumbnails, and the caller hears of each batch.
// A stop ends the import between two pictures; what was committed stays whole.

#include "CString.h"
#include "FaceSearchThread.h"
#include "SearchRequest.h"
#include "Sync.h"
#include "WinTypes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// The all-types entry of the search form's picture-type list.
inline constexpr char16_t kAllPictureTypesText[] = u"所有类型";

// The folder text that stands for the computer: a walk of it lists the drives.
inline constexpr char16_t kComputerFolder[] = u"我的电脑";

// Told on the walking thread after each committed batch of an import, with the number of pictures the batch
// catalogued. The catalogue is not locked meanwhile.
using ImportBatchDone = std::function<void(int catalogued)>;
// Told on the walking thread of each entry a listing takes in (a sub-folder or a picture listed, a picture queued
// for import), before the walk looks at its stop flags: a stop raised there ends the walk after that entry.
using WalkEntryListed = std::function<void(const CString& path)>;

class CPictureScanner {
public:
    // Records an import takes first and then at a time: the first batch fills a page of the smallest
    // thumbnails on a large screen; a later one is large enough that the commits cost little.
    static constexpr size_t kFirstImportBatch = 500;
    static constexpr size_t kImportBatch = 2000;

    CPictureScanner() = default;
    CPictureScanner(const CPictureScanner&) = delete;
    CPictureScanner& operator=(const CPictureScanner&) = delete;
    virtual ~CPictureScanner();

    // Walks one folder on the calling thread after loading it into the caches; listOnly 0 imports its
    // pictures, telling batchDone of each batch, 1 lists it; entryListed hears of each entry listed. Waits for
    // another thread's listing to end first: on the user-interface thread a bounded time, elsewhere until the
    // scan is stopped. 1; 0 when the turn did not come.
    int ScanFolderNow(const CString& path, int listOnly, const ImportBatchDone& batchDone = {},
        const WalkEntryListed& entryListed = {});
    // The walk itself: never opens a file, lists but does not enter sub-folders, passes over hidden entries.
    void WalkFolder(const CString& path, int listOnly);
    // The sizes of the import's batches: the first, and each one after it.
    void SetImportBatchSizes(size_t first, size_t later);
    // Whether the path's extension (from its last ".") is one of the settings' picture extensions, in any case.
    static BOOL IsPictureExtension(const CString& path);
    // Lists the computer's drives into the browse folder list, each marked as a drive.
    void WalkComputer();

    // Clears the scan flags and the scanned-picture queue. 1.
    int Start();
    // Raises the stop flag of a started scanner and gives its walk time to end; nothing when not started.
    void Stop();
    int Pause();
    int Resume();
    // Background mode (FALSE) lets the face search yield and lowers its thread's priority.
    void SetForegroundMode(BOOL foreground);
    // Keeps copies of the whole-disk scan's roots and option.
    void SetScanRoots(const std::vector<CString>& roots, const std::vector<CString>& second, int option);

    // 1 when it enabled the thumbnail work, 0 when it was enabled already.
    int StartIdleThread();
    // Empties the thumbnail job queue; non-zero when it disabled enabled thumbnail work, else 0.
    int StopIdleThread();

    // --- The face search of the queued pictures (FaceSearchThread.h).
    // 1 when it started the search; 0 while the last one still runs.
    int StartFaceSearch() { return m_faceSearchThread.Start(); }
    void PauseFaceSearch() { m_faceSearchThread.Pause(); }
    int ResumeFaceSearch() { return m_faceSearchThread.Resume(); }
    // Stops the search (waiting about 2 s) and empties the queue. 1.
    int StopFaceSearch() { return m_faceSearchThread.Stop(); }
    // ---

    // The path of the last thumbnail job that the thumbnail worker handled.
    CString GetLastThumbnailPath() const;
    void SetLastThumbnailPath(const CString& path);

    // The search filters on a path: a file-name pattern ("*.*", "*.jpg", a part of the name) and a picture-type
    // text (the all-types text, or a text that holds the extensions it accepts).
    static BOOL MatchesNamePattern(const CString& path, const CString& pattern);
    static BOOL MatchesTypeFilter(const CString& path, const CString& typeText);

    // --- The advanced search's walk of disk folders (DiskFileSearch.h), on the search worker's thread.
    // Walks every folder that the part between "(" and ")" of the request's folder text lists, separated by ";".
    void SearchDiskFolders(const SearchRequest& request);
    // Walks the folder and the folders below it, cataloguing and announcing each file that passes the filters.
    void SearchDiskFolder(const CString& folder, const SearchRequest& request);
    // The date range first, then the type, name and size filters that are on (each switch must be 0 or 1).
    BOOL MatchesSearchRequest(const CString& path, const CString& creationDate, const SearchRequest& request);
    // Reads the picture; false when it cannot be read.
    static BOOL MeetsMinimumSize(const CString& path, int minHeight, int minWidth);
    // Dates "%04d-%02d-%02d", both ends included.
    static BOOL IsDateInRange(const CString& date, const CString& first, const CString& last);
    // Year, month and day of a text of at least 10 characters; a shorter text leaves them as they are.
    static void ParseDateText(const CString& text, int* year, int* month, int* day);

private:
    // Empties the browse lists and drops the thumbnail work of the folder, which its walk queues anew; the work
    // of other folders stays queued.
    void ResetScanState(const CString& path);
    // Lists the folder's entries into the browse lists (and, in import mode, its pictures into the queue).
    void ListFolder(const CString& path, int listOnly, const WalkEntryListed& entryListed);
    // Imports what the listing of the folder queued, batch after batch. An import ended early (stopped, or a
    // batch rolled back) drops the folder's records it left queued: the folder is listed anew when it is walked
    // again, and the next folder's import need not wait for them.
    void ImportListedPictures(const CString& path, const ImportBatchDone& batchDone) const;

    // One walk at a time. An auto-reset event rather than a mutex, so that the user-interface thread keeps
    // delivering the messages a walking worker sends it while it waits for its own turn.
    CEvent m_walkTurn{false, true};
    // Set and read on the user-interface thread and the catalogue-scan thread.
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_thumbnailWorkEnabled{false};
    std::atomic<size_t> m_firstImportBatch{kFirstImportBatch};
    std::atomic<size_t> m_importBatch{kImportBatch};
    std::vector<CString> m_roots;
    std::vector<CString> m_secondRoots;
    int m_option = 0;
    mutable std::mutex m_lastThumbnailPathLock;
    CString m_lastThumbnailPath;
    // Its priority follows the foreground mode.
    CFaceSearchThread m_faceSearchThread;
};

extern CPictureScanner g_pictureScanner;
