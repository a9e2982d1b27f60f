/*
 * Gives the catalogue tests their shared tools: checks on the caches, connections that probe or
 * hold the database's write lock, and helpers for files, mounts and imports. ExpectCacheInvariants
 * takes one read lock and compares the global maps with each other through the small templates and
 * functions at the top. The lock probe and the lock holder open the catalogue file on connections
 * of their own, so they meet the catalogue's locking as an outsider does.
 */
#include "CatalogFixture.h"

#include "CatalogPaths.h"
#include "FileSystem.h"
#include "xImage.h"

#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <sys/mount.h>
#include <utility>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Lists a map's pairs in a form that two opposite maps share: with reversed set, key and value
// change places, so tag 30 to picture 1 and picture 1 to tag 30 both give (30, 1).
Pairs SortedPairs(const RelationMap& map, bool reversed)
{
    Pairs pairs;
    for (const auto& [place, value] : map)
        pairs.emplace_back(reversed ? value : place.key, reversed ? place.key : value);
    // Makes the comparison independent of map order and puts equal pairs side by side, where
    // adjacent_find in ExpectMirrored can see them.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

void ExpectMirrored(const char* kind, const RelationMap& groupToPictures, const RelationMap& pictureToGroups)
{
    const Pairs forward = SortedPairs(groupToPictures, false);
    EXPECT_EQ(forward, SortedPairs(pictureToGroups, true)) << kind << " pairs are not mirrored";
    EXPECT_EQ(forward.end(), std::adjacent_find(forward.begin(), forward.end())) << kind << " pair held twice";
}

template <typename List, typename Cache, typename IdOf>
void ExpectIdCache(const char* kind, const List& records, const Cache& cache, IdOf idOf)
{
    // The loop below cannot see a record that has no cache entry; the sizes show it.
    EXPECT_EQ(records.size(), cache.size()) << kind;
    for (const auto& [id, record] : cache)
        EXPECT_EQ(id, idOf(*record)) << kind;
}

} // namespace

namespace {

sqlite3* OpenCatalogFile()
{
    sqlite3* handle = nullptr;
    if (sqlite3_open(WideToUtf8(ProgramFile(u"MltTb.db")).c_str(), &handle) != SQLITE_OK)
        ADD_FAILURE() << "cannot open the catalogue file";
    // Returned after a failure too, since SQLite usually hands out a handle even then and it has
    // to be closed.
    return handle;
}

} // namespace

CCatalogLockProbe::CCatalogLockProbe() : m_handle(OpenCatalogFile()) {}

CCatalogLockProbe::~CCatalogLockProbe()
{
    sqlite3_close_v2(m_handle);
}

bool CCatalogLockProbe::IsWriteLocked()
{
    // BEGIN IMMEDIATE asks for the write lock at once instead of at the first write. If it
    // succeeds, the lock is given back straight away; errors other than SQLITE_BUSY count as not
    // locked.
    const int rc = sqlite3_exec(m_handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_BUSY;
}

CCatalogLockHolder::CCatalogLockHolder()
{
    m_thread = std::thread([this] {
        sqlite3* handle = OpenCatalogFile();
        sqlite3_busy_timeout(handle, 10000);
        const bool taken = sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::unique_lock lock(m_lock);
        // Set even if the lock was not taken, because the constructor waits for it and would
        // otherwise hang; the failure is reported at the end of the thread.
        m_held = true;
        m_changed.notify_all();
        // Waiting frees m_lock, so the constructor and Release can go on. On a timeout m_timedOut
        // is set before the COMMIT, so whoever gets the write lock next already finds TimedOut
        // true.
        if (!m_changed.wait_for(
                lock, std::chrono::milliseconds(mlt::test::kWaitPatience), [this] { return m_releaseAsked; }))
            m_timedOut = true;
        if (taken)
            sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(handle);
        EXPECT_TRUE(taken) << "the write lock could not be taken";
    });
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_held; });
}

CCatalogLockHolder::~CCatalogLockHolder()
{
    // Without this the join would last until the patience is up.
    Release();
    m_thread.join();
}

void CCatalogLockHolder::Release()
{
    // Asks for the release without waiting for it: the write lock may be held for a moment after
    // the return, until the thread has committed.
    std::lock_guard lock(m_lock);
    m_releaseAsked = true;
    m_changed.notify_all();
}

