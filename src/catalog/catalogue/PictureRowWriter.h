#pragma once
// Writes the rows of newly imported pictures (PICTURE_INFO and WEB_PICTURE_INFO), and finds a catalogued file,
// with statements compiled once per connection and run again for each batch or picture, so that a folder of many
// files costs a few statement runs rather than as many compilations. It works inside the import's transaction
// only.

#include "CString.h"
#include "NewPictureRows.h"
#include "WorkQueues.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class CPictureRowWriter {
public:
    // Throws the access layer's exception when a statement cannot be compiled. A statement that fails hands
    // SQLite's result code to failed before its exception is thrown.
    CPictureRowWriter(sqlite3* connection, std::function<void(int code)> failed);
    CPictureRowWriter(const CPictureRowWriter&) = delete;
    CPictureRowWriter& operator=(const CPictureRowWriter&) = delete;
    ~CPictureRowWriter();

    // The row id of the last picture row, 0 when there is none.
    long long LastPictureRowId();
    // The values of a new picture's rows.
    NewPictureRow RowOf(
        long long rowId, const ScannedPictureRecord& record, const CString& fileName, int folderId, int dateId);
    // Writes the rows in their order, one statement run per table; throws the access layer's exception when a
    // row cannot be written.
    void Write(const std::vector<NewPictureRow>& rows);
    // The id of the picture of that name in the folder, 0 when there is none.
    int Find(int folderId, const CString& fileName);
    // Whether the folder has a picture row.
    bool HoldsPictures(int folderId);

private:
    void FinalizeAll();
    void BindInt(sqlite3_stmt* statement, int index, long long value);
    // The text must outlive the statement's next step: SQLite reads it without a copy of its own.
    void BindText(sqlite3_stmt* statement, int index, const std::string& utf8);
    // Steps once after the bindings; true when the step gave a row. A failed step leaves the statement ready.
    // Throws without stepping when no transaction is open.
    bool Step(sqlite3_stmt* statement);
    // Readies the statement for its next run, with no text bound that could outlive its owner.
    static void Finish(sqlite3_stmt* statement);
    // A statement that gives no row: Step, then Finish.
    void Run(sqlite3_stmt* statement);
    // The change time of a picture, from the date in the first ten characters of its change text.
    long long ChangeTimeOf(const CString& modifyText);

    sqlite3* m_connection;
    const std::function<void(int code)> m_failed;
    sqlite3_stmt* m_lastPicture = nullptr;
    sqlite3_stmt* m_pictureInsert = nullptr;
    sqlite3_stmt* m_webInsert = nullptr;
    sqlite3_stmt* m_pictureLookup = nullptr;
    sqlite3_stmt* m_folderProbe = nullptr;
    // The change time of the last picture's date: the files of a folder mostly share their day, and each
    // conversion asks the system for the time zone.
    CString m_lastDate;
    long long m_lastDateTime = 0;
};

// The new pictures of one import, whose rows go in together when it has met them all: each table then takes them
// in one statement run. Their ids are known as each picture is added, the row ids SQLite gives in turn after the
// last picture row, which no one else can write while the import's transaction is open.
class CNewPictures {
public:
    explicit CNewPictures(CPictureRowWriter& writer) : m_writer(writer) {}

    // The new picture's id, the low 32 bits of its row id as every catalogue id. The first asks the catalogue
    // for its last row id: catalogue errors reach the caller.
    int Add(const ScannedPictureRecord& record, const CString& fileName, int folderId, int dateId);
    // Room for that many more pictures, taken at once instead of grown into.
    void Reserve(size_t count) { m_rows.reserve(m_rows.size() + count); }
    // Writes the rows added since the last write; throws the access layer's exception when one cannot be written,
    // and the transaction must then not commit.
    void Write();

private:
    CPictureRowWriter& m_writer;
    std::vector<NewPictureRow> m_rows;
    std::optional<long long> m_lastRowId;
};
