#pragma once
// The program's one gateway to the catalogue: one object is one connection to "MltTb.db" plus the catalogue's
// queries and updates as methods. Every thread that touches the catalogue builds its own object and destroys
// it on the same thread; the user-interface thread uses g_mainCatalog, which also owns the blob files.
//
// Methods catch the access layer's exception and return -1 (or an empty result); values from outside reach
// SQLite as bound parameters. Methods that change several rows do so in one exclusive transaction
// (CCatalogTransaction) and keep the caches of CatalogCaches.h in step after it has committed; the windows hear
// of a change only then. The methods are split by topic over the PictureCatalog*.cpp files.

#include "BlobFiles.h"
#include "CString.h"
#include "CatalogFaceRecords.h"
#include "CatalogRecords.h"
#include "SQLite3Connection.h"
#include "SearchRequest.h"
#include "Time.h"
#include "WinTypes.h"
#include "WorkQueues.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct CatalogIndex;
struct DownloadImport;
struct DownloadStoreFailure;
struct WebPictureRecord;
class CCatalogTransaction;
class RelationMap;
class CCommitFollowUps;
class CFolderMonitorSuspension;
class CPictureFile;
class CPictureRowWriter;
class ICatalogProgressPopup;

class CPictureCatalog : public CSQLite3Connection {
public:
    // A worker's catalogue object. When the database cannot be opened the object stays closed, and every
    // method gives its failure result ("Database not open" inside).
    CPictureCatalog();
    ~CPictureCatalog() override;

    // Closes the blob files this object opened (the owner only), then the connection.
    void CloseAll();
    bool IsBlobOwner() const { return m_blobOwner; }
    // True while this connection holds an open transaction, or an operation's transaction is open on it (which
    // SQLite may have ended after an error).
    bool InTransaction() const;
    // Called in an exception handler of a read that answers "nothing" on a catalogue error: inside a transaction
    // the error goes on to the operation, which must not decide anything on a read that failed.
    void RethrowInsideTransaction() const;

    // --- Schema and the text routines of every statement.
    // Takes the file for a catalogue: chooses its journal, then adds what is missing of the schema. 0 when the
    // connection is not open; -1 when a table could not be created or a blob file not opened; 1.
    int CreateSchemaAndOpenBlobs();
    // -1 without PICTURE_INFO; else the stored version, 0 when DB_VERSION is missing or empty (or on error).
    int GetSchemaVersion();

    // --- Upgrade of a catalogue of the old layout, at start-up on the user-interface thread (the results are
    // in CatalogUpgrade.h). The conversion runs on a worker under the popup of GetUpgradeProgress.
    int CheckAndUpgrade();
    // The conversion's number of steps: pictures + albums + 9.
    int CountUpgradeWork();
    // Converts the old layout in place in one exclusive transaction and marks the file current, calling step
    // once per unit of CountUpgradeWork. 0; -2 when another program held the file; -1 when a statement failed
    // otherwise (nothing converted either way).
    int MigrateFromVersion1(const std::function<void()>& step);

    // --- Blob files. A read gives empty bytes for a bad range; a write gives the record's offset, or -1.
    std::vector<BYTE> ReadThumbnailBlob(int offset, int length);
    std::vector<BYTE> ReadFaceBlob(int offset, int length);
    std::vector<BYTE> ReadFeatureBlob(int offset, int length);
    int WriteThumbnailBlob(const void* data, int length);
    int WriteFaceBlob(const void* data, int length);
    int WriteFeatureBlob(const void* data, int length);

    // --- Blob file usage and compaction, at shut-down on a worker of its own (BlobCompaction.h).
    // The used share of the blob files' bytes when more than the threshold of them is free; else -1, also for
    // empty files.
    float GetBlobUsageRatio(float threshold);
    // The stored records of all three kinds: the steps of CompactBlobFiles.
    int CountStoredBlobs();
    // 0 once the file is compacted; -1 when it cannot be opened or a step failed (each record then still lies
    // where its row names it). The transactions of other threads wait meanwhile (CBlobWriteGate).
    int CompactBlobFile(const CString& path, const BlobColumns& columns);
    // Stops the thumbnail panel's loader, then compacts thumbnails, face crops and features while the
    // transactions of other threads wait; -1 at the first failure, else 0.
    int CompactBlobFiles();

