#pragma once
// The catalogue's in-memory copies of its rows. They live only in memory, so their texts are strings of any
// length rather than the fixed-width arrays of a stored layout.

#include "CString.h"

struct PictureRecord {
    int pictureId = 0;
    // The bare file name; a browse entry holds the entry's full path here instead.
    CString fileName;
    int folderId = 0;
    int dateId = 0;
    CString modifyText;
    int tagId = 0;
    CString place;
    CString description;
    int thumbOffset = 0;
    int thumbLength = 0;
    int width = 0;
    // A browse entry of a drive carries 1 here.
    int height = 0;
    int faceSearchFlag = 0;
    // 0 in every record the catalogue makes; the thumbnail panel copies it into the folder cells it makes.
    int entryWord = 0;
    // 1 uploaded, 2 downloaded, 3 both.
    int uploadMark = 0;
};

struct FolderRecord {
    int folderId = 0;
    // As stored: the full folder path ending with one separator.
    CString path;
    CString createTime;
    CString place;
    CString description;
};

struct AlbumRecord {
    int albumId = 0;
    CString name;
    CString createTime;
    CString place;
    CString description;
    int pictureCount = 0;
};

struct PersonRecord {
    int personId = 0;
    CString name;
    CString description;
    int pictureCount = 0;
};

struct FaceRecord {
    int faceId = 0;
    int pictureId = 0;
    // 0 for a face not named yet.
    int personId = 0;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

struct FavouriteRecord {
    int favouriteId = 0;
    int folderId = 0;
    CString title;
    CString createTime;
    CString description;
};

// One picture of the batch rename: the picture and the new full path of its file.
// One dropped or pasted cell of the thumbnail panel, in display order.
struct DropItem {
    static constexpr int kPicture = 1;
    // A file the catalogue has no row for (shown by the folder monitor before it was catalogued): it moves by its
    // path, and the catalogue has nothing to record.
    static constexpr int kFile = -1;
    // A picture's id, or a folder cell's id.
    int id = 0;
    // The node kind of the view the item comes from: 0 folder, 1 album, 3 person.
    int sourceKind = 0;
    // kPicture, kFile, or any other value for a folder.
    int itemKind = kPicture;
    // A folder's or an uncatalogued file's path, without trailing separator.
    CString path;

    bool IsFolder() const { return itemKind != kPicture && itemKind != kFile; }
};

struct BatchRenameEntry {
    int pictureId = 0;
    CString newPath;
};

// A picture or folder that the folder monitor found missing.
struct MissingItem {
    int id = 0;
    bool isPicture = false;
    CString path;
};

// What the properties commands set on several pictures at once.
struct PictureProperties {
    CString tagText;
    // "%Y-%m-%d".
    CString dateText;
    CString place;
    CString description;
};
