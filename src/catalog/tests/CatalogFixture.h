#pragma once
// A fresh catalogue in a temporary program folder for each test, with recording stand-ins for the windows the
// catalogue talks to, and a check of the caches' invariants.

#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "CatalogWindows.h"
#include "FaceList.h"
#include "FaceSearchState.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "StatusSettings.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WindowMessages.h"
#include "WorkQueues.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/mount.h>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;

// What the catalogue told the main window and the thumbnail panel, as "call(argument)" lines.
class CRecordingWindows : public ICatalogMainWindow,
                          public ICatalogThumbnailPanel,
                          public ICatalogProgressPopup,
                          public ICatalogFaceSearchProgress,
                          public IWindowMessenger {
public:
    HWND GetSafeHwnd() const override { return m_window; }
    void AddDateToDateTree(const CString& date) override { Record("AddDate", date); }
    void AddTagToTagTree(const CString& word) override { Record("AddTag", word); }
    void RemoveDateFromDateTree(const CString& date) override { Record("RemoveDate", date); }
    void RemoveTagFromTagTree(const CString& word) override { Record("RemoveTag", word); }
    void Invalidate() override { Record("Invalidate", std::string()); }
    void RefreshPictureCell(int pictureId) override { Record("RefreshPicture", pictureId); }
    CString GetCurrentFolderPath() override { return currentFolderPath; }
    void OnCatalogPicturesChanged() override { Record("PicturesChanged", std::string()); }
    void OnSearchFoldersChanged() override { Record("FoldersChanged", std::string()); }
    void RefreshPicturePath(int pictureId) override { Record("RefreshPath", pictureId); }
    bool IsLoggedIn() override { return loggedIn; }
    void DeleteFaceNameOnWebService(int personWebId) override { Record("DeleteFaceName", personWebId); }
    void ShowMessageBox(const CString& text) override { Record("Message", text); }
    bool IsShowingFaceBoxes() override { return showingFaceBoxes; }
    void SetPictureCount(int count) override { Record("PictureCount", count); }
    void SetFaceCount(int count) override { Record("FaceCount", count); }
    void ShowFaceImage(const BYTE* data, int length) override
    {
        Record("FaceImage", std::to_string(length) + (data ? "" : ",null"));
    }
    void NotifyAlbumAdded(const AlbumRecord& album) override { Record("AlbumAdded", album.name); }
    void NotifyPersonAdded(const PersonRecord& person) override { Record("PersonAdded", person.name); }
    void RefreshPictureTexts(int pictureId) override { Record("RefreshTexts", pictureId); }
    bool IsCancelled() override { return cancelAfterSteps == 0; }
    void Step() override
    {
        Record("Step", std::string());
        if (cancelAfterSteps > 0)
            --cancelAfterSteps;
    }
    int NotifyAlbumChanged(int albumId) override { return Record("AlbumChanged", albumId); }
    int NotifyPersonChanged(int personId) override { return Record("PersonChanged", personId); }
    void RefreshPictureCell(int pictureId, BOOL withDate, BOOL reload) override
    {
        Record(
            "RefreshCell", std::to_string(pictureId) + "," + std::to_string(withDate) + "," + std::to_string(reload));
    }

    int GetListKind() override { return listKind; }

    BOOL Post(HWND window, UINT message, WPARAM, LPARAM) override
    {
        if (window != m_window)
            return FALSE;
        return Record("Post", static_cast<int>(message - WM_USER));
    }
    LRESULT Send(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    BOOL Exists(HWND window) override { return window == m_window; }

    std::vector<std::string> Calls()
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    void Clear()
    {
        std::lock_guard lock(m_lock);
        m_calls.clear();
    }

    // What the stand-ins answer when asked.
    std::atomic<int> listKind{0};
    CString currentFolderPath;
    std::atomic<bool> loggedIn{false};
    std::atomic<bool> showingFaceBoxes{false};
    // The progress popup reports a cancel once it has been stepped this often; negative: never.
    std::atomic<int> cancelAfterSteps{-1};
    // Called with each call's line after it was recorded, outside the recorder's lock; set before the catalogue
    // is used.
    std::function<void(const std::string& call)> onCall;

private:
    int Record(const char* call, const CString& argument) { return Record(call, WideToUtf8(argument)); }
    int Record(const char* call, int argument) { return Record(call, std::to_string(argument)); }
    int Record(const char* call, const std::string& argument)
    {
        const std::string line = std::string(call) + "(" + argument + ")";
        {
            std::lock_guard lock(m_lock);
            m_calls.push_back(line);
        }
        if (onCall)
            onCall(line);
        return 1;
    }

    HWND m_window = reinterpret_cast<HWND>(0x302);
    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// Every process-wide state the catalogue keeps, back to its start.
inline void ResetCatalogState()
{
    EmptyCatalogCaches();
    g_scannedPictureQueue.RemoveAll();
    g_thumbnailJobQueue.RemoveAll();
    g_thumbnailUpdateQueue.RemoveAll();
    g_faceSearchQueue.RemoveAll();
    g_pendingViewPictureIds.RemoveAll();
    g_pendingViewNodeIds.RemoveAll();
    g_pendingViewNodeMap.RemoveAll();
    g_scanStop = 0;
    g_viewLoadStop = 0;
    g_scanBackground = 0;
    g_thumbnailStop = 0;
    g_scanNowRunning = 0;
    g_scanPaused = 0;
    g_faceSearchPaused = 0;
    g_searchStop = 0;
    EmptyFaceList();
    g_faceNamingMode = kFaceNamingMode;
    g_faceSearchPictureIds.clear();
    g_faceQueueStopPictures = 0;
    g_faceQueueStopFolders = 0;
    g_faceViewLoadStop = 0;
    g_faceSearchRunning = 0;
    g_catalogueNotWritableTold = false;
}

class CatalogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.Path()).c_str(), 1);
        RecomputeProgramFolder();
        ResetCatalogState();
        SetCatalogMainWindow(&windows);
        SetCatalogThumbnailPanel(&windows);
        SetCatalogProgressPopup(&windows);
        SetCatalogFaceSearchProgress(&windows);
        SetWindowMessenger(&windows);
        CreateMainCatalog();
        ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
    }

    void TearDown() override
    {
        DestroyMainCatalog();
        SetWindowMessenger(nullptr);
        SetCatalogFaceSearchProgress(nullptr);
        SetCatalogProgressPopup(nullptr);
        SetCatalogThumbnailPanel(nullptr);
        SetCatalogMainWindow(nullptr);
        ResetCatalogState();
        ::unsetenv("MIRELTO_DATA_DIR");
    }

    CPictureCatalog& Catalog() { return *g_mainCatalog; }
    CString Folder() const { return m_folder.Path(); }

    // The first column of the first row as text ("" for none or NULL).
    std::string Text(const std::string& sql, const SQLite3Params& params = {})
    {
        CSQLite3Cursor row = Catalog().Query(sql, params);
        return row.AtEnd() || !row.FieldText(0) ? std::string() : std::string(row.FieldText(0));
    }
    int Int(const std::string& sql, const SQLite3Params& params = {}) { return Catalog().QueryInt(sql, params); }
    // Every row, columns joined with "|".
    std::vector<std::string> Rows(const std::string& sql, const SQLite3Params& params = {})
    {
        std::vector<std::string> rows;
        for (CSQLite3Cursor row = Catalog().Query(sql, params); !row.AtEnd(); row.Step()) {
            std::string line;
            for (int i = 0; i < row.FieldCount(); ++i)
                line += (i ? "|" : "") + std::string(row.FieldText(i) ? row.FieldText(i) : "NULL");
            rows.push_back(line);
        }
        return rows;
    }

    CRecordingWindows windows;

