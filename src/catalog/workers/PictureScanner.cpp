/*
 * Lists one disk folder at a time into process-wide browse lists or into the queue of scanned
 * pictures, and imports that queue in batches on the same thread. ScanFolderNow loads the folder's
 * view, waits for the single listing turn, clears the old entries, lists, gives the turn back and
 * only then imports. Other threads steer a walk through shared flags, which the listing looks at
 * after each entry and the import before each batch. The rest switches the scan, thumbnail and
 * face-search work and tests paths against the search filters.
 */
#include "PictureScanner.h"

#include "CacheEditor.h"
#include "CatalogPaths.h"
#include "CatalogStopFlags.h"
#include "ComputerDrives.h"
#include "DateText.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "StatusSettings.h"
#include "WorkQueues.h"

#include <algorithm>

CPictureScanner g_pictureScanner;

namespace {

// Nice values of the face-search thread in the foreground and in the background.
constexpr int kNormalNice = 0;
constexpr int kLowestNice = 10;

// How long the user-interface thread waits for another thread's listing, and how often a worker that waits
// for one looks at the stop flags.
constexpr DWORD kUiTurnWait = 5000;
constexpr DWORD kTurnPoll = 100;

bool IsWalkStopped()
{
    return g_scanStop || g_viewLoadStop;
}

// The caller's turn to list, held while it lives unless it did not come: the user-interface thread waits a
// bounded time, a worker until the scan or the view load is stopped.
class CWalkTurn {
public:
    explicit CWalkTurn(CEvent& turn) : m_turn(turn), m_held(Take(turn)) {}
    CWalkTurn(const CWalkTurn&) = delete;
    CWalkTurn& operator=(const CWalkTurn&) = delete;
    ~CWalkTurn()
    {
        // Signalling without having held the turn would let two listings run at once.
        if (m_held)
            m_turn.SetEvent();
    }
    bool IsHeld() const { return m_held; }

private:
    // A wait that succeeds also takes the turn, since the event resets itself. A worker tries for
    // the turn before it looks at the flags, so a free turn is taken even when a stop is raised;
    // the listing then ends after its first entry.
    static bool Take(CEvent& turn)
    {
        if (IsUiThread())
            return turn.Wait(kUiTurnWait) == WAIT_OBJECT_0;
        while (turn.Wait(kTurnPoll) != WAIT_OBJECT_0)
            if (IsWalkStopped())
                return false;
        return true;
    }

    CEvent& m_turn;
    const bool m_held;
};

// Marks a walk as running while it lives, on every way out; walks of several threads may overlap.
class CWalkRunning {
public:
    CWalkRunning()
    {
        // Counted rather than set, so that the first of two overlapping walks to end does not mark
        // the other as ended.
        ++g_scanNowRunning;
        Sleep(1);
    }
    CWalkRunning(const CWalkRunning&) = delete;
    CWalkRunning& operator=(const CWalkRunning&) = delete;
    ~CWalkRunning() { --g_scanNowRunning; }
};

// Whether a queued record's file lies in the folder.
auto InFolder(const CString& path)
{
    // Matches files directly in the folder, not those in its sub-folders. The folder text is
    // captured by value, so the predicate does not depend on the caller's string.
    return [folder = PathWithoutTrailingSeparator(path)](
               const auto& record) { return PathFolder(record.fullPath) == folder; };
}

// The text from the last "." to the end; the whole text when it holds none.
CString DotExtension(const CString& text)
{
    const int dot = text.ReverseFind(u'.');
    return dot < 0 ? text : text.Mid(dot);
}

PictureRecord BrowseEntry(const CString& fullPath, int driveMarker)
{
    PictureRecord entry;
    entry.fileName = fullPath;
    // The height field carries the drive marker here: 1 for a drive, 0 for a folder or picture.
    entry.height = driveMarker;
    return entry;
}

ScannedPictureRecord ScannedPictureOf(const CFileFind& finder)
{
    ScannedPictureRecord record;
    record.fullPath = finder.GetFilePath();
    CTime time;
    // A time that cannot be read leaves its text unset; the record is queued all the same.
    if (finder.GetCreationTime(time))
        record.dateText = FormatDateText(time);
    if (finder.GetLastWriteTime(time))
        record.modifyText = CPictureCatalog::FormatModifyTimeText(time);
    return record;
}

} // namespace

