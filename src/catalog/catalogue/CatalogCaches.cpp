/*
 * Creates the shared caches and their lock as heap objects bound to global references, and offers
 * one call that empties them all. Records sit in lists; maps hold iterators or ids that lead to
 * them, and relation maps tie pictures to folders, albums, dates, persons and tags. Finding a
 * picture, folder, album or person by path or name takes two steps: text to id, then id to list
 * element. An edit therefore has to keep the list, its maps and both relation directions in step
 * under g_catalogCacheLock.
 */
#include "CatalogCaches.h"

// Never destroyed, none of them: a thread given up on at exit (the folder monitor's, held by a drive or a mount
// that stopped answering) may still go through them after the program has left main.

std::shared_mutex& g_catalogCacheLock = *new std::shared_mutex;

PictureRecordList& g_pictureRecords = *new PictureRecordList;
PictureRecordIndex& g_pictureInfoCache = *new PictureRecordIndex;
CPicturePathIndex& g_pictureIdByPath = *new CPicturePathIndex;

FolderRecordList& g_folderRecords = *new FolderRecordList;
std::map<int, FolderRecordList::iterator>& g_folderInfoCache = *new std::map<int, FolderRecordList::iterator>;
std::map<CString, int>& g_folderIdByPath = *new std::map<CString, int>;

AlbumRecordList& g_albumRecords = *new AlbumRecordList;
std::map<int, AlbumRecordList::iterator>& g_albumInfoCache = *new std::map<int, AlbumRecordList::iterator>;
std::map<CString, int>& g_albumIdByName = *new std::map<CString, int>;

PersonRecordList& g_personRecords = *new PersonRecordList;
std::map<int, PersonRecordList::iterator>& g_personInfoCache = *new std::map<int, PersonRecordList::iterator>;
std::map<CString, int>& g_personIdByName = *new std::map<CString, int>;
// The reverse of g_personIdByName: a rename has to change both, or the old name would still lead
// to the person.
std::map<int, CString>& g_personNameById = *new std::map<int, CString>;

FaceRecordList& g_faceRecords = *new FaceRecordList;
// Keyed by picture id, not face id; a multimap because one picture can show several faces.
std::multimap<int, FaceRecordList::iterator>& g_facesByPicture = *new std::multimap<int, FaceRecordList::iterator>;

FavouriteRecordList& g_favouriteRecords = *new FavouriteRecordList;
std::map<int, FavouriteRecordList::iterator>& g_favouriteById = *new std::map<int, FavouriteRecordList::iterator>;

std::map<int, CString>& g_dateNames = *new std::map<int, CString>;
// An insert may rehash and move the entries, so no pointer or iterator into this map may be kept
// across one.
absl::flat_hash_map<CString, int>& g_dateIdByName = *new absl::flat_hash_map<CString, int>;

std::multimap<int, CString>& g_tagWordsById = *new std::multimap<int, CString>;
// One word can belong to several tags, so a hit here is only a candidate until the tag's whole
// text is compared.
std::multimap<CString, int>& g_tagIdByWord = *new std::multimap<CString, int>;
std::multimap<CString, CString>& g_tagWordsByLetter = *new std::multimap<CString, CString>;
std::multimap<int, char16_t>& g_tagIndexLetters = *new std::multimap<int, char16_t>;

// Each relation is a couple of maps: picture 7 in folder 3 is 3 -> 7 here and 7 -> 3 in the next
// map. The node-to-pictures maps are the ones built with kByIndex.
RelationMap& g_folderIdToPictureIds = *new RelationMap{RelationMap::Lookup::kByIndex};
RelationMap& g_pictureIdToFolderIds = *new RelationMap;
RelationMap& g_albumIdToPictureIds = *new RelationMap{RelationMap::Lookup::kByIndex};
RelationMap& g_pictureIdToAlbumIds = *new RelationMap;
RelationMap& g_dateIdToPictureIds = *new RelationMap{RelationMap::Lookup::kByIndex};
RelationMap& g_pictureIdToDateIds = *new RelationMap;
RelationMap& g_personIdToPictureIds = *new RelationMap{RelationMap::Lookup::kByIndex};
RelationMap& g_pictureIdToPersonIds = *new RelationMap;
RelationMap& g_tagIdToPictureIds = *new RelationMap{RelationMap::Lookup::kByIndex};
RelationMap& g_pictureIdToTagIds = *new RelationMap;

PictureRecordList& g_browseFolderEntries = *new PictureRecordList;
std::map<CString, PictureRecordList::iterator>& g_browseFolderEntryByPath
    = *new std::map<CString, PictureRecordList::iterator>;
PictureRecordList& g_browsePictureEntries = *new PictureRecordList;
std::map<CString, PictureRecordList::iterator>& g_browsePictureEntryByPath
    = *new std::map<CString, PictureRecordList::iterator>;

// Returns the caller's own string without a copy, so the key lives only as long as the argument; a
// temporary takes the overload below, which returns by value.
const CString& PicturePathKey(const CString& fullPath)
{
    return fullPath;
}

CString PicturePathKey(CString&& fullPath)
{
    // A path joined from its folder and name keeps the room of the join, up to twice the folder's length; the
    // cache keeps one key a picture, for as long as the program runs.
    fullPath.FreeExtra();
    return std::move(fullPath);
}

// Takes the lock exclusively itself, so the calling thread must not already hold it, shared or
// through a CCacheEditor. The containers stay usable for a refill, but iterators kept from before
// are dead.
void EmptyCatalogCaches()
{
    std::unique_lock lock(g_catalogCacheLock);
    // The maps that point into a list go before the list they point into.
    g_pictureInfoCache.clear();
    g_facesByPicture.clear();
    g_folderIdByPath.clear();
    g_folderInfoCache.clear();
    g_folderIdToPictureIds.clear();
    g_dateIdToPictureIds.clear();
    g_albumIdByName.clear();
    g_albumIdToPictureIds.clear();
    g_personIdByName.clear();
    g_personIdToPictureIds.clear();
    g_albumInfoCache.clear();
    g_albumRecords.clear();
    g_personInfoCache.clear();
    g_personRecords.clear();
    g_pictureRecords.clear();
    g_faceRecords.clear();
    g_pictureIdByPath.clear();
    g_folderRecords.clear();
    g_personNameById.clear();
    g_favouriteById.clear();
    g_favouriteRecords.clear();
    g_dateNames.clear();
    g_dateIdByName.clear();
    g_tagWordsById.clear();
    g_tagIdByWord.clear();
    g_tagWordsByLetter.clear();
    g_tagIndexLetters.clear();
    g_pictureIdToFolderIds.clear();
    g_pictureIdToAlbumIds.clear();
    g_pictureIdToDateIds.clear();
    g_pictureIdToPersonIds.clear();
    g_tagIdToPictureIds.clear();
    g_pictureIdToTagIds.clear();
    g_browseFolderEntryByPath.clear();
    g_browseFolderEntries.clear();
    g_browsePictureEntryByPath.clear();
    g_browsePictureEntries.clear();
}