    // --- Pictures downloaded from the web service, and web ids (DownloadedPictures.h).
    // Writes the picture into the folder (the download folder when none is given) under a free name of its
    // own and catalogues it with its thumbnail and the faces the service knows; pictureId is the new picture's
    // id. 0, or -1 when the picture could not be written whole, is no picture, or the catalogue refused it:
    // then neither file nor row is left, and failure (when given) tells the file and why.
    int ImportDownloadedPicture(const CString& targetFolder, const DownloadImport& picture, int& pictureId,
        DownloadStoreFailure* failure = nullptr);
    // Writes the picture's bytes (decoded and marked anew when the picture asks) into a new file of the folder:
    // whole and on the disk under a temporary name first, then renamed to the first free one of "name.ext",
    // "name(1).ext" … without replacing anything, not even a link. Each name is added to the suspension before it
    // is tried. 0 and the file's path; or the error number (see DownloadStoreFailure) and the path it was to have,
    // and no file.
    static int WriteDownloadedFile(
        const DownloadImport& picture, const CString& folder, CString& fullPath, CFolderMonitorSuspension& suspension);
    // Stores the faces of the picture's entries that lie inside it and whose crop fits a face crop slot. 1, or
    // kDownloadedFileMissing. Catalogue errors reach the caller.
    int StoreDownloadedFaces(const DownloadImport& picture, const CString& fullPath, int pictureId);
    // The picture's web id, given the next free one of the granted range when it has none; -1 when the range is
    // used up or on an error.
    int AssignWebPictureId(int pictureId);
    // What an upload of the picture sends: its path, size, texts, date, tag and web times, and its web id
    // (assigned when it has none). 0, or -1 on a catalogue error; fields without a row stay as they were.
    int GetPictureUploadInfo(int pictureId, WebPictureRecord& record);
    // The local picture linked to the web id; 0 when none; -1 for web id 0 or on a catalogue error.
    int FindPictureByWebId(int webId);

    // --- Picture import.
    void EnableQueuedImport() { m_queuedImport = 1; }
    void EnableQueuedThumbnailUpdate() { m_queuedThumbnailUpdate = 1; }
    // Imports the records of g_scannedPictureQueue in one exclusive transaction; 1, or -1 after a rollback.
    int ImportScannedPictures();
    // Imports at most limit records of the queue in one exclusive transaction, so that a long import can go in
    // pieces, each whole in the catalogue once committed. The number of pictures it catalogued; -1 after a
    // rollback.
    int ImportScannedBatch(size_t limit);
    // The new picture id; 0 when the file is catalogued already; -1 on a catalogue error.
    int ImportPictureFiles(const ScannedPictureRecord& record, BOOL notify, BOOL lookUpInCatalogue);

    // --- Thumbnail refresh.
    // After the file of a catalogued picture changed: stores its new thumbnail, size and change time and drops
    // its faces (but those that came from the web service). 1 updated; 0 not catalogued or no thumbnail could
    // be read; -1 on a catalogue error.
    int UpdatePictureThumbnail(const CString& fullPath, const CString& modifyText);
    // After the program rewrote a catalogued picture's file: the same, with the file's own change time, and every
    // face goes. 1 when the path is catalogued (whether or not a thumbnail could be read); 0 not catalogued; -1.
    int ReplacePictureThumbnail(const CString& fullPath, int applyMinSize);
    // Stores the thumbnail of one record of g_thumbnailUpdateQueue: only when the queue holds exactly one
    // record, or force is set, or the queued update is enabled; never while the thumbnail work is off or a
    // folder is being walked. 1, or -1 on a catalogue error.
    int UpdateThumbnailBlob(int force);

    // --- Picture record loads into the caches. A catalogue error ends a load quietly; what it cached stays.
    // Caches the pictures of the statement whose files exist and removes from the catalogue those whose files
    // are gone for good (see CMountedVolumes::HasVanished). folderId is the disk folder being shown (0
    // otherwise): its list loses the pictures that lie elsewhere now. A stop (stopCheck, below) ends the load
    // before it caches or removes anything.
    void LoadPictureRecords(const CString& statement, const SQLite3Params& params, int folderId, int stopCheck);
    // The listed pictures with all their faces.
    void LoadPicturesWithFaces(const std::vector<int>& pictureIds);
    // The result of a catalogue search: caches what is not cached yet and hands every picture that passes the
    // request's type and name filters, with its folder, to the main window through the pending view lists.
    // wholeFolders: every picture of the listed folders (of all folders when none is listed) rather than of
    // the id list. With stopCheck the load ends when the search is stopped.
    void LoadSearchResults(const std::vector<int>& pictureIds, const SearchRequest& request,
        const std::vector<int>& folderIds, BOOL wholeFolders, BOOL stopCheck);

    // --- Catalogue search, on the search worker's thread. Both empty the pending view lists, announce what they
    // find through them and then post WM_SEARCH_FINISHED; a catalogue error ends them without it. Keywords: a
    // ";" separated list matched literally in descriptions and tag names, and as a whole against person names.
    void SearchByKeywords(const CString& keywords);
    // The criteria that are on must all hold; a request of file criteria only also searches the disk.
    void SearchByCriteria(const SearchRequest& request);