CPictureScanner::~CPictureScanner()
{
    g_scanStop = 1;
    g_faceSearchPaused = 0;
    m_faceSearchThread.StopAtExit();
}

int CPictureScanner::ScanFolderNow(
    const CString& path, int listOnly, const ImportBatchDone& batchDone, const WalkEntryListed& entryListed)
{
    const CWalkRunning running;
    // The temporary catalogue object is gone before the wait for the turn begins.
    CPictureCatalog().LoadFolderView(path);
    {
        const CWalkTurn turn(m_walkTurn);
        if (!turn.IsHeld())
            return 0;
        ResetScanState(path);
        ListFolder(path, listOnly, entryListed);
    }
    if (!listOnly)
        ImportListedPictures(path, batchDone);
    return 1;
}

void CPictureScanner::ResetScanState(const CString& path)
{
    {
        CCacheEditor editor;
        editor.RemoveBrowseEntries();
    }
    const auto inFolder = InFolder(path);
    g_thumbnailJobQueue.RemoveIf(inFolder);
    g_thumbnailUpdateQueue.RemoveIf(inFolder);
}

// Takes no turn and clears nothing, unlike ScanFolderNow: a listing here adds to the browse
// entries already there.
void CPictureScanner::WalkFolder(const CString& path, int listOnly)
{
    ListFolder(path, listOnly, {});
    if (!listOnly)
        ImportListedPictures(path, {});
}

void CPictureScanner::SetImportBatchSizes(size_t first, size_t later)
{
    m_firstImportBatch = first;
    m_importBatch = later;
}

void CPictureScanner::ImportListedPictures(const CString& path, const ImportBatchDone& batchDone) const
{
    CPictureCatalog catalog;
    catalog.EnableQueuedImport();
    // With the default sizes, 4500 queued records go as 500, 2000 and 2000. The count is of the
    // whole queue, not of this folder alone. A negative result ends the import without a call to
    // batchDone.
    for (size_t limit = m_firstImportBatch; !IsWalkStopped() && g_scannedPictureQueue.GetCount() > 0;
         limit = m_importBatch) {
        const int catalogued = catalog.ImportScannedBatch(limit);
        if (catalogued < 0)
            break;
        if (batchDone)
            batchDone(catalogued);
    }
    g_scannedPictureQueue.RemoveIf(InFolder(path));
}

void CPictureScanner::ListFolder(const CString& path, int listOnly, const WalkEntryListed& entryListed)
{
    if (path == kComputerFolder) {
        WalkComputer();
        return;
    }
    CFileFind finder;
    for (bool more = finder.FindFile(PathJoin(path, u"*.*")); more;) {
        // Moves on to the entry that the lines below examine; the result tells whether another one
        // follows, so the last entry is still handled after it turns false.
        more = finder.FindNextFile();
        bool listed = false;
        if (!finder.IsDots() && !finder.IsHidden()) {
            if (finder.IsDirectory()) {
                CPictureCatalog::AddBrowseFolderEntry(BrowseEntry(finder.GetFilePath(), 0));
                listed = true;
            } else if (finder.IsRegularFile() && IsPictureExtension(finder.GetFilePath())) {
                // A named pipe or a device with a picture's name is no picture.
                if (listOnly)
                    CPictureCatalog::AddBrowsePictureEntry(BrowseEntry(finder.GetFilePath(), 0));
                else
                    g_scannedPictureQueue.Append(ScannedPictureOf(finder));
                listed = true;
            }
        }
        if (listed && entryListed)
            entryListed(finder.GetFilePath());
        if (IsWalkStopped())
            break;
    }
    finder.Close();
}

