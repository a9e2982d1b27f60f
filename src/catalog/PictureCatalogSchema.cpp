/*
 * Makes an opened catalogue ready for use and reads its stored version. Tables come before the
 * indexes on them, and the blob files are opened before an interrupted move or rename is
 * completed.
 */
#include "BatchRename.h"
#include "CatalogSchema.h"
#include "FolderMove.h"
#include "PictureCatalog.h"
#include "Unicode.h"

int CPictureCatalog::CreateSchemaAndOpenBlobs()
{
    if (!IsOpen())
        return 0;
    ChooseJournal();
    try {
        for (const CatalogTable& table : kCatalogTables)
            CreateTableIfMissing(CreateTableStatement(table), table.name);
        for (const CatalogIndex& index : kCatalogIndexes)
            Execute(Utf8ToCString(CreateIndexStatement(index)));
        // The version row is inserted only into an empty table, so a version already stored is
        // kept.
        if (QueryText(u"select VER from DB_VERSION ").AtEnd())
            Execute(u"insert into DB_VERSION (ver) values (2)");
    } catch (const CSQLite3Exception&) {
        return -1;
    }
    if (OpenBlobFiles() != 1)
        return -1;
    // Before anything else reads the catalogue: what a move or a rename that the process's end cut short left.
    CFolderMove::CompleteInterruptedMove(*this);
    CBatchRename::CompleteInterruptedRename(*this);
    return 1;
}

int CPictureCatalog::GetSchemaVersion()
{
    try {
        // This test separates a database without a catalogue (-1) from one without a version (0).
        if (!TableExists("PICTURE_INFO"))
            return -1;
        return TableInt(u"Select VER from DB_VERSION");
    } catch (const CSQLite3Exception&) {
        return 0;
    }
}