    // --- Drops onto a node, moves between folders (FolderMove.h moves the files too), album additions and face
    // naming.
    // Kinds 0 and 6 (disk folders) move the items into the folder, kind 1 adds them to the album of that name;
    // other kinds do nothing. A catalogue error changes nothing and is not reported.
    void ApplyDropToNode(const std::vector<DropItem>& items, const CString& target, int position, int nodeKind);
    // Records that the pictures and folder trees of folder views now lie in the folder, in one transaction, and
    // places the pictures in its list after the picture position (0 the front, -1 the end). With position -1
    // only the pictures whose old file is gone move (the files were moved before). Stops at a cancel of the
    // progress popup, keeping what it did. 1, or -1 with nothing changed.
    int MovePicturesToFolder(const std::vector<DropItem>& items, const CString& folderPath, int position);
    // The same without looking at the progress popup: the record of files that have been moved already.
    int RecordMovedFiles(const std::vector<DropItem>& items, const CString& folderPath);
    // The record of items this process has just moved itself, every one of them: their old paths are not looked
    // at again, so a file that another program puts there meanwhile does not hold a moved picture back.
    int RecordOwnMove(const std::vector<DropItem>& items, const CString& folderPath);
    // Records that another program moved the picture file at the old path to the new one, maybe under another
    // name: the picture keeps its id, albums, tags and faces. Its id; 0 when the old path is not catalogued; -1
    // on a catalogue error (nothing changed).
    int RecordMovedFile(const CString& oldPath, const CString& newPath);

    // Puts the pictures of folder and person views into the album and moves those of album views out of the
    // first album they are listed in, placing them in its list after the picture position; steps the progress
    // popup per picture added and stops at its cancel, keeping the pictures done. Nothing for an album that is
    // not cached. 1, or -1 with nothing changed.
    int AddPicturesToAlbum(const std::vector<DropItem>& items, const CString& albumName, int position);
    // Gives the face the person of that name (none when no person has it); the picture moves to the person's
    // list, and leaves the old person's when this was its only face there. All or nothing: 1, or -1 when the
    // catalogue refused.
    int AssignFacesToPerson(const PersonRecord& person, const FaceRecord& face);
    // The same for many faces in one transaction: naming a selection, or merging one person's faces into
    // another's. 1; -1 when the catalogue refused, with every face keeping its person.
    int AssignFacesToPerson(const PersonRecord& person, std::span<const FaceRecord> faces);

    // --- View loads: everything a tree node shows, into the caches. They only add.
    void LoadFolderView(const CString& path);
    void LoadAlbumView(int albumId);
    // Every date node whose text begins with the prefix ("2006", "2006-05", "2006-05-17"); their ids go into the
    // caller's set with value 0.
    void LoadDateView(const CString& prefix, std::map<int, int>& dateIds);
    void LoadPersonView(int personId);
    void LoadTagView(int tagId);
    // What a load polls between its rows: nothing, the search's stop, or the view reload's stop (g_viewLoadStop).
    static constexpr int kNoStopCheck = 0;
    static constexpr int kSearchStopCheck = 1;
    static constexpr int kViewLoadStopCheck = 2;
    static bool IsLoadStopped(int stopCheck);
    // Building blocks of the loads, also used by the searches.
    // Folder queries yield F_ID, F_NAME, F_CREATE_TIME, F_DES, F_PLACE; date and tag queries F_ID, F_NAME.
    void LoadFolderRecords(const CString& query, const SQLite3Params& params, int stopCheck);
    void LoadDateNames(const CString& query, const SQLite3Params& params, int stopCheck);
    void LoadTagWords(const CString& query, const SQLite3Params& params, int stopCheck);
    // A pair for every id of a "5|12|" list (text after the last "|" is not an id); count = the ids read.
    static void AddPicListRelations(
        int groupId, const CString& list, RelationMap& groupToPictures, int& count, RelationMap& pictureToGroups);

    // --- Picture lists in display order, into g_currentPictureIds. Sort codes: 1 file name, 2 file size, 3 file
    // type, 4 change time, 5 tag, 6 description, 7 person, 8 place; any other code loads nothing. The loads stop,
    // keeping what they placed, while g_sortDirection is set; a catalogue error reaches the caller likewise.
    // List kinds: 0 disk folder, 1 album, 3 person (others load nothing).
    void LoadNodePictureIds(int nodeId, int sortCode, int listKind);
    // Kind 2: the pictures of the date nodes (the list is emptied first); kind 5: of the tag nodes, appended to
    // what the caller left in the list. Only the keys of the set are read.
    void LoadDateOrTagPictureIds(std::map<int, int> nodeIds, int sortCode, int listKind);
    void LoadListedPictureIds(const std::vector<int>& pictureIds, int sortCode);

