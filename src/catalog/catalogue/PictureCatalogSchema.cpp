#include "BatchRename.h"
#include "CatalogSchema.h"
#include "CatalogTransaction.h"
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
        for (const CatalogIndex& index : kCatalogIndexes) {
            ReplaceOutdatedIndex(index);
            Execute(Utf8ToCString(CreateIndexStatement(index)));
        }
        if (QueryText(u"select VER from DB_VERSION ").AtEnd())
            Execute(u"insert into DB_VERSION (ver) values (2)");
    } catch (const CSQLite3Exception&) {
        return -1;
    }
    if (OpenBlobFiles() != 1)
        return -1;
    ForgetRecordsPastBlobFileEnds();
    // Before anything else reads the catalogue: what a move or a rename that the process's end cut short left.
    CFolderMove::CompleteInterruptedMove(*this);
    CBatchRename::CompleteInterruptedRename(*this);
    return 1;
}

// An index of an older definition serves every statement the new one serves, only slower: a catalogue that cannot
// be written keeps it, and one whose new index cannot be made keeps the old one.
void CPictureCatalog::ReplaceOutdatedIndex(const CatalogIndex& index)
{
    const CString stored
        = TableText(u"select sql from sqlite_master where type = 'index' and name = ?", {CString(index.name)});
    if (stored.IsEmpty() || stored == Utf8ToCString(StoredIndexStatement(index)))
        return;
    try {
        CCatalogTransaction transaction(*this);
        Execute(u"drop index " + CString(index.name));
        Execute(Utf8ToCString(CreateIndexStatement(index)));
        transaction.Commit();
    } catch (const CSQLite3Exception&) {}
}

int CPictureCatalog::GetSchemaVersion()
{
    try {
        if (!TableExists("PICTURE_INFO"))
            return -1;
        return TableInt(u"Select VER from DB_VERSION");
    } catch (const CSQLite3Exception&) {
        return 0;
    }
}
