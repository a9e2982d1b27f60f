/*
 * Keeps the favourite folders in step between the SC_INFO table and the favourites cache. Adding
 * and deleting change the table first and the cache only once that has succeeded, so a database
 * error leaves the cache as it was. Loading fills the cache from the whole table.
 */
#include "CacheEditor.h"
#include "CatalogPaths.h"
#include "CatalogTransaction.h"
#include "FileSystem.h"
#include "PictureCatalog.h"

namespace {

// Cannot be mistaken for the row id of a new favourite or for -1, the failure result.
constexpr int kHasFavourite = 0;

// The folder's own name; the root folder is called by its path.
CString FavouriteTitle(const CString& folderPath)
{
    const CString name = PathFileName(PathWithoutTrailingSeparator(folderPath));
    return name.IsEmpty() ? CString(kPathSeparator) : name;
}

} // namespace

// A folder that is not catalogued yet is catalogued for its favourite.
int CPictureCatalog::AddScRecord(const CString& folderPath)
{
    try {
        CCatalogTransaction transaction(*this);
        // Looked up inside the transaction, so a folder registered here is kept only if its
        // favourite is stored too.
        int folderId = FindFolderOfPath(folderPath);
        if (folderId < 1)
            folderId = RegisterDiskFolder(folderPath);
        if (TableRowCount(u"Select SC_ID from SC_INFO where DIR_ID = ?", {folderId}) > 0)
            return kHasFavourite;
        const FavouriteRecord added{0, folderId, FavouriteTitle(folderPath), GetTodayText(), {}};
        Execute(u"Insert into SC_INFO(DIR_ID,SC_TITLE,SC_CRATE_TIME) values (?,?,?)",
            {added.folderId, added.title, added.createTime});
        const int favouriteId = static_cast<int>(LastInsertRowId());
        // Must be queued before Commit. The record still has id 0, so the copy takes the row's id
        // before it is cached.
        AfterCommit([added, favouriteId] {
            FavouriteRecord record = added;
            record.favouriteId = favouriteId;
            CCacheEditor().AddFavourite(record);
        });
        transaction.Commit();
        return favouriteId;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// Returns 1 even when no row had this id.
int CPictureCatalog::DeleteScRecord(int favouriteId)
{
    try {
        Execute(u"Delete from SC_INFO where SC_ID = ?", {favouriteId});
        CCacheEditor().RemoveFavourite(favouriteId);
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

void CPictureCatalog::LoadScRecords()
{
    try {
        std::vector<FavouriteRecord> favourites;
        // The selected columns must stay in the order of FavouriteRecord's fields, as they are
        // read by position.
        for (CSQLite3Cursor rows
             = QueryText(u"Select SC_ID,DIR_ID,SC_TITLE,SC_CRATE_TIME,SC_DES \t\t\t\t\tfrom SC_INFO");
             !rows.AtEnd(); rows.Step())
            favourites.push_back(
                {rows.FieldInt(0), rows.FieldInt(1), rows.FieldString(2), rows.FieldString(3), rows.FieldString(4)});
        CCacheEditor editor;
        for (const FavouriteRecord& favourite : favourites)
            editor.AddFavourite(favourite);
    } catch (const CSQLite3Exception&) {
        // Nothing is cached from a load that failed.
    }
}
