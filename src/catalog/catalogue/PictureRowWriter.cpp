#include "PictureRowWriter.h"

#include "DateText.h"
#include "SQLite3Exception.h"
#include "Unicode.h"

#include <limits>
#include <sqlite3.h>
#include <utility>

namespace {

sqlite3_stmt* Compile(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (const int rc = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr); rc != SQLITE_OK)
        throw CSQLite3Exception(rc, sqlite3_errmsg(connection));
    return statement;
}

// The file name up to its last "."; empty when it holds none.
std::u16string_view WebTitleOf(const CString& fileName)
{
    const int dot = fileName.ReverseFind(u'.');
    return dot < 0 ? std::u16string_view() : fileName.View().substr(0, static_cast<size_t>(dot));
}

// The date conversion reads the year, month and day from this many characters of a change text.
constexpr size_t kDateCharacters = 10;

} // namespace

CPictureRowWriter::CPictureRowWriter(sqlite3* connection, std::function<void(int code)> failed)
    : m_connection(connection),
      m_failed(std::move(failed))
{
    try {
        m_lastPicture = Compile(m_connection, "Select max(PIC_ID) from PICTURE_INFO");
        // A failed write ends the whole import: OR FAIL spares SQLite the statement journal with which it would
        // undo this statement alone should an id be taken.
        m_pictureInsert = Compile(m_connection,
            "Insert or fail into PICTURE_INFO "
            "(PIC_ID,PIC_FILENAME,PIC_DIR_ID,PIC_DATE_ID,PIC_OFFSET,PIC_LENGTH,PIC_NWIDTH,"
            "PIC_NHIGTH,PIC_MODY_TIME,BAK1) select PIC_ID,PIC_FILENAME,PIC_DIR_ID,PIC_DATE_ID,0,0,0,0,PIC_MODY_TIME,0 "
            "from new_picture_rows(?)");
        m_webInsert = Compile(m_connection,
            "insert into WEB_PICTURE_INFO(PIC_ID,PIC_MODYTIME,PIC_TAG_UPDATETIME,PIC_WEB_TITLE) "
            "select PIC_ID,CHANGE_TIME,CHANGE_TIME,WEB_TITLE from new_picture_rows(?)");
        m_pictureLookup
            = Compile(m_connection, "Select PIC_ID from PICTURE_INFO where PIC_DIR_ID = ? and PIC_FILENAME = ?");
        m_folderProbe = Compile(m_connection, "Select 1 from PICTURE_INFO where PIC_DIR_ID = ? limit 1");
    } catch (const CSQLite3Exception&) {
        FinalizeAll();
        throw;
    }
}

CPictureRowWriter::~CPictureRowWriter()
{
    FinalizeAll();
}

void CPictureRowWriter::FinalizeAll()
{
    for (sqlite3_stmt* statement : {m_lastPicture, m_pictureInsert, m_webInsert, m_pictureLookup, m_folderProbe})
        sqlite3_finalize(statement);
}

void CPictureRowWriter::BindInt(sqlite3_stmt* statement, int index, long long value)
{
    if (const int rc = sqlite3_bind_int64(statement, index, value); rc != SQLITE_OK)
        throw CSQLite3Exception(rc, sqlite3_errmsg(m_connection));
}

void CPictureRowWriter::BindText(sqlite3_stmt* statement, int index, const std::string& utf8)
{
    if (const int rc = sqlite3_bind_text64(statement, index, utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8);
        rc != SQLITE_OK)
        throw CSQLite3Exception(rc, sqlite3_errmsg(m_connection));
}

bool CPictureRowWriter::Step(sqlite3_stmt* statement)
{
    // Rows are written and looked up inside an import's transaction only: with none open, SQLite has ended it
    // after an error, and a row written now would be committed on its own.
    if (sqlite3_get_autocommit(m_connection) != 0)
        throw CSQLite3Exception(SQLITE_ABORT, "the transaction was rolled back after an earlier error");
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const int code = sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        const CSQLite3Exception error(code, sqlite3_errmsg(m_connection));
        m_failed(code);
        throw error;
    }
    return rc == SQLITE_ROW;
}

void CPictureRowWriter::Finish(sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void CPictureRowWriter::Run(sqlite3_stmt* statement)
{
    Step(statement);
    Finish(statement);
}

long long CPictureRowWriter::ChangeTimeOf(const CString& modifyText)
{
    const std::u16string_view date = modifyText.View().substr(0, kDateCharacters);
    if (m_lastDate.IsEmpty() || date != m_lastDate.View()) {
        m_lastDate = CString(date);
        m_lastDateTime = DateTextToTime(modifyText);
    }
    return m_lastDateTime;
}

long long CPictureRowWriter::LastPictureRowId()
{
    const long long rowId = Step(m_lastPicture) ? sqlite3_column_int64(m_lastPicture, 0) : 0;
    Finish(m_lastPicture);
    return rowId;
}

NewPictureRow CPictureRowWriter::RowOf(
    long long rowId, const ScannedPictureRecord& record, const CString& fileName, int folderId, int dateId)
{
    return NewPictureRow{rowId, WideToUtf8(fileName), folderId, dateId, WideToUtf8(record.modifyText),
        ChangeTimeOf(record.modifyText), WideToUtf8(WebTitleOf(fileName))};
}

void CPictureRowWriter::Write(const std::vector<NewPictureRow>& rows)
{
    if (rows.empty())
        return;
    for (sqlite3_stmt* statement : {m_pictureInsert, m_webInsert}) {
        if (const int rc = BindNewPictureRows(statement, 1, rows); rc != SQLITE_OK)
            throw CSQLite3Exception(rc, sqlite3_errmsg(m_connection));
        Run(statement);
    }
}

int CPictureRowWriter::Find(int folderId, const CString& fileName)
{
    const std::string name = WideToUtf8(fileName);
    BindInt(m_pictureLookup, 1, folderId);
    BindText(m_pictureLookup, 2, name);
    const int pictureId = Step(m_pictureLookup) ? sqlite3_column_int(m_pictureLookup, 0) : 0;
    // A lookup left standing would hold its read open until the next one.
    Finish(m_pictureLookup);
    return pictureId;
}

bool CPictureRowWriter::HoldsPictures(int folderId)
{
    BindInt(m_folderProbe, 1, folderId);
    const bool holds = Step(m_folderProbe);
    Finish(m_folderProbe);
    return holds;
}

int CNewPictures::Add(const ScannedPictureRecord& record, const CString& fileName, int folderId, int dateId)
{
    if (!m_lastRowId)
        m_lastRowId = m_writer.LastPictureRowId();
    // Past the largest row id SQLite picks free ones at random, which a catalogue of 32-bit ids never reaches.
    if (*m_lastRowId == std::numeric_limits<long long>::max())
        throw CSQLite3Exception(SQLITE_FULL, "no picture row id is left");
    const long long rowId = ++*m_lastRowId;
    m_rows.push_back(m_writer.RowOf(rowId, record, fileName, folderId, dateId));
    return static_cast<int>(rowId);
}

void CNewPictures::Write()
{
    m_writer.Write(m_rows);
    m_rows.clear();
}
