#include "CatalogBackups.h"
#include "CatalogPaths.h"
#include "CatalogSchema.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "CatalogUpgrade.h"
#include "PictureCatalog.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int kOldLayoutNewest = 1;
constexpr int kCurrentVersion = 2;
// What MigrateFromVersion1 answers when another program held the catalogue: nothing was converted.
constexpr int kConversionBusy = -2;
// F_KIND of the node rows the conversion makes.
constexpr int kDiskFolderKind = 0;
constexpr int kAlbumKind = 1;
constexpr int kDateKind = 2;
constexpr int kPersonKind = 3;
constexpr int kTagKind = 4;

const CatalogTable& CatalogTableNamed(const char* name)
{
    return *std::find_if(kCatalogTables.begin(), kCatalogTables.end(),
        [name](const CatalogTable& table) { return std::strcmp(table.name, name) == 0; });
}

// The table of the current layout under the conversion's working name.
std::string CreateWorkingTableStatement(const char* currentName, const char* workingName)
{
    return CreateTableStatement({workingName, CatalogTableNamed(currentName).columns});
}

// Another program holds the file: a file that is neither damaged nor to be converted now.
bool IsBusy(const CSQLite3Exception& error)
{
    return (error.ErrorCode() & 0xFF) == SQLITE_BUSY;
}

} // namespace

std::optional<int> CPictureCatalog::ReadLayoutVersion()
{
    try {
        // The picture table is the first a new catalogue makes: without it, a file with tables of its own is
        // another program's database that happens to bear the catalogue's name, and is left alone.
        if (!TableExists("PICTURE_INFO"))
            return QueryInt("select count(*) from sqlite_master") == 0 ? std::optional(-1) : std::nullopt;
        const auto hasColumn = [this](const char* column) {
            return QueryInt(
                       "select count(*) from pragma_table_info('PICTURE_INFO') where name = ? collate nocase", {column})
                > 0;
        };
        // A file of the current layout is current whatever its version row says: converting it would fail and
        // take the user's catalogue down with it.
        if (hasColumn("PIC_FILENAME"))
            return kCurrentVersion;
        if (!hasColumn("PIC_PATH"))
            return std::nullopt;
        int version = 0;
        if (TableExists("DB_VERSION")) {
            CSQLite3Cursor row = Query("Select VER from DB_VERSION");
            version = row.AtEnd() ? 0 : row.FieldInt(0);
        }
        if (version > kOldLayoutNewest)
            return std::nullopt;
        return version;
    } catch (const CSQLite3Exception& error) {
        if (IsBusy(error))
            throw;
        return std::nullopt;
    }
}

int CPictureCatalog::CountUpgradeWork()
{
    return TableInt(u"Select count(pic_id) from picture_info")
        + TableInt(u"Select count(f_id) from folder_info where f_kind  = 1") + 9;
}

int CPictureCatalog::CheckAndUpgrade()
{
    std::optional<int> version;
    try {
        version = ReadLayoutVersion();
    } catch (const CSQLite3Exception&) {
        return kUpgradeCatalogueBusy;
    }
    if (!version)
        return kUpgradeVersionUnreadable;
    if (*version < 0 || *version > kOldLayoutNewest) {
        CreateSchemaAndOpenBlobs();
        return kUpgradeDone;
    }
    const int steps = CountUpgradeWork();
    // The worker converts through a connection of its own; this one lets the file go meanwhile, so that the
    // backups are copies of a file nobody holds open, and the failure path may delete and reopen it.
    CloseAll();
    CCatalogBackups backups(GetUpgradeFileOperations());
    const IUpgradeProgress::Job job = [&backups](const IUpgradeProgress::Step& step) {
        if (!backups.MakeAll())
            return kUpgradeBackupFailed;
        int converted;
        {
            CPictureCatalog converter;
            converted = converter.MigrateFromVersion1(step);
        }
        if (converted == 0 || converted == kConversionBusy) {
            backups.DeleteBackups();
            return converted == 0 ? kUpgradeDone : kUpgradeCatalogueBusy;
        }
        if (backups.DeleteCatalogueFiles())
            return kUpgradeConversionFailed;
        backups.RestoreAll();
        return kUpgradeRestored;
    };
    IUpgradeProgress* progress = GetUpgradeProgress();
    const int result = progress ? progress->RunJob(steps, job) : job([] {});
    if (result != kUpgradeDone && result != kUpgradeConversionFailed)
        return result;
    // After a failed conversion SQLite makes an empty file in place of the deleted one.
    OpenCatalogueFile();
    CreateSchemaAndOpenBlobs();
    return result;
}