    // --- Persons and albums. Names are compared exactly.
    static constexpr int kNodeAdded = 1;
    static constexpr int kNodeNameTaken = 2;
    // 1 created (the record's id filled in), 2 a person of that name exists, -1 on a catalogue error.
    int AddPerson(PersonRecord& person);
    // 2 when the name is cached, else 0.
    static int PersonNameExists(const PersonRecord& person);
    // The person's faces stay, unnamed. 1, or -1.
    int DeletePerson(const PersonRecord& person);
    void LoadPersons();
    int UpdatePersonDescription(const PersonRecord& person);
    // 1 created (the record's id filled in), 2 an album of that name exists, -1 on a catalogue error. The place
    // is not stored here.
    int CreateAlbum(AlbumRecord& album);
    // By the record's name; 1, or -1.
    int DeleteAlbum(const AlbumRecord& album);
    void LoadAlbums();
    // Place, create time and description. 1, or -1.
    int UpdateAlbumProperties(const AlbumRecord& album);
    int RemovePicturesFromAlbum(const std::vector<int>& pictureIds, int albumId);

    // --- Renames.
    // 1 when a person (album) already has the new name and nothing changed; 0 done; -1 on a catalogue error.
    int RenamePerson(CString oldName, CString newName);
    int RenameAlbum(CString oldName, CString newName);
    // The properties dialog's edit as one transaction: the rename when the name differs from the old one, then
    // the album's place, create time and description (the person's description). 0 done; 1 another album
    // (person) has the new name: the rest is stored, the name stays; -1 on a catalogue error, nothing changed.
    int UpdateAlbum(const CString& oldName, const AlbumRecord& album);
    int UpdatePerson(const CString& oldName, const PersonRecord& person);
    // Renames the files on disk, each entry's failure told to the user; stops when the progress popup is
    // cancelled. The ids of the pictures that took their new names go to renamedIds when it is given. 1.
    int RenamePictureFile(const std::vector<BatchRenameEntry>& entries, std::vector<int>* renamedIds = nullptr);
    // After a rename in the same folder: the picture's id (0 when it is not catalogued), -1 on a catalogue error.
    int UpdatePictureFileName(const CString& oldPath, const CString& newPath);
    // The picture's new file name in its row, inside the caller's transaction; its cached path follows the
    // commit. Catalogue errors reach the caller.
    void WritePictureFileName(int pictureId, const CString& oldPath, const CString& newPath);
    // After the picture's file was converted in place into the file at newPath (in its folder, under its own name
    // or another): the picture takes the new name, thumbnail, size and change time, and keeps its id, albums,
    // tags and faces, whose rectangles follow the new size. The picture's id, 0 when the old path is not
    // catalogued, -1 on a catalogue error (nothing changed).
    int RecordConvertedPicture(const CString& oldPath, const CString& newPath);
    // The folder's own row only; 1, or -1.
    int RenameFolderPath(const CString& oldPath, const CString& newPath);
    // False when the name holds one of / \ : * ? " > < |.
    static bool IsValidFileName(const CString& name);

    // --- Picture tags.
    // Adds the text to the tag of every picture. 1; 0 when no tag node could be had (nothing changed); -1.
    int SetPicturesTag(const std::vector<int>& pictureIds, const CString& tagText);
    // The text the information bar shows for the selection: the common tag, or the words every tag shares.
    // sameTag is set to 1 when the cached pictures have one tag. Catalogue errors reach the caller.
    CString BuildTagText(const std::vector<int>& pictureIds, int* sameTag);

    // --- Favourites.
    // The new favourite's id (the folder is catalogued when it is not); 0 when the folder has a favourite; -1.
    int AddScRecord(const CString& folderPath);
    int DeleteScRecord(int favouriteId);
    // Appends every stored favourite to the cache (an id already mapped keeps its first record).
    void LoadScRecords();

    // --- Upload marks and drives.
    // Marks the pictures uploaded (download mark kept); 1, or -1.
    int SetUploadMark(const std::vector<int>& pictureIds);
    // Marks the pictures downloaded (upload mark kept); 1, or -1.
    int SetDownloadMark(const std::vector<int>& pictureIds);
    // Appends the root of every fixed drive and makes each one a scan folder in place of the folders below it.
    static void ListFixedDrives(std::vector<CString>& roots);

    // --- Picture properties, favourites, date and tag nodes.
    // Sets tag, date, place and description of the pictures. 1; 0 when no date or tag node could be had
    // (nothing written); -1 on a catalogue error.
    int UpdatePicturesProperties(const std::vector<int>& pictureIds, const PictureProperties& properties);
    // Title, time and description of a favourite. 1, or -1.
    int UpdateScRecord(const FavouriteRecord& favourite);
    // Drop the date or tag nodes without pictures, then cache the others.
    void LoadDateNodes();
    void LoadTagNodes();
    // The tag node's text: its cached words joined by blanks, else the stored name (whose words are then
    // cached). Catalogue errors reach the caller.
    CString GetTagText(int tagId);
    static CString GetCachedPlace(int pictureId);
    static CString GetCachedDescription(int pictureId);

