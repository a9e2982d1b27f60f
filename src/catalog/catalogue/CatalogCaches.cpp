#include "CatalogCaches.h"

std::shared_mutex g_catalogCacheLock;

PictureRecordList g_pictureRecords;
PictureRecordIndex g_pictureInfoCache;
CPicturePathIndex g_pictureIdByPath;

FolderRecordList g_folderRecords;
std::map<int, FolderRecordList::iterator> g_folderInfoCache;
std::map<CString, int> g_folderIdByPath;

AlbumRecordList g_albumRecords;
std::map<int, AlbumRecordList::iterator> g_albumInfoCache;
std::map<CString, int> g_albumIdByName;

PersonRecordList g_personRecords;
std::map<int, PersonRecordList::iterator> g_personInfoCache;
std::map<CString, int> g_personIdByName;
std::map<int, CString> g_personNameById;

FaceRecordList g_faceRecords;
std::multimap<int, FaceRecordList::iterator> g_facesByPicture;

FavouriteRecordList g_favouriteRecords;
std::map<int, FavouriteRecordList::iterator> g_favouriteById;

std::map<int, CString> g_dateNames;
absl::flat_hash_map<CString, int> g_dateIdByName;

std::multimap<int, CString> g_tagWordsById;
std::multimap<CString, int> g_tagIdByWord;
std::multimap<CString, CString> g_tagWordsByLetter;
std::multimap<int, char16_t> g_tagIndexLetters;

RelationMap g_folderIdToPictureIds{RelationMap::Lookup::kByIndex};
RelationMap g_pictureIdToFolderIds;
RelationMap g_albumIdToPictureIds{RelationMap::Lookup::kByIndex};
RelationMap g_pictureIdToAlbumIds;
RelationMap g_dateIdToPictureIds{RelationMap::Lookup::kByIndex};
RelationMap g_pictureIdToDateIds;
RelationMap g_personIdToPictureIds{RelationMap::Lookup::kByIndex};
RelationMap g_pictureIdToPersonIds;
RelationMap g_tagIdToPictureIds{RelationMap::Lookup::kByIndex};
RelationMap g_pictureIdToTagIds;

PictureRecordList g_browseFolderEntries;
std::map<CString, PictureRecordList::iterator> g_browseFolderEntryByPath;
PictureRecordList g_browsePictureEntries;
std::map<CString, PictureRecordList::iterator> g_browsePictureEntryByPath;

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