int CPictureCatalog::MigrateFromVersion1(const std::function<void()>& step)
{
    try {
        CCatalogTransaction transaction(*this);
        CreateTableIfMissing(CreateWorkingTableStatement("PICTURE_INFO", "PICTURE_INFO2"), "PICTURE_INFO2");
        CreateTableIfMissing(CreateWorkingTableStatement("FOLDER_INFO", "FOLDER_INFO2"), "FOLDER_INFO2");
        CreateTableIfMissing(CreateTableStatement(CatalogTableNamed("PIC_ABL_RELATION")), "PIC_ABL_RELATION");
        step();

        // Persons keep their ids: the face rows name them.
        Execute(u"insert into FOLDER_INFO2 (F_ID, F_KIND, F_NAME, F_PICLIST, F_DES, F_GID) "
                u"select PER_ID, ?, PER_NAME, PER_PICLIST, PER_NOTE, PER_GID from PERSON_INFO order by PER_ID",
            {kPersonKind});
        step();
        Execute(u"insert into FOLDER_INFO2 (F_KIND, F_NAME, F_PICLIST, F_CREATE_TIME, F_PLACE, F_DES) "
                u"select ?, F_NAME || ?, F_PICLIST, F_CREATE_TIME, F_PLACE, F_DES from FOLDER_INFO "
                u"where F_KIND = ? order by F_ID",
            {kDiskFolderKind, CString(kPathSeparator), kDiskFolderKind});
        step();

        const auto findNode = [this](int kind, const CString& name) {
            CSQLite3Cursor row
                = QueryText(u"select F_ID from FOLDER_INFO2 where F_KIND = ? and F_NAME = ?", {kind, name});
            return row.AtEnd() ? 0 : row.FieldInt(0);
        };
        const auto findOrAddNode = [this, &findNode](int kind, const CString& name) {
            if (const int id = findNode(kind, name))
                return id;
            Execute(u"insert into FOLDER_INFO2 (F_KIND,F_NAME) values (?,?)", {kind, name});
            return static_cast<int>(LastInsertRowId());
        };
        std::vector<int> pictureIds;
        for (CSQLite3Cursor row = Query("select PIC_ID from  PICTURE_INFO"); !row.AtEnd(); row.Step())
            pictureIds.push_back(row.FieldInt(0));
        for (const int pictureId : pictureIds) {
            CSQLite3Cursor row
                = Query("select PIC_PATH, PIC_TITLE,PIC_CREATE_TIME from  PICTURE_INFO where PIC_ID  = ?", {pictureId});
            const CString path = row.FieldString(0);
            CString title = row.FieldString(1);
            const CString createTime = row.FieldString(2);
            row.Finalize();
            title.Trim(u' ');
            const int separator = path.ReverseFind(kPathSeparator);
            // A path without a file name, or in a folder that has no row, names no picture to carry over.
            const int folderId = separator >= 0 && separator + 1 < path.GetLength()
                ? findNode(kDiskFolderKind, path.Left(separator + 1))
                : 0;
            if (folderId != 0) {
                const int dateId = createTime.IsEmpty() ? 0 : findOrAddNode(kDateKind, createTime);
                const int tagId = title.IsEmpty() ? 0 : findOrAddNode(kTagKind, title);
                Execute(u"insert into PICTURE_INFO2 (PIC_ID, PIC_FILENAME, PIC_DIR_ID, PIC_DATE_ID, PIC_TAG_ID, "
                        u"PIC_PLACE, PIC_OFFSET, PIC_LENGTH, PIC_DES, PIC_NWIDTH, PIC_NHIGTH, PIC_SEAR_FAC, "
                        u"PIC_MODY_TIME) select PIC_ID, ?, ?, ?, ?, PIC_PLACE, PIC_OFFSET, PIC_LENGTH, PIC_DES, "
                        u"PIC_NWIDTH, PIC_NHIGTH, PIC_SEAR_FAC, PIC_MODY_TIME from PICTURE_INFO where PIC_ID = ?",
                    {path.Mid(separator + 1), folderId, dateId, tagId, pictureId});
            }
            step();
        }
        step();

        Execute(u"insert into FOLDER_INFO2 (F_KIND, F_NAME, F_PICLIST, F_CREATE_TIME, F_PLACE, F_DES) "
                u"select ?, F_TITLE, F_PICLIST, F_CREATE_TIME, F_PLACE, F_DES from FOLDER_INFO "
                u"where F_KIND = ? order by F_ID",
            {kAlbumKind, kAlbumKind});
        step();
        std::map<int, CString> albumLists;
        for (CSQLite3Cursor row = Query("Select F_ID,F_PICLIST  from FOLDER_INFO2 where F_KIND = ?", {kAlbumKind});
             !row.AtEnd(); row.Step())
            albumLists[row.FieldInt(0)] = row.FieldString(1);
        step();
        for (const auto& [albumId, list] : albumLists) {
            std::vector<int> ids;
            SplitIdList(list, ids);
            for (const int pictureId : ids)
                Execute(u"Insert into PIC_ABL_RELATION (ABL_ID,PIC_ID) values (?,?)", {albumId, pictureId});
            step();
        }
        step();

        for (const char16_t* table : {u"FOLDER_INFO", u"PICTURE_INFO", u"KEYWORD_INFO", u"PERSON_INFO"})
            Execute(CString(u"drop table if exists ") + table);
        step();
        Execute(u"alter table FOLDER_INFO2 rename to FOLDER_INFO");
        Execute(u"alter table PICTURE_INFO2 rename to PICTURE_INFO");
        // Marked current within the conversion, so that the next start does not convert again.
        CreateTableIfMissing(CreateTableStatement(CatalogTableNamed("DB_VERSION")), "DB_VERSION");
        Execute(u"delete from DB_VERSION");
        Execute(u"insert into DB_VERSION (VER) values (?)", {kCurrentVersion});
        transaction.Commit();
    } catch (const CSQLite3Exception& error) {
        // On Linux a file another program holds can still be deleted: the failure path must not take it away
        // from under that program, whose writes would go with it.
        return IsBusy(error) ? kConversionBusy : -1;
    }
    try {
        Vacuum();
    } catch (const CSQLite3Exception&) {
        // The converted catalogue is whole; it only keeps the space of the old tables.
    }
    // The renames, the commit and the vacuum make the last step, so that the steps come to CountUpgradeWork.
    step();
    return 0;
}