std::set<std::string> FileNamesIn(const CString& folder)
{
    std::set<std::string> names;
    CFileFind find;
    for (bool more = find.FindFile(folder); more;) {
        // FindNextFile makes the next file current and tells whether another follows, so the name
        // is read after the call even when it returns false.
        more = find.FindNextFile();
        if (!find.IsDots())
            names.insert(WideToUtf8(find.GetFileName()));
    }
    return names;
}

bool MountSmallFileSystem(const CString& folder, size_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount("tmpfs", WideToUtf8(folder).c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool MountReadOnly(const CString& folder)
{
    const std::string path = WideToUtf8(folder);
    if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    // Linux ignores the read-only flag on the first bind mount, so it takes this second call. If
    // that fails, the bind mount is undone, and false means that nothing stays mounted.
    if (::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
        return true;
    ::umount2(path.c_str(), MNT_DETACH);
    return false;
}

void WritePicture(const CString& path, int width, int height)
{
    const CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    CString extension = PathExtension(path);
    extension.MakeLower();
    BYTE* buffer = nullptr;
    long size = 0;
    // A failure here leaves this function but not the calling test. Extensions other than png are
    // written as JPEG.
    ASSERT_TRUE(picture.Encode(buffer, size, extension == u"png" ? kImageTypePng : kImageTypeJpg));
    mlt::test::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size)));
    CxImage::FreeMemory(buffer);
}

std::vector<int> CachedValues(const RelationMap& map, int key)
{
    CCacheReadLock lock;
    std::vector<int> values;
    const auto [first, last] = map.equal_range(key);
    for (auto it = first; it != last; ++it)
        values.push_back(it->second);
    return values;
}

void ImportPictures(CPictureCatalog& catalog, std::initializer_list<const char16_t*> paths)
{
    for (const char16_t* path : paths)
        EXPECT_GT(catalog.ImportPictureFiles(ScannedPicture(path), FALSE, FALSE), 0) << WideToUtf8(path);
}

void ExpectCacheInvariants()
{
    CCacheReadLock lock;
    ExpectMirrored("folder", g_folderIdToPictureIds, g_pictureIdToFolderIds);
    ExpectMirrored("album", g_albumIdToPictureIds, g_pictureIdToAlbumIds);
    ExpectMirrored("date", g_dateIdToPictureIds, g_pictureIdToDateIds);
    ExpectMirrored("person", g_personIdToPictureIds, g_pictureIdToPersonIds);
    ExpectMirrored("tag", g_tagIdToPictureIds, g_pictureIdToTagIds);

    ExpectIdCache("picture", g_pictureRecords, g_pictureInfoCache, [](const auto& r) { return r.pictureId; });
    ExpectIdCache("folder", g_folderRecords, g_folderInfoCache, [](const auto& r) { return r.folderId; });
    ExpectIdCache("album", g_albumRecords, g_albumInfoCache, [](const auto& r) { return r.albumId; });
    ExpectIdCache("person", g_personRecords, g_personInfoCache, [](const auto& r) { return r.personId; });

    EXPECT_EQ(g_pictureRecords.size(), g_pictureIdByPath.size()) << "one path per cached picture";
    for (const auto& [key, pictureId] : g_pictureIdByPath) {
        const auto picture = g_pictureInfoCache.find(pictureId);
        // An ASSERT, because the next lines dereference the iterator.
        ASSERT_NE(g_pictureInfoCache.end(), picture) << "path of an uncached picture " << pictureId;
        const auto folder = g_folderInfoCache.find(picture->second->folderId);
        // Removing a folder keeps its picture records, so a picture may have no cached folder; its
        // path cannot be rebuilt then and is not compared.
        if (folder != g_folderInfoCache.end()) {
            EXPECT_EQ(PicturePathKey(PathWithTrailingSeparator(folder->second->path) + picture->second->fileName), key);
        }
    }
    EXPECT_EQ(g_folderRecords.size(), g_folderIdByPath.size()) << "one path per cached folder";
    for (const FolderRecord& folder : g_folderRecords) {
        const auto byPath = g_folderIdByPath.find(folder.path);
        ASSERT_NE(g_folderIdByPath.end(), byPath) << WideToUtf8(folder.path);
        // Two folder records with the same path fail here, since the path leads to one id.
        EXPECT_EQ(folder.folderId, byPath->second);
    }
    EXPECT_EQ(g_dateNames.size(), g_dateIdByName.size());
    for (const auto& [dateId, text] : g_dateNames)
        EXPECT_EQ(dateId, g_dateIdByName.at(text));
}
