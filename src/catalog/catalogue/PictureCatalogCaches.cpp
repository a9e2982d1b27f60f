/*
 * Gives the catalogue's other methods their single-step changes to the in-memory caches. Nearly
 * every method builds a temporary CCacheEditor, makes one call and lets the editor go at the end
 * of that statement, so two calls in a row are two separate edits. A relation is held in two maps,
 * group to pictures and picture to groups, which are handed over together so that they stay in
 * step. Code that also changes rows, such as album deletion, calls these methods after its commit.
 */
#include "CacheEditor.h"
#include "PictureCatalog.h"

// The group's map and id come before the picture's. Both ids are plain ints and both maps are
// passed alike, so the compiler may not notice a swap. The result is 1 whatever the caches held
// before.
int CPictureCatalog::AddDateRelation(int dateId, int pictureId)
{
    CCacheEditor().AddPair(g_dateIdToPictureIds, g_pictureIdToDateIds, dateId, pictureId);
    return 1;
}

int CPictureCatalog::AddTagRelation(int tagId, int pictureId)
{
    CCacheEditor().AddPair(g_tagIdToPictureIds, g_pictureIdToTagIds, tagId, pictureId);
    return 1;
}

int CPictureCatalog::AddFolderRelation(int folderId, int pictureId)
{
    CCacheEditor().AddPair(g_folderIdToPictureIds, g_pictureIdToFolderIds, folderId, pictureId);
    return 1;
}

int CPictureCatalog::AddPersonRelation(int personId, int pictureId)
{
    CCacheEditor().AddPair(g_personIdToPictureIds, g_pictureIdToPersonIds, personId, pictureId);
    return 1;
}

// The general form, for maps the caller chooses. Here the ids come before the maps, the reverse of
// AddPair's order.
void CPictureCatalog::AddRelation(
    int groupId, int pictureId, RelationMap& groupToPictures, RelationMap& pictureToGroups)
{
    CCacheEditor().AddPair(groupToPictures, pictureToGroups, groupId, pictureId);
}

// Dates and tags go through RemoveFirstPair, albums and folders through RemoveEveryPair; the two
// are not interchangeable where a pair could be held twice.
void CPictureCatalog::RemoveDateRelation(int dateId, int pictureId)
{
    CCacheEditor().RemoveFirstPair(g_dateIdToPictureIds, g_pictureIdToDateIds, dateId, pictureId);
}

void CPictureCatalog::RemoveTagRelation(int tagId, int pictureId)
{
    CCacheEditor().RemoveFirstPair(g_tagIdToPictureIds, g_pictureIdToTagIds, tagId, pictureId);
}

// Taking pictures out of an album calls this for each id it was given, so the pair may be absent
// or already removed.
void CPictureCatalog::RemoveAlbumRelation(int albumId, int pictureId)
{
    CCacheEditor().RemoveEveryPair(g_albumIdToPictureIds, g_pictureIdToAlbumIds, albumId, pictureId);
}

void CPictureCatalog::RemoveFolderRelation(int folderId, int pictureId)
{
    CCacheEditor().RemoveEveryPair(g_folderIdToPictureIds, g_pictureIdToFolderIds, folderId, pictureId);
}

void CPictureCatalog::RemoveAlbumRelations(int albumId)
{
    CCacheEditor().RemoveNodePairs(g_albumIdToPictureIds, g_pictureIdToAlbumIds, albumId);
}

void CPictureCatalog::RemovePersonRelations(int personId)
{
    CCacheEditor().RemoveNodePairs(g_personIdToPictureIds, g_pictureIdToPersonIds, personId);
}

void CPictureCatalog::RemoveFolderRelations(int folderId)
{
    CCacheEditor().RemoveFolderPairs(folderId);
}

// Takes the read lock rather than an editor, since nothing changes. The result is a plain int and
// stays usable after the lock is released.
int CPictureCatalog::FirstRelationValue(const RelationMap& map, int key)
{
    CCacheReadLock lock;
    return FirstRelationValueOf(map, key);
}

void CPictureCatalog::RemovePictureFromCaches(int pictureId)
{
    CCacheEditor().RemovePicture(pictureId);
}

void CPictureCatalog::RemoveFolderFromCaches(int folderId)
{
    CCacheEditor().RemoveFolder(folderId);
}

void CPictureCatalog::RemoveAlbumFromCaches(int albumId)
{
    CCacheEditor().RemoveAlbum(albumId);
}

// Each copy flag counts as set for any value but 0.
void CPictureCatalog::UpdateCachedPicture(
    const PictureRecord& source, int copyTag, int copyDate, int copyPlace, int copyDescription)
{
    CCacheEditor().UpdatePicture(source, copyTag != 0, copyDate != 0, copyPlace != 0, copyDescription != 0);
}

void CPictureCatalog::SetCachedFolderPath(int folderId, const CString& newPath)
{
    CCacheEditor().SetFolderPath(folderId, newPath);
}

void CPictureCatalog::AddIndexLetter(int kind, char16_t letter)
{
    CCacheEditor().AddIndexLetter(kind, letter);
}

void CPictureCatalog::RecountAlbumPictures(int albumId)
{
    // The count comes from the catalogue before the caches are locked.
    const int count = CountAlbumPictures(albumId);
    CCacheEditor().SetAlbumPictureCount(albumId, count);
}

void CPictureCatalog::RecountPersonPictures(int personId)
{
    // Kept in a local on purpose: as an argument of the call below, the query would run after the
    // editor had been built.
    const int count = CountPersonPictures(personId);
    CCacheEditor().SetPersonPictureCount(personId, count);
}

// Lowers the cached number without asking the database, unlike RecountAlbumPictures, so it suits a
// caller that knows one picture has left the album.
void CPictureCatalog::DecrementAlbumPictureCount(int albumId)
{
    CCacheEditor().DecrementAlbumPictureCount(albumId);
}

void CPictureCatalog::DecrementPersonPictureCount(int personId)
{
    CCacheEditor().DecrementPersonPictureCount(personId);
}

void CPictureCatalog::ForgetEmptyDateNode(int dateId)
{
    CCacheEditor().ForgetEmptyDateNode(dateId);
}

void CPictureCatalog::ForgetEmptyTagNode(int tagId)
{
    CCacheEditor().ForgetEmptyTagNode(tagId);
}

// The entry list and its index by path are passed together, as removal by path needs both.
int CPictureCatalog::AddBrowseFolderEntry(const PictureRecord& entry)
{
    CCacheEditor().AddBrowseEntry(g_browseFolderEntries, g_browseFolderEntryByPath, entry);
    return 1;
}

int CPictureCatalog::AddBrowsePictureEntry(const PictureRecord& entry)
{
    CCacheEditor().AddBrowseEntry(g_browsePictureEntries, g_browsePictureEntryByPath, entry);
    return 1;
}

void CPictureCatalog::RemoveBrowseFolderEntry(const CString& path)
{
    CCacheEditor().RemoveBrowseEntry(g_browseFolderEntries, g_browseFolderEntryByPath, path);
}
