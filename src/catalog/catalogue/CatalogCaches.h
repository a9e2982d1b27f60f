#pragma once
// The in-memory mirror of the catalogue that the browsing panes show: records of the rows already read, the
// maps that find them by id, name or path, and the pairs that tie pictures to their nodes. Shared by every
// thread; g_catalogCacheLock guards all of it. Readers hold a CCacheReadLock while they look; the catalogue's
// own edits take the lock exclusively, for one short step at a time, and never while they call out of the
// catalogue (into the windows or another lock). Never destroyed: a thread given up on at exit may still use them.

#include "CString.h"
#include "CatalogRecords.h"
#include "PicturePathIndex.h"
#include "RelationMap.h"

#include "absl/container/btree_map.h"
#include "absl/container/flat_hash_map.h"

#include <list>
#include <map>
#include <mutex>
#include <shared_mutex>

extern std::shared_mutex& g_catalogCacheLock;

// Shared hold of the caches for reading.
class CCacheReadLock {
public:
    CCacheReadLock() : m_lock(g_catalogCacheLock) {}

private:
    std::shared_lock<std::shared_mutex> m_lock;
};

// The records live in lists that own them; the id maps point at the list elements, so a record keeps its place
// while others come and go.
using PictureRecordList = std::list<PictureRecord>;
using FolderRecordList = std::list<FolderRecord>;
using AlbumRecordList = std::list<AlbumRecord>;
using PersonRecordList = std::list<PersonRecord>;
using FaceRecordList = std::list<FaceRecord>;
using FavouriteRecordList = std::list<FavouriteRecord>;

// The maps that hold an entry or more per picture are B-trees: an entry costs a few bytes rather than a node of
// its own, which counts at half a million pictures. Unlike the standard maps, an insert or an erase invalidates
// every iterator into the map.
using PictureRecordIndex = absl::btree_map<int, PictureRecordList::iterator>;

// Texts looked up by hash, in maps without order.
template <typename H>
H AbslHashValue(H state, const CString& text)
{
    const std::u16string_view view = text.View();
    return H::combine(H::combine_contiguous(std::move(state), view.data(), view.size()), view.size());
}

extern PictureRecordList& g_pictureRecords;
extern PictureRecordIndex& g_pictureInfoCache;
// Key: PicturePathKey of the full path.
extern CPicturePathIndex& g_pictureIdByPath;

extern FolderRecordList& g_folderRecords;
extern std::map<int, FolderRecordList::iterator>& g_folderInfoCache;
// Key: the folder path as stored.
extern std::map<CString, int>& g_folderIdByPath;

extern AlbumRecordList& g_albumRecords;
extern std::map<int, AlbumRecordList::iterator>& g_albumInfoCache;
extern std::map<CString, int>& g_albumIdByName;

extern PersonRecordList& g_personRecords;
extern std::map<int, PersonRecordList::iterator>& g_personInfoCache;
extern std::map<CString, int>& g_personIdByName;
extern std::map<int, CString>& g_personNameById;

extern FaceRecordList& g_faceRecords;
extern std::multimap<int, FaceRecordList::iterator>& g_facesByPicture;

extern FavouriteRecordList& g_favouriteRecords;
extern std::map<int, FavouriteRecordList::iterator>& g_favouriteById;

extern std::map<int, CString>& g_dateNames;
// Asked once an import for its date; a tree of a date a day over many years costs a walk of cold nodes.
extern absl::flat_hash_map<CString, int>& g_dateIdByName;

extern std::multimap<int, CString>& g_tagWordsById;
extern std::multimap<CString, int>& g_tagIdByWord;
extern std::multimap<CString, CString>& g_tagWordsByLetter;
// Letter kind (0 letter, 1 digit, 2 other) -> index letter; each pair at most once.
extern std::multimap<int, char16_t>& g_tagIndexLetters;

extern RelationMap& g_folderIdToPictureIds;
extern RelationMap& g_pictureIdToFolderIds;
extern RelationMap& g_albumIdToPictureIds;
extern RelationMap& g_pictureIdToAlbumIds;
extern RelationMap& g_dateIdToPictureIds;
extern RelationMap& g_pictureIdToDateIds;
extern RelationMap& g_personIdToPictureIds;
extern RelationMap& g_pictureIdToPersonIds;
extern RelationMap& g_tagIdToPictureIds;
extern RelationMap& g_pictureIdToTagIds;

// The sub-folders, drives and picture files the folder walk met, for the thumbnail panel's cells. Each entry is
// a picture record whose file name holds the entry's full path; the path maps (exact text) find the entries.
extern PictureRecordList& g_browseFolderEntries;
extern std::map<CString, PictureRecordList::iterator>& g_browseFolderEntryByPath;
extern PictureRecordList& g_browsePictureEntries;
extern std::map<CString, PictureRecordList::iterator>& g_browsePictureEntryByPath;

// The key of a picture's full path in g_pictureIdByPath. Paths are compared as the file system compares them,
// so on this system the key is the path itself: two files whose names differ only in case are two pictures.
const CString& PicturePathKey(const CString& fullPath);
// The key to store, holding no more memory than its text needs.
CString PicturePathKey(CString&& fullPath);

// Empties the caches in the order the application's exit uses.
void EmptyCatalogCaches();