BOOL CPictureScanner::IsPictureExtension(const CString& path)
{
    CString extension = DotExtension(path);
    extension.MakeUpper();
    // For a.Jpg the extension is .JPG, which equals a settings entry .jpg once that is upper-cased
    // too. The lambda takes each entry by value, so the settings keep their own spelling.
    return std::any_of(g_pictureExtensions.begin(), g_pictureExtensions.end(), [&extension](CString entry) {
        entry.MakeUpper();
        return entry == extension;
    });
}

void CPictureScanner::WalkComputer()
{
    for (const CString& drive : ListComputerDrives())
        CPictureCatalog::AddBrowseFolderEntry(BrowseEntry(drive, 1));
}

int CPictureScanner::Start()
{
    g_faceSearchPaused = 0;
    g_scanStop = 0;
    g_scanBackground = 0;
    g_scannedPictureQueue.RemoveAll();
    m_started = true;
    g_scanPaused = 0;
    return 1;
}

void CPictureScanner::Stop()
{
    if (!m_started)
        return;
    // Both flags stay raised when this returns; Start lowers them, while Resume lowers the pause
    // alone.
    g_scanStop = 1;
    g_scanPaused = 1;
    Sleep(500);
    m_started = false;
}

int CPictureScanner::Pause()
{
    g_scanPaused = 1;
    Sleep(1);
    return 1;
}

int CPictureScanner::Resume()
{
    g_scanPaused = 0;
    return 1;
}

void CPictureScanner::SetForegroundMode(BOOL foreground)
{
    g_scanBackground = foreground ? 0 : 1;
    // Has no effect while no face search runs, and a search started later sets its own nice value
    // of 5 whatever the mode.
    m_faceSearchThread.SetNiceValue(foreground ? kNormalNice : kLowestNice);
}

void CPictureScanner::SetScanRoots(const std::vector<CString>& roots, const std::vector<CString>& second, int option)
{
    m_roots = roots;
    m_secondRoots = second;
    m_option = option;
}

int CPictureScanner::StartIdleThread()
{
    if (m_thumbnailWorkEnabled)
        return 0;
    g_thumbnailStop = 0;
    m_thumbnailWorkEnabled = true;
    return 1;
}

int CPictureScanner::StopIdleThread()
{
    // Comes before the check, so the queue is emptied even when the work is already disabled.
    g_thumbnailJobQueue.RemoveAll();
    if (!m_thumbnailWorkEnabled)
        return 0;
    g_thumbnailStop = 1;
    Sleep(10);
    m_thumbnailWorkEnabled = false;
    return 1;
}

CString CPictureScanner::GetLastThumbnailPath() const
{
    std::lock_guard lock(m_lastThumbnailPathLock);
    // The copy is made under the lock, so a writer cannot change the text while it is read.
    return m_lastThumbnailPath;
}

void CPictureScanner::SetLastThumbnailPath(const CString& path)
{
    std::lock_guard lock(m_lastThumbnailPathLock);
    m_lastThumbnailPath = path;
}

// The pattern "*.jpg" becomes "*.JPG", loses its leading asterisk and equals the extension of
// a.jpg. A pattern such as "cat" fails that test and is looked for in the upper-cased file name
// without its folder, so MyCat.png passes.
BOOL CPictureScanner::MatchesNamePattern(const CString& path, const CString& pattern)
{
    if (pattern == u"*.*")
        return TRUE;
    CString upperPattern = pattern;
    upperPattern.MakeUpper();
    CString bare = upperPattern;
    bare.TrimLeft(u'*');
    CString extension = DotExtension(path);
    extension.MakeUpper();
    if (bare == extension)
        return TRUE;
    CString name = PathFileName(path);
    name.MakeUpper();
    return name.Find(upperPattern) >= 0;
}

BOOL CPictureScanner::MatchesTypeFilter(const CString& path, const CString& typeText)
{
    CString extension = DotExtension(path);
    extension.MakeLower();
    if (typeText == kAllPictureTypesText)
        return std::find(g_pictureExtensions.begin(), g_pictureExtensions.end(), extension)
            != g_pictureExtensions.end();
    CString types = typeText;
    types.MakeLower();
    // With a text such as "*.jpg;*.png", b.PNG passes because .png is found within it.
    return types.Find(extension) >= 0;
}
