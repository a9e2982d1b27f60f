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

    void RemovePicture(int pictureId);
    void RemoveFace(int faceId, int pictureId);
    void RemoveFolder(int folderId);
    // The folder and the cached pictures that lie in it.
    void RemoveFolderWithPictures(int folderId);
    void RemoveAlbum(int albumId);
    // The cached record's thumbnail range, size and change time after a new thumbnail; its faces are searched anew.
    void SetPictureThumbnail(int pictureId, int offset, int length, int width, int height, const CString& modifyText);
    void UpdatePicture(const PictureRecord& source, bool copyTag, bool copyDate, bool copyPlace, bool copyDescription);
    void SetFolderPath(int folderId, const CString& newPath);
    void AddIndexLetter(int kind, char16_t letter);
    void SetAlbumPictureCount(int albumId, int count);
    void DecrementAlbumPictureCount(int albumId);
    void DecrementPersonPictureCount(int personId);
    void ForgetEmptyDateNode(int dateId);
    void ForgetEmptyTagNode(int tagId);

    // Additions. A record already cached under its id stays as it is; so does a path or name already mapped.
    void AddFolder(const FolderRecord& record);
    void AddDateNode(int dateId, const CString& text);
    void AddTagWords(int tagId, const std::vector<CString>& words);
    // The record, its path and its folder and date pairs.
    void AddPicture(const PictureRecord& record, const CString& fullPath);
    void AddBrowseEntry(
        PictureRecordList& entries, std::map<CString, PictureRecordList::iterator>& byPath, const PictureRecord& entry);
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

// The value of the first entry with the key, 0 when there is none. The caller holds the cache lock.
int FirstRelationValueOf(const RelationMap& map, int key);