    // --- Folder, date and tag nodes.
    // The id of the disk folder, created when missing. Catalogue errors reach the caller.
    int RegisterDiskFolder(const CString& folderPath);
    // The id of the date or tag node, created when missing; -1 on a catalogue error, which inside a transaction
    // reaches the caller instead: an operation must not go on without its node.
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
    // pictureFolders: picture id -> its folder id. Once committed, the pictures leave the caches with every pair
    // they had, and the counts of their albums and persons are taken anew. 1, or -1 on a catalogue error.
    int RemovePictures(const std::map<int, int>& pictureFolders);
    // Removes the folders with their pictures and favourites (not their sub-folders); 1, or -1.
    int RemoveFolders(const std::vector<int>& folderIds);
    // The folder of the record's path, from the caches and the catalogue. 1, or -1.
    int RemoveFolderByPath(const FolderRecord& folder);
    // The folder of the path and every folder under it, with their pictures. 1, or -1.
    int RemoveFolderTree(const CString& path);
    // Removes the items whose paths are gone for good. 1, or -1.
    int PurgeMissingItems(const std::vector<MissingItem>& items);

    // --- Node picture lists and lookups.
    CString GetNodePicList(int nodeId);
    // These two throw the access layer's exception and change no list on a catalogue error, so that an operation
    // calling them inside its transaction rolls back with them rather than commit rows its lists do not show.
    void RemovePicturesFromPicLists(const std::vector<int>& nodeIds, const RelationMap& pairs);
    // Inserts a list text at position 0 (front), -1 (end) or after that picture id. With refreshRelations the
    // node's cached pairs of kind 0 (folder), 1 (album) or 3 (person) become those of the new list.
    void InsertIntoNodePicList(int nodeId, const CString& ids, int position, int refreshRelations, int nodeKind);
    // The listed pictures of the folder (0), album (1) or person (3) list placed, in the given order, right after
    // the picture position (0 the front), in one transaction; pictures the list lacks, and the position's own
    // picture, keep their place. The node's cached pairs follow after the commit. 1, or -1 with nothing changed.
    int ReorderNodePictures(int nodeId, int nodeKind, const std::vector<int>& pictureIds, int position);
    void LoadAlbumIdsOfPicture(std::vector<int>& albumIds, RelationMap& pairs, int pictureId);
    void LoadPersonIdsOfPicture(std::vector<int>& personIds, RelationMap& pairs, int pictureId);
    int CountAlbumPictures(int albumId);
    int CountPersonPictures(int personId);
    // From the caches, else the catalogue; empty (or 0) when unknown or on a catalogue error.
    CString GetFolderPathById(int folderId);
    int GetFolderIdByPath(const CString& folderPath);
    int GetPictureIdByPath(const CString& fullPath);
    // Whether the picture's row holds nothing the user gave it: no album, tag, face, place, caption, upload or
    // download mark, nor a web id. False when the row is missing or cannot be read.
    bool IsBarePicture(int pictureId);
    // From the catalogue alone (the free functions of CatalogLookups.h answer from the caches).
    CString GetFolderPath(int folderId);
    CString GetPicturePath(int pictureId);
    // Appends the ids of the disk folder and of every disk folder below it.
    void GetFolderIdsUnderPath(const CString& folderPath, std::vector<int>& ids);
    // The paths of every catalogued disk folder, as stored.
    void GetDiskFolderPaths(std::vector<CString>& paths);
    void GetFolderPictureIds(const CString& folderPath, std::vector<int>& ids);
    // Every cached picture whose path begins with the prefix (every one for an empty prefix) and whose faces
    // have not been searched: (path, id).
    static void CollectPicturesUnderFolder(const CString& prefix, std::map<CString, int>& pictures);
    // Today's date in UTC, "%Y-%m-%d".
    static CString GetTodayText();

    // --- Small utilities on paths and files (the texts of lists and keywords: CatalogText.h).
    static CString FolderOfPath(const CString& path);
    // The file's creation date, local time, "%Y-%m-%d"; empty when its times cannot be read.
    static CString GetFileDate(const CString& path);
    // The file's last-write time, local time, "%d-%d-%d %d:%d:%d" (no leading zeros); empty when unreadable.
    static CString GetFileModifyTimeText(const CString& path);
    static CString FormatModifyTimeText(const CTime& time);
    // The size of a file; 0 when it cannot be read (or is no file).
    static std::int64_t GetFileLength(const CString& path);

