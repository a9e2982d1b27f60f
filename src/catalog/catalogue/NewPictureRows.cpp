#include "NewPictureRows.h"

#include <memory>
#include <new>
#include <sqlite3.h>

namespace {

// Ties the bound pointer to this table: SQLite hands it only to a reader that asks with the same type.
constexpr char kRowsPointerType[] = "mlt-new-picture-rows";

// In the order of the declaration below; the rows themselves are the hidden argument.
enum Column { kPictureId, kFileName, kFolderId, kDateId, kModifyText, kChangeTime, kWebTitle, kRowsArgument };

struct RowsCursor : sqlite3_vtab_cursor {
    const std::vector<NewPictureRow>* rows = nullptr;
    size_t index = 0;
};

// Hands SQLite an object that it gives back to be freed; no exception may pass through SQLite's frames.
template <typename Object>
int Allocate(Object** object)
{
    try {
        *object = std::make_unique<Object>().release();
        return SQLITE_OK;
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
}

int Connect(sqlite3* connection, void*, int, const char* const*, sqlite3_vtab** table, char**)
{
    if (const int rc = sqlite3_declare_vtab(connection,
            "create table x(PIC_ID, PIC_FILENAME, PIC_DIR_ID, PIC_DATE_ID, PIC_MODY_TIME, CHANGE_TIME, WEB_TITLE, "
            "ROWS hidden)");
        rc != SQLITE_OK)
        return rc;
    // Nothing in a trigger or a view of the file may read it: its argument is memory of this process.
    sqlite3_vtab_config(connection, SQLITE_VTAB_DIRECTONLY);
    return Allocate(table);
}

int Disconnect(sqlite3_vtab* table)
{
    std::unique_ptr<sqlite3_vtab> owned(table);
    return SQLITE_OK;
}

// The only plan reads the bound rows; without its argument the table has none.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.iColumn != kRowsArgument || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (!constraint.usable)
            return SQLITE_CONSTRAINT;
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 1;
        info->idxNum = 1;
        break;
    }
    info->estimatedCost = 1;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    RowsCursor* made = nullptr;
    const int rc = Allocate(&made);
    *cursor = made;
    return rc;
}

int Close(sqlite3_vtab_cursor* cursor)
{
    std::unique_ptr<RowsCursor> owned(static_cast<RowsCursor*>(cursor));
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* cursor = static_cast<RowsCursor*>(base);
    cursor->rows = idxNum == 1 && argc == 1
        ? static_cast<const std::vector<NewPictureRow>*>(sqlite3_value_pointer(argv[0], kRowsPointerType))
        : nullptr;
    cursor->index = 0;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base)
{
    ++static_cast<RowsCursor*>(base)->index;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* base)
{
    const auto* cursor = static_cast<RowsCursor*>(base);
    return cursor->rows == nullptr || cursor->index >= cursor->rows->size();
}

void ResultText(sqlite3_context* context, const std::string& text)
{
    // The rows outlive the step that reads them, and SQLite copies the text into the record it writes.
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int ColumnOf(sqlite3_vtab_cursor* base, sqlite3_context* context, int column)
{
    const auto* cursor = static_cast<RowsCursor*>(base);
    const NewPictureRow& row = (*cursor->rows)[cursor->index];
    switch (column) {
    case kPictureId:
        sqlite3_result_int64(context, row.pictureId);
        break;
    case kFileName:
        ResultText(context, row.fileName);
        break;
    case kFolderId:
        sqlite3_result_int(context, row.folderId);
        break;
    case kDateId:
        sqlite3_result_int(context, row.dateId);
        break;
    case kModifyText:
        ResultText(context, row.modifyText);
        break;
    case kChangeTime:
        sqlite3_result_int64(context, row.changeTime);
        break;
    case kWebTitle:
        ResultText(context, row.webTitle);
        break;
    default:
        sqlite3_result_null(context);
        break;
    }
    return SQLITE_OK;
}

int RowIdOf(sqlite3_vtab_cursor* base, sqlite3_int64* rowId)
{
    *rowId = static_cast<sqlite3_int64>(static_cast<RowsCursor*>(base)->index);
    return SQLITE_OK;
}

// Eponymous only (no xCreate): the table exists in every connection that knows the module and in no file.
const sqlite3_module kNewPictureRowsModule = {
    .iVersion = 0,
    .xCreate = nullptr,
    .xConnect = Connect,
    .xBestIndex = BestIndex,
    .xDisconnect = Disconnect,
    .xDestroy = nullptr,
    .xOpen = Open,
    .xClose = Close,
    .xFilter = Filter,
    .xNext = Next,
    .xEof = Eof,
    .xColumn = ColumnOf,
    .xRowid = RowIdOf,
};

} // namespace

int RegisterNewPictureRows(sqlite3* connection)
{
    return sqlite3_create_module(connection, "new_picture_rows", &kNewPictureRowsModule, nullptr);
}

int BindNewPictureRows(sqlite3_stmt* statement, int index, const std::vector<NewPictureRow>& rows)
{
    // SQLite asks for a pointer it may write through; the table only ever reads the rows.
    return sqlite3_bind_pointer(
        statement, index, const_cast<std::vector<NewPictureRow>*>(&rows), kRowsPointerType, nullptr);
}
