#pragma once
// One step of change to the catalogue caches. The editor holds g_catalogCacheLock exclusively for its life;
// what the windows must hear about is gathered on the way and told after the lock is released, so no window
// code ever runs under the lock.

#include "CatalogCaches.h"

#include <vector>

class CCacheEditor {
public:
    CCacheEditor();
    CCacheEditor(const CCacheEditor&) = delete;
    CCacheEditor& operator=(const CCacheEditor&) = delete;
    ~CCacheEditor();

    // Relation pairs. A pair is held once in each direction.
    void AddPair(RelationMap& groupToPictures, RelationMap& pictureToGroups, int group, int picture);
    void RemoveFirstPair(RelationMap& groupToPictures, RelationMap& pictureToGroups, int group, int picture);
    void RemoveEveryPair(RelationMap& groupToPictures, RelationMap& pictureToGroups, int group, int picture);
    void RemoveNodePairs(RelationMap& groupToPictures, RelationMap& pictureToGroups, int group);
    void RemoveFolderPairs(int folderId);
    // A pair for every id of a "5|12|" list (text after the last "|" is not an id); the number of ids read.
    int AddPicListPairs(RelationMap& groupToPictures, RelationMap& pictureToGroups, int group, const CString& list);

    // A cached picture with its record, path, faces and pairs; nothing for a picture that is not cached.
    void RemovePicture(int pictureId);
    // Every pair of the picture, cached or not, with the counts and empty nodes that follow.
    void RemovePicturePairs(int pictureId);
    void RemoveFace(int faceId, int pictureId);
    void RemoveFolder(int folderId);
    // The folder and the cached pictures that lie in it.
    void RemoveFolderWithPictures(int folderId);
    void RemoveAlbum(int albumId);
    // A person's record, name entries and pairs; the cached faces that showed the person become unnamed.
    void RemovePerson(int personId);
    // The cached records of the kind give way to the given ones.
    void ReplacePersons(const std::vector<PersonRecord>& persons);
    void ReplaceAlbums(const std::vector<AlbumRecord>& albums);
    void SetPersonDescription(int personId, const CString& description);
    void SetAlbumProperties(int albumId, const CString& place, const CString& createTime, const CString& description);
    void RenamePerson(int personId, const CString& newName);
    void RenameAlbum(const CString& oldName, const CString& newName);
    // The picture's file name, and its path entry when the old path is mapped.
    void RenamePicture(int pictureId, const CString& oldPath, const CString& newPath);
    // The folder's path, and the path entries of its cached pictures.
    void MoveFolderPictures(int folderId, const CString& oldPath, const CString& newPath);
    void SetPictureTag(int pictureId, int tagId);
    void SetUploadMark(int pictureId, int mark);
    // An id already mapped keeps its record; the list still gains the record.
    void AddFavourite(const FavouriteRecord& favourite);
    void RemoveFavourite(int favouriteId);
    // The cached record's thumbnail range, size and change time after a new thumbnail; its faces are searched anew.
    void SetPictureThumbnail(int pictureId, int offset, int length, int width, int height, const CString& modifyText);
    // Only the thumbnail range and the size.
    void SetPictureThumbnailRange(int pictureId, int offset, int length, int width, int height);
    // After the picture's file was converted into another size or type: the thumbnail range, size and change
    // time; its faces keep their search state, their rectangles scaled from the old size to the new one.
    void SetConvertedPictureThumbnail(
        int pictureId, int offset, int length, int width, int height, const CString& modifyText);
    void SetFavouriteTexts(const FavouriteRecord& source);
    // Empties both date caches.
    void RemoveDateNodes();
    // Empties the four tag-word caches, so that the next tag node load reads every tag afresh.
    void RemoveTagNodes();
    void UpdatePicture(const PictureRecord& source, bool copyTag, bool copyDate, bool copyPlace, bool copyDescription);
    void SetFolderPath(int folderId, const CString& newPath);
    void AddIndexLetter(int kind, char16_t letter);
    void SetAlbumPictureCount(int albumId, int count);
    void SetPersonPictureCount(int personId, int count);
    void DecrementAlbumPictureCount(int albumId);
    void DecrementPersonPictureCount(int personId);
    void ForgetEmptyDateNode(int dateId);
    void ForgetEmptyTagNode(int tagId);

    // Additions. A record already cached under its id stays as it is; so does a path or name already mapped.
    void AddFolder(const FolderRecord& record);
    void AddDateNode(int dateId, const CString& text);
    // Every word under the tag id, and the index letters of those that have one; the tag tree hears of new
    // lettered words when asked. Nothing when the id has words cached already.
    void AddTagWords(int tagId, const std::vector<CString>& words, bool tellTree = true);
    // The words both ways only, without index letters.
    void AddTagWordsWithoutLetters(int tagId, const std::vector<CString>& words);
    void AddFace(const FaceRecord& face);
    // --- Faces.
    // The cached picture's faces have been searched.
    void MarkFacesSearched(int pictureId);
    void SetFacePerson(int faceId, int pictureId, int personId);
    // ---
    // A record already cached under its id or name stays as it is.
    void AddPerson(const PersonRecord& person);
    void AddAlbum(const AlbumRecord& album);
    // The record, its path and its folder, date and tag pairs (no tag pair for tag 0).
    void AddPicture(PictureRecord record, const CString& fullPath);
    void AddBrowseEntry(
        PictureRecordList& entries, std::map<CString, PictureRecordList::iterator>& byPath, const PictureRecord& entry);
    void RemoveBrowseEntries();
    void RemoveBrowseEntry(
        PictureRecordList& entries, std::map<CString, PictureRecordList::iterator>& byPath, const CString& path);

    // The folder path without trailing separators, one separator, then the file name; empty unless both the
    // picture and its folder are cached.
    CString PicturePath(int pictureId) const;

    void TellDateTreeAdded(const CString& date);

private:
    struct Notice {
        enum class Kind { DateAdded, DateRemoved, TagAdded, TagRemoved, AlbumChanged, PersonChanged };
        Kind kind;
        int id = 0;
        CString text;
    };

    void Deliver() const;

    std::unique_lock<std::shared_mutex> m_lock;
    std::vector<Notice> m_notices;
};

// Readers for callers that hold the cache lock, shared or exclusive.
// The value of the first entry with the key, 0 when there is none.
int FirstRelationValueOf(const RelationMap& map, int key);
// See GetPicturePath and GetPictureTagsText.
CString CachedPicturePathOf(int pictureId);
CString TagWordsTextOf(int tagId);