    // --- Faces. Every face has a PIC_PER_RELATION row and a TRAIN_INFO row of the same id; its crop and its
    // feature record lie in the face and feature blob files, written in the transaction that adds the rows.
    // Readies this object's picture-file reader for face searches; its result.
    BOOL PrepareFaceDetection(BOOL enable);
    // Searches the faces of one picture file with this object's reader; they wait there for StorePictureFaces.
    // False when the picture could not be searched (memory ran short, no face model): it is then not to be
    // stored or marked.
    bool DetectFaces(int pictureId, const CString& path);
    // Stores what the last successful DetectFaces found and marks the picture searched, in one transaction,
    // once. 1, or -1 (nothing stored, the picture unmarked).
    int StorePictureFaces();
    // The same for the faces of a picture found elsewhere; a face without crop or feature record is left out.
    int StoreFaces(int pictureId, std::span<const FaceToStore> faces);
    // A face the user marked on the picture, unnamed; the new face id, or -1 (nothing stored).
    int AddFace(int pictureId, const FaceToStore& face);
    // The number of faces this object has stored.
    int GetStoredFaceCount() const { return m_storedFaceCount; }
    // Replaces the list's content with x1, y1, x2, y2 of each face of the picture, in row order.
    void GetFaceRects(int pictureId, std::vector<int>& rects);

    // Empties g_faceSearchQueue, then queues the pictures of the selected folders and then the selected pictures
    // whose faces were not searched yet.
    void QueuePicturesForFaceSearch(const std::vector<FaceSearchSelectionItem>& items);
    // Queues the unsearched pictures of one catalogued folder (its path as stored); append 0 empties the queue
    // first.
    void QueueFolderForFaceSearch(const CString& folderPath, int append);

    // The number of catalogued pictures with a face; -1 on a catalogue error.
    int CountPicturesWithFaces();
    // Mode 1: replaces the target's ids with the pictures that have faces and caches them with their folders,
    // dates and tags, then posts WM_FACE_PICTURES_LOADED; g_faceViewLoadStop ends it early. Other modes do
    // nothing.
    void LoadFacePictureIds(CGuardedList<int>& target, int mode);
    // Reads the boxes and blob ranges of the picture's faces into this object; their number, or -1.
    int LoadFacesOfPicture(int pictureId);
    // The faces LoadFacesOfPicture read, with their crops and feature records: count faces, of which those
    // beyond the ones read stay empty. 0.
    int CopyFacesToBuffer(int count, PictureFaces& result);

    // Fills g_faceList by g_faceNamingMode: naming, the unnamed faces (the odd places first, then the even
    // ones) and then the named ones by person, leaving out faces marked deleted; confirming, the faces the web
    // service recognised, by person. lastSearchOnly (naming only): only faces of the last face search's
    // pictures. A catalogue error leaves what was listed.
    void LoadFaceList(int lastSearchOnly);
    static void ClearFaceList();
    // Copies the cached person of that name into the record; nothing when there is none.
    static void GetPersonRecord(const CString& name, PersonRecord& person);
    // Face counts; -1 on a catalogue error.
    int CountFaces();
    // Recognised by the web service and not deleted.
    int CountRecognizedFaces();
    // Trained or marked for training, not deleted.
    int CountFacesToTrain();
    int CountUnnamedFaces();

    // --- Face training state (TRAIN_INFO: V_ID, V_FUP, V_ACT, V_STATUS; values in CatalogFaceRecords.h).
    // Sets each face's action (1 train, 2 reject, 3 confirm, 4 deleted); pairs with another action are passed
    // over; of two actions for one face the larger wins. 0, or -1 (nothing changed).
    int SetFacesAction(const std::vector<std::pair<int, int>>& faceActions);
    // The user confirmed these recognitions: they leave the face list and become confirmed.
    void MarkFacesTrained(const std::vector<int>& faceIds);
    // The face's action; 0 when it has no row.
    int GetFaceAction(int faceId);