private:
    mlt::test::CTempFolder m_folder;
};

// The picture extensions that the scanner and the monitor take, set for the life of this object.
class CScopedPictureExtensions {
public:
    explicit CScopedPictureExtensions(std::vector<CString> extensions)
        : m_saved(std::exchange(g_pictureExtensions, std::move(extensions)))
    {}
    CScopedPictureExtensions(const CScopedPictureExtensions&) = delete;
    CScopedPictureExtensions& operator=(const CScopedPictureExtensions&) = delete;
    ~CScopedPictureExtensions() { g_pictureExtensions = std::move(m_saved); }

private:
    std::vector<CString> m_saved;
};

inline ScannedPictureRecord ScannedPicture(
    const CString& fullPath, const char16_t* date = u"2007-10-01", const char16_t* modified = u"2007-10-1 8:5:3")
{
    return {fullPath, date, modified};
}

// Another connection to the catalogue file, as another thread or process has it.
class CCatalogLockProbe {
public:
    CCatalogLockProbe();
    CCatalogLockProbe(const CCatalogLockProbe&) = delete;
    CCatalogLockProbe& operator=(const CCatalogLockProbe&) = delete;
    ~CCatalogLockProbe();
    // Whether some other connection holds the write lock now; tried without waiting.
    bool IsWriteLocked();

private:
    sqlite3* m_handle = nullptr;
};

// Takes the catalogue's write lock on a thread of its own and holds it until Release, or until the patience is up:
// only what waits for the lock outlasts it, even on a loaded machine.
class CCatalogLockHolder {
public:
    CCatalogLockHolder();
    CCatalogLockHolder(const CCatalogLockHolder&) = delete;
    CCatalogLockHolder& operator=(const CCatalogLockHolder&) = delete;
    ~CCatalogLockHolder();
    void Release();
    // True once the lock has been given up because the time was up.
    bool TimedOut() const { return m_timedOut; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_releaseAsked = false;
    std::atomic<bool> m_timedOut{false};
    std::thread m_thread;
};

// The names in a folder, dot-files included.
std::set<std::string> FileNamesIn(const CString& folder);
// Mounts a file system of `bytes` on the folder; false where mounting is not allowed. Undone with umount2.
bool MountSmallFileSystem(const CString& folder, size_t bytes);
// Mounts the folder over itself read-only; false where mounting is not allowed. Undone with umount2.
bool MountReadOnly(const CString& folder);

// Undoes a mount made by the test when it goes.
class CMountGuard {
public:
    explicit CMountGuard(const CString& folder) : m_folder(WideToUtf8(folder)) {}
    CMountGuard(const CMountGuard&) = delete;
    CMountGuard& operator=(const CMountGuard&) = delete;
    ~CMountGuard() { ::umount2(m_folder.c_str(), MNT_DETACH); }

private:
    std::string m_folder;
};

// A picture file of the given size written by the test, JPEG or PNG by its extension (in any case).
void WritePicture(const CString& path, int width, int height);

// The values the relation map holds for the key, in order, read under the cache lock.
std::vector<int> CachedValues(const RelationMap& map, int key);

// Catalogues each path as a single file (no file needs to exist).
void ImportPictures(CPictureCatalog& catalog, std::initializer_list<const char16_t*> paths);

// Fails the test with a description of every cache invariant that does not hold.
void ExpectCacheInvariants();
