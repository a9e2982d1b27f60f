/*
 * Adds a picture's PICTURE_INFO and WEB_PICTURE_INFO rows and looks up a picture's id by folder
 * and name. The three statements are compiled in the constructor, kept for the object's life and
 * finalized in the destructor, so the connection must stay open that long. Insert and Find both go
 * through Run, which resets, binds and steps a statement; an SQLite error leaves it as an
 * exception.
 */
#include "PictureRowWriter.h"

#include "SQLite3Exception.h"
#include "SharedHelpers.h"

#include <sqlite3.h>
#include <variant>

namespace {

sqlite3_stmt* Compile(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (const int rc = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr); rc != SQLITE_OK)
        throw CSQLite3Exception(rc, sqlite3_errmsg(connection));
    return statement;
}

// The file name up to its last "."; empty when it holds none.
CString WebTitleOf(const CString& fileName)
{
    const int dot = fileName.ReverseFind(u'.');
    return dot < 0 ? CString() : fileName.Left(dot);
}

} // namespace

CPictureRowWriter::CPictureRowWriter(sqlite3* connection) : m_connection(connection)
{
    try {
        // The parameters are file name, folder id, date id and change text, in that order; the
        // other columns start at the literal 0.
        m_pictureInsert = Compile(m_connection,
            "Insert into PICTURE_INFO (PIC_FILENAME,PIC_DIR_ID,PIC_DATE_ID,PIC_OFFSET,PIC_LENGTH, \t\t\t\t\t\t"
            "PIC_NWIDTH,PIC_NHIGTH,PIC_MODY_TIME,BAK1)values(?,?,?,0,0,0,0,?,0)");
        m_webInsert = Compile(m_connection,
            "insert into WEB_PICTURE_INFO(PIC_ID,PIC_MODYTIME,PIC_TAG_UPDATETIME,PIC_WEB_TITLE) values(?,?,?,?)");
        m_pictureLookup
            = Compile(m_connection, "Select PIC_ID from PICTURE_INFO where PIC_DIR_ID = ? and PIC_FILENAME = ?");
    } catch (const CSQLite3Exception&) {
        // The destructor does not run for an object whose constructor threw, so the statements are
        // released here. The lookup is compiled last and is still null whenever this is reached;
        // finalizing a null statement does nothing.
        sqlite3_finalize(m_pictureInsert);
        sqlite3_finalize(m_webInsert);
        throw;
    }
}

CPictureRowWriter::~CPictureRowWriter()
{
    sqlite3_finalize(m_pictureInsert);
    sqlite3_finalize(m_webInsert);
    sqlite3_finalize(m_pictureLookup);
}

bool CPictureRowWriter::Run(sqlite3_stmt* statement, const SQLite3Params& params)
{
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    sqlite3_reset(statement);
    int index = 1;
    for (const CSQLite3Param& param : params) {
        const auto& value = param.Get();
        int rc = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value))
            rc = sqlite3_bind_int64(statement, index, *number);
        else if (const auto* text = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            rc = sqlite3_bind_null(statement, index);
        if (rc != SQLITE_OK)
            throw CSQLite3Exception(rc, sqlite3_errmsg(m_connection));
        ++index;
    }
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw CSQLite3Exception(sqlite3_reset(statement), sqlite3_errmsg(m_connection));
    return rc == SQLITE_ROW;
}

int CPictureRowWriter::Insert(const ScannedPictureRecord& record, const CString& fileName, int folderId, int dateId)
{
    // This row goes first because the web row needs its id, which must be read before the second
    // insert can change the connection's last row id.
    Run(m_pictureInsert, {fileName, folderId, dateId, record.modifyText});
    // The id is the low 32 bits of the row id, as every catalogue id.
    const int pictureId = static_cast<int>(sqlite3_last_insert_rowid(m_connection));
    const long long changeTime = DateTextToTime(record.modifyText);
    Run(m_webInsert, {pictureId, changeTime, changeTime, WebTitleOf(fileName)});
    return pictureId;
}

int CPictureRowWriter::Find(int folderId, const CString& fileName)
{
    // The column is read before the reset below, which would discard the row. No row gives 0.
    const int pictureId = Run(m_pictureLookup, {folderId, fileName}) ? sqlite3_column_int(m_pictureLookup, 0) : 0;
    // A lookup left standing would hold the statement open until the next one.
    sqlite3_reset(m_pictureLookup);
    return pictureId;
}
