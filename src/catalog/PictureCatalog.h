#pragma once
// The program's one gateway to the catalogue: one object is one connection to "MltTb.db" plus the catalogue's
// queries and updates as methods. Every thread that touches the catalogue builds its own object and destroys
// it on the same thread; the user-interface thread uses g_mainCatalog, which also owns the blob files.
//
// Methods catch the access layer's exception and return -1 (or an empty result); values from outside reach
// SQLite as bound parameters. Methods that change rows keep the caches of CatalogCaches.h in step.

#include "BlobFiles.h"
#include "CString.h"
#include "CatalogCaches.h"
#include "SQLite3Connection.h"
#include "WinTypes.h"
#include "WorkQueues.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CCacheAdditions;
class CPictureFile;
class CPictureRowWriter;

class CPictureCatalog : public CSQLite3Connection {
public:
    // A worker's catalogue object. When the database cannot be opened the object stays closed, and every
    // method gives its failure result ("Database not open" inside).
    CPictureCatalog();
    ~CPictureCatalog() override;

    // Closes the blob files this object opened (the owner only), then the connection.
    void CloseAll();
    bool IsBlobOwner() const { return m_blobOwner; }
    // True while this connection holds an open transaction.
    bool InTransaction() const;

    // --- Schema and the text routines of every statement.
    // 0 when the connection is not open; -1 when a table could not be created or a blob file not opened; 1.
    int CreateSchemaAndOpenBlobs();
    // -1 without PICTURE_INFO; else the stored version, 0 when DB_VERSION is missing or empty (or on error).
    int GetSchemaVersion();
    // Trims blanks at both ends and doubles every apostrophe.
    static void EscapeSql(CString& text);
    // Appends the ids of a "5|12|" list; a last piece without "|" counts too.
    static void SplitIdList(const CString& list, std::vector<int>& ids);
    static int PicListContains(const CString& list, int pictureId);
    static void RemoveIdFromList(CString& list, int pictureId);
    static CString RemoveIdFromListCopy(CString& list, int pictureId);
    // Position 0 inserts at the front, -1 at the end, any other id right after that id's item (at the front
    // when the list lacks it).
    static void InsertIdsIntoList(CString& list, CString ids, int position);

    // --- Blob files. A read gives empty bytes for a bad range; a write gives the record's offset, or -1.
    std::vector<BYTE> ReadThumbnailBlob(int offset, int length);
    std::vector<BYTE> ReadFaceBlob(int offset, int length);
    std::vector<BYTE> ReadFeatureBlob(int offset, int length);
    int WriteThumbnailBlob(const void* data, int length);
    int WriteFaceBlob(const void* data, int length);
    int WriteFeatureBlob(const void* data, int length);

    // --- Picture import.
    void EnableQueuedImport() { m_queuedImport = 1; }
    void EnableQueuedThumbnailUpdate() { m_queuedThumbnailUpdate = 1; }
    // Imports the records of g_scannedPictureQueue in one exclusive transaction; 1, or -1 after a rollback.
    int ImportScannedPictures();
    // The new picture id; 0 when the file is catalogued already; -1 on a catalogue error.
    int ImportPictureFiles(const ScannedPictureRecord& record, BOOL notify, BOOL lookUpInCatalogue);

    // --- Thumbnail refresh.
    // After the file of a catalogued picture changed: stores its new thumbnail, size and change time and drops
    // its faces (but those that came from the web service). 1 updated; 0 not catalogued or no thumbnail could
    // be read; -1 on a catalogue error.
    int UpdatePictureThumbnail(const CString& fullPath, const CString& modifyText);

    // --- Folder, date and tag nodes.
    // The id of the disk folder, created when missing. Catalogue errors reach the caller.
    int RegisterDiskFolder(const CString& folderPath);
    int GetOrCreateDateNode(const CString& dateText);
    int GetOrCreateTagNode(const CString& tagText);
    // Removes every catalogued disk folder that no longer exists.
    void LoadFolderNodes();
    static int AddBrowseFolderEntry(const PictureRecord& entry);
    static int AddBrowsePictureEntry(const PictureRecord& entry);
    static void RemoveBrowseFolderEntry(const CString& path);

