/*
 * Creates, loads, edits and deletes albums, which are the FOLDER_INFO rows with F_KIND = 1, and
 * takes pictures out of them. The database is changed first and the in-memory caches follow:
 * methods with several statements register that step with AfterCommit before they call Commit,
 * while the property update edits the cache right after its one statement. A CSQLite3Exception
 * does not leave these methods; those that return a status turn it into -1.
 */
#include "CacheEditor.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "IdListParam.h"
#include "PictureCatalog.h"

namespace {

// Gives 0 when no cached album has the name. The read lock lasts until the return, and the id is
// copied out under it.
int CachedAlbumId(const CString& name)
{
    CCacheReadLock lock;
    const auto album = g_albumIdByName.find(name);
    return album == g_albumIdByName.end() ? 0 : album->second;
}

} // namespace

// The place is not stored on creation (a later change of the album's properties stores it), and so it is not
// cached either: the cache holds what the row holds.
int CPictureCatalog::CreateAlbum(AlbumRecord& album)
{
    try {
        CCatalogTransaction transaction(*this);
        // Only albums are compared, so another kind of node may have the same name. The check
        // shares the insert's transaction, so that no other writer can add the name in between.
        if (TableRowCount(u"Select F_ID from FOLDER_INFO where F_KIND = 1 and F_NAME = ? ", {album.name}) > 0)
            return kNodeNameTaken;
        Execute(u"insert into FOLDER_INFO (F_KIND,F_NAME,F_PICLIST ,F_CREATE_TIME,F_DES) \t\t\t\tvalues (1,?,'',?,?)",
            {album.name, album.createTime, album.description});
        AlbumRecord added = album;
        // Must be read before anything else inserts a row on this connection.
        added.albumId = static_cast<int>(LastInsertRowId());
        added.place.Empty();
        // The record is captured by value because the follow-up must not depend on the caller's
        // reference.
        AfterCommit([added] {
            CCacheEditor().AddAlbum(added);
            if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
                panel->NotifyAlbumAdded(added);
        });
        transaction.Commit();
        // Set only once the commit has succeeded: after a failure or a taken name the caller's
        // record is unchanged.
        album.albumId = added.albumId;
        return kNodeAdded;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::DeleteAlbum(const AlbumRecord& album)
{
    // The album is found by its cached name; album.albumId is not read here.
    const int albumId = CachedAlbumId(album.name);
    try {
        CCatalogTransaction transaction(*this);
        Execute(u"Delete from FOLDER_INFO where F_ID = ?", {albumId});
        Execute(u"Delete from PIC_ABL_RELATION where ABL_ID  = ?", {albumId});
        AfterCommit([albumId] { RemoveAlbumFromCaches(albumId); });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

void CPictureCatalog::LoadAlbums()
{
    try {
        // Everything is gathered in a local list first, so that an exception in any query leaves
        // the caches untouched.
        std::vector<AlbumRecord> albums;
        for (CSQLite3Cursor rows
             = QueryText(u"Select F_ID,F_NAME,\t\tF_CREATE_TIME,F_PLACE,F_DES from FOLDER_INFO where "
                         u"\t\tF_KIND = 1 ORDER BY F_ID");
             !rows.AtEnd(); rows.Step())
            albums.push_back({rows.FieldInt(0), rows.FieldString(1), rows.FieldString(2), rows.FieldString(3),
                rows.FieldString(4), 0});
        // The counts are asked for after the row cursor is done; until then each record holds 0.
        for (AlbumRecord& album : albums)
            album.pictureCount = CountAlbumPictures(album.albumId);
        CCacheEditor().ReplaceAlbums(albums);
    } catch (const CSQLite3Exception&) {
        // The album caches stay as they were.
    }
}

int CPictureCatalog::UpdateAlbumProperties(const AlbumRecord& album)
{
    try {
        Execute(u"Update FOLDER_INFO set F_PLACE =?,F_CREATE_TIME=?,F_DES=? \t\twhere F_KIND = 1 and F_ID = ?",
            {album.place, album.createTime, album.description, album.albumId});
        // Reached only when the update did not throw, so the cache does not run ahead of the row.
        // The name is not among the values changed.
        CCacheEditor().SetAlbumProperties(album.albumId, album.place, album.createTime, album.description);
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// The album's list is read and written in one transaction; its count is taken anew from the relation rows, so
// that a picture named twice or not in the album does not lower it.
int CPictureCatalog::RemovePicturesFromAlbum(const std::vector<int>& pictureIds, int albumId)
{
    try {
        CCatalogTransaction transaction(*this);
        CString list = ReadNodePicList(albumId);
        for (int pictureId : pictureIds)
            RemoveIdFromList(list, pictureId);
        // The ids travel as one JSON parameter, so the statement's text is the same for one
        // picture or a thousand.
        Execute(u"Delete from pic_abl_relation where abl_id = ? and pic_id in (select value from json_each(?))",
            {albumId, IdListParam(pictureIds)});
        Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_KIND = 1 and F_ID = ? ", {list, albumId});
        AfterCommit([this, pictureIds, albumId] {
            for (int pictureId : pictureIds) {
                RemoveAlbumRelation(albumId, pictureId);
                if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                    mainWindow->RefreshPictureCell(pictureId);
            }
            // Once, after the loop: the count needs a query, and one covers the whole batch.
            RecountAlbumPictures(albumId);
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}