    // --- Face sync with the web service: listings (each read as one commit left the catalogue; 0, or -1 with
    // what was listed) and write-backs (each one transaction: 0, or -1 with nothing changed).
    // Faces without vector id, not deleted: those marked for training first.
    int GetFacesToUpload(std::vector<int>& faceIds);
    // Faces without vector id marked for training.
    int GetFacesPendingTraining(std::vector<int>& faceIds);
    // True when no face marked for training lacks its vector id.
    bool CountFacesPendingTraining();
    // Faces with a vector id whose crop was not sent, not deleted.
    int GetFacesWithoutUploadedImage(std::vector<int>& faceIds);
    // The vector ids with an action pending, by action (1 to 4: lists 0 to 3).
    int GetPendingVectorActions(std::array<std::vector<CString>, 4>& vectorIdsByAction);
    // A record for each face that can be sent: its picture cached with a size, a box, and a web id (given to a
    // picture that has none yet, while the range the service granted lasts).
    int GetFaceUploadData(const std::vector<int>& faceIds, std::vector<FaceUploadRecord>& records);
    int GetFaceImageForUpload(const std::vector<int>& faceIds, std::vector<FaceImageRecord>& records);
    // The person name of the face of each vector id (empty when unnamed or not cached).
    int GetPersonIdOfVector(const std::vector<CString>& vectorIds, std::vector<VectorTrainingRecord>& records);
    // Face id -> the vector id the service gave it; a face keeps a vector id it has.
    int SetFaceVectorId(const std::map<int, CString>& vectorIds);
    int MarkFaceImageUploaded(const std::vector<int>& faceIds);
    // The service accepted the actions: each face of a vector whose action is still the one sent takes the
    // status.
    int ClearVectorAction(const std::vector<VectorActionResult>& results);
    int SetPersonWebId(const std::vector<PersonWebIdRecord>& persons);
    // F_GID of the person of that name; 0 when there is none or on a catalogue error.
    int GetPersonWebId(const CString& personName);
    // The service deleted the vectors of faces deleted here: their rows go.
    int DeleteVector(const std::vector<CString>& vectorIds);
    // Names each recognised unnamed face, creating the persons the catalogue lacks; the thumbnail panel hears of
    // new and changed persons after the commit.
    int ApplyRecognitionResult(const std::vector<RecognitionRecord>& recognitions);

protected:
    // A write the disk or the file refuses is told to the user once the database lock is free.
    void OnStatementFailed(int code) override;

private:
    friend void CreateMainCatalog();
    friend class CCatalogTransaction;

    // Tells the user of a write refused inside the transaction that has just ended.
    void TellRefusedWrite();

    struct BlobOwnership {};
    explicit CPictureCatalog(BlobOwnership);

    // Opens "MltTb.db" in the program folder; false, and the object stays closed, when that fails. Reads only:
    // the journal is chosen apart.
    bool OpenCatalogueFile();
    // -1 without PICTURE_INFO, 0 or 1 for the old layout, 2 for the current one; none when it cannot be read
    // or is of no known kind. Throws the access layer's exception when another program keeps it from being read.
    std::optional<int> ReadLayoutVersion();
    // Deletes the tag nodes that no picture has.
    void DeleteUnusedTagNodes();
    // Makes the index anew when the file holds an older definition of it; leaves it as it is when that fails.
    void ReplaceOutdatedIndex(const CatalogIndex& index);
    std::vector<BYTE> ReadBlob(BlobKind kind, int offset, int length);
    int WriteBlob(BlobKind kind, const void* data, int length);
    // Writes the records into the writer's file and returns their offsets; none when one cannot be written. The
    // caller holds a transaction and the writer's lock.
    std::optional<std::vector<int>> PlaceBlobs(
        CFile& writer, BlobKind kind, std::span<const std::span<const BYTE>> blobs);
    // Takes the first free range of the query "<prefix>?" (bound to length) out of CALLBACK_INFO and returns
    // its offset; -1 when there is none. The caller holds a transaction; catalogue errors reach it.
    int TakeFreeRange(const char* queryPrefix, int length);
    int OpenBlobFiles();
    // Forgets the ranges that rows name past the end of their blob file, which no longer holds those records.
    void ForgetRecordsPastBlobFileEnds();
    // Hands what follows a commit on: to the open transaction, or applies it at once when none is open.
    void AddToCaches(const std::function<void(CCommitFollowUps&)>& fill);
    void AfterCommit(std::function<void()> step);
    // A date node that the open transactions have added.
    std::optional<int> PendingDateNode(const CString& text) const;
    // The journal that suits the file's place: WAL where the catalogue lies on a local disk, SQLite's rollback
    // journal on a network file system.
    void ChooseJournal();
    // A folder met by one import, and what the import has met so far (PictureCatalogImport.cpp).
    struct ImportedFolder;
    struct ImportBatch;
    // Whether the record's picture was new to the catalogue.
    bool ImportScannedPicture(ScannedPictureRecord& record, ImportBatch& batch, CCommitFollowUps& followUps);
    // The folder of the full path.
    ImportedFolder& FindOrRegisterFolder(const CString& fullPath, ImportBatch& batch);
    int DateNodeOfBatch(const CString& dateText, ImportBatch& batch);
    // The id of the catalogued picture of a full path, from the catalogue alone; 0 when there is none.
    int FindPictureOfPath(const CString& fullPath);
    // The folder's id from the catalogue alone; 0 when it is not catalogued.
    int FindFolderOfPath(const CString& folderPath);
    // Adds the mark's bit to the pictures' upload marks. 1, or -1.
    int AddMark(const std::vector<int>& pictureIds, int mark);
    // Whether MoveItemsToFolder looks at the items' old paths, as MovePicturesToFolder tells, or takes every item
    // as moved.
    enum class OldPaths { kLookedAt, kAllLeft };
    // MovePicturesToFolder; popup: the progress popup whose cancel ends the loop, or null.
    int MoveItemsToFolder(const std::vector<DropItem>& items, const CString& folderPath, int position,
        ICatalogProgressPopup* popup, OldPaths oldPaths);
    // The node's picture list; throws the access layer's exception when it cannot be read.
    CString ReadNodePicList(int nodeId);
    // Appends list text to the node's list in one statement, a list never written yet counting as empty.
    void AppendToNodePicList(int nodeId, const CString& ids);
    // Adds the picture to the person's list unless it is there; whether it was added.
    bool AddPictureToPersonList(int personId, int pictureId);
    void RemovePictureFromPersonList(int personId, int pictureId);
    void RecountPersonPictures(int personId);
    // Removes the vanished pictures and takes the strays out of the shown folder's list, in one transaction.
    void RemoveMissingAndStrays(const std::map<int, int>& missing, const std::vector<int>& strays, int folderId);
    std::vector<FaceRecord> FacesOfPicture(int pictureId);
    void LoadFacesOfPictures(const std::vector<int>& pictureIds);
    // A thumbnail read by this object's picture-file reader; its bytes live until the next read.
    struct ThumbnailOfFile {
        const BYTE* data = nullptr;
        int length = 0;
        int width = 0;
        int height = 0;
    };
    std::optional<ThumbnailOfFile> ReadThumbnailOfFile(const CString& fullPath, BOOL applyMinSize);
    // The rows, thumbnail, faces and cache entries of a downloaded picture whose file lies at the path; the new
    // picture's id, or -1 when its thumbnail cannot be stored. Catalogue errors reach the caller.
    int CatalogueDownloadedPicture(
        const DownloadImport& picture, const CString& fullPath, const ThumbnailOfFile& thumbnail);
    // Writes the blob, the row and the cached record, drops the picture's faces (but, when asked, those from the
    // web service) and refreshes its cells. 1, or -1 when the blob cannot be written.
    int StoreNewThumbnail(
        int pictureId, const ThumbnailOfFile& thumbnail, const CString& modifyText, bool keepWebFaces);
    static PictureRecord NewPictureRecord(
        int pictureId, CString fileName, int folderId, int dateId, CString modifyText);