    // --- Relation caches. These touch only the caches and may be called on any object (or none).
    static int AddDateRelation(int dateId, int pictureId);
    static int AddTagRelation(int tagId, int pictureId);
    static int AddFolderRelation(int folderId, int pictureId);
    static int AddPersonRelation(int personId, int pictureId);
    static void AddRelation(int groupId, int pictureId, RelationMap& groupToPictures, RelationMap& pictureToGroups);
    static void RemoveDateRelation(int dateId, int pictureId);
    static void RemoveTagRelation(int tagId, int pictureId);
    static void RemoveAlbumRelation(int albumId, int pictureId);
    static void RemoveFolderRelation(int folderId, int pictureId);
    static void RemoveAlbumRelations(int albumId);
    static void RemovePersonRelations(int personId);
    static void RemoveFolderRelations(int folderId);
    static int FirstRelationValue(const RelationMap& map, int key);
    static void RemovePictureFromCaches(int pictureId);
    static void RemoveFolderFromCaches(int folderId);
    static void RemoveAlbumFromCaches(int albumId);
    static void UpdateCachedPicture(
        const PictureRecord& source, int copyTag, int copyDate, int copyPlace, int copyDescription);
    static void SetCachedFolderPath(int folderId, const CString& newPath);
    static void AddIndexLetter(int kind, char16_t letter);
    void RecountAlbumPictures(int albumId);
    static void DecrementAlbumPictureCount(int albumId);
    static void DecrementPersonPictureCount(int personId);
    static void ForgetEmptyDateNode(int dateId);
    static void ForgetEmptyTagNode(int tagId);

    // --- Removing faces, pictures and folders from the catalogue.
    // Frees the faces' blob ranges and rows, takes their pictures out of their persons' lists and drops them
    // from the caches; a face the web service knows keeps its TRAIN_INFO row marked deleted. 1, or -1.
    int DeleteFaces(const std::vector<FaceRecord>& faces);
    // The callers drop the pictures from the caches.
    // pictureFolders: picture id -> its folder id. 1, or -1 on a catalogue error.
    int RemovePictures(const std::map<int, int>& pictureFolders);
    // Removes the folders with their pictures and favourites; 1, or -1.
    int RemoveFolders(const std::vector<int>& folderIds);

    // --- Node picture lists.
    CString GetNodePicList(int nodeId);
    void RemovePicturesFromPicLists(const std::vector<int>& nodeIds, const RelationMap& pairs);
    void LoadAlbumIdsOfPicture(std::vector<int>& albumIds, RelationMap& pairs, int pictureId);
    void LoadPersonIdsOfPicture(std::vector<int>& personIds, RelationMap& pairs, int pictureId);
    int CountAlbumPictures(int albumId);

    // --- Small utilities on paths, files and keywords.
    static CString FolderOfPath(const CString& path);
    // The file's creation date, local time, "%Y-%m-%d"; empty when its times cannot be read.
    static CString GetFileDate(const CString& path);
    // Words separated by single blanks; a text holding a double quote is one phrase without enclosing quotes.
    static void SplitKeywords(const CString& text, std::vector<CString>& words);

private:
    friend void CreateMainCatalog();

    struct BlobOwnership {};
    explicit CPictureCatalog(BlobOwnership);

    std::vector<BYTE> ReadBlob(BlobKind kind, int offset, int length);
    int WriteBlob(BlobKind kind, const void* data, int length);
    int PlaceBlob(CFile& writer, BlobKind kind, const void* data, int length);
    // Takes the first free range of the query "<prefix>?" (bound to length) out of CALLBACK_INFO and returns
    // its offset; -1 when there is none or on a catalogue error. The caller holds a transaction.
    int TakeFreeRange(const char* queryPrefix, int length);
    int OpenBlobFiles();
    // Hands cache additions on: into the open import's pending additions, or into the caches at once.
    void AddToCaches(const std::function<void(CCacheAdditions&)>& fill);
    // A folder met by one import: its id and the ids of its new pictures as list text. Keyed by the folder
    // path as the records give it.
    struct ImportedFolder {
        int folderId = 0;
        CString newPictureIds;
    };
    using ImportedFolders = std::map<CString, ImportedFolder>;
    void ImportScannedPicture(const ScannedPictureRecord& record, CPictureRowWriter& rows, ImportedFolders& folders);
    ImportedFolder& FindOrRegisterFolder(const CString& folderPath, ImportedFolders& folders);
    // The id of the catalogued picture of a full path, 0 when there is none.
    int FindPictureOfPath(const CString& fullPath);
    std::vector<FaceRecord> FacesOfPicture(int pictureId);
    static PictureRecord NewPictureRecord(
        int pictureId, const CString& fileName, int folderId, int dateId, const CString& modifyText);

    // The reader with which this object makes thumbnails of picture files.
    std::unique_ptr<CPictureFile> m_pictureFile;
    int m_queuedImport = 0;
    int m_queuedThumbnailUpdate = 0;
    bool m_blobOwner = false;
    // Per blob file object, in the order of BlobFileObjects(): set when this object opened it.
    std::array<bool, 6> m_blobOpened{};
    // While an import's transaction is open: the cache additions that wait for its commit.
    CCacheAdditions* m_pendingAdditions = nullptr;
};

// The user-interface thread's catalogue object. Built at start-up once the program folder is known (not at
// static initialisation), and destroyed at exit; it owns the blob files.
extern std::unique_ptr<CPictureCatalog> g_mainCatalog;

void CreateMainCatalog();
void DestroyMainCatalog();