    // --- Faces.
    // Writes the faces' crops and feature records and their rows; the new face ids in the faces' order, none
    // when a blob could not be written. The caller holds a transaction and rolls it back on failure; catalogue
    // errors reach it.
    std::optional<std::vector<int>> InsertFaces(int pictureId, std::span<const FaceToStore> faces);
    std::optional<std::vector<int>> PlaceFaceBlobs(BlobKind kind, std::span<const std::span<const BYTE>> blobs);
    // Appends the listed pictures whose faces were not searched to g_faceSearchQueue while the stop flag is 0;
    // throws on a catalogue error.
    void QueueUnsearchedPictures(const std::vector<int>& pictureIds, const std::atomic<int>& stop);
    // The faces of a catalogue statement into g_faceList; interleaved: the odd places first.
    void AppendToFaceList(const CString& statement, const SQLite3Params& params, bool interleaved);
    int m_storedFaceCount = 0;
    // The picture whose faces the reader holds, until they are stored.
    std::optional<int> m_detectedPictureId;
    // Per face read by LoadFacesOfPicture: x1, y1, x2, y2, crop offset, crop length, feature offset, feature
    // length.
    std::vector<int> m_pictureFaceRanges;
    // ---

    // The reader with which this object makes thumbnails of picture files.
    std::unique_ptr<CPictureFile> m_pictureFile;
    int m_queuedImport = 0;
    int m_queuedThumbnailUpdate = 0;
    bool m_blobOwner = false;
    // Per blob file object, in the order of BlobFileObjects(): set when this object opened it.
    std::array<bool, 6> m_blobOpened{};
    // The statements that write a new picture's rows, compiled on first use and kept while the connection is open.
    CPictureRowWriter& RowWriter();
    std::unique_ptr<CPictureRowWriter> m_rowWriter;
    // The innermost transaction open on this connection, null when none is.
    CCatalogTransaction* m_openTransaction = nullptr;
    // Set when a write was refused inside the open transaction.
    bool m_writeRefused = false;
};

// The user-interface thread's catalogue object. Built at start-up once the program folder is known (not at
// static initialisation), and destroyed at exit; it owns the blob files.
extern std::unique_ptr<CPictureCatalog> g_mainCatalog;

// Creates g_mainCatalog; destroying it writes the catalogue's journal back into the file.
void CreateMainCatalog();
void DestroyMainCatalog();

// The picture ids of the shown node in display order, filled by the picture-list loads and read by their caller
// once a load has returned.
extern std::vector<int> g_currentPictureIds;
