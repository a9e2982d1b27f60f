#pragma once
// Writes the two rows of a newly imported picture (PICTURE_INFO and WEB_PICTURE_INFO), and finds a catalogued
// file, with statements compiled once per connection and run again for each picture, so that a folder of many
// files costs a few statement runs per picture rather than as many compilations. It works inside the import's
// transaction only.

#include "CString.h"
#include "WorkQueues.h"

#include <functional>
#include <string>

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

    // The new picture's id; throws the access layer's exception when a row cannot be written.
    int Insert(const ScannedPictureRecord& record, const CString& fileName, int folderId, int dateId);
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
    sqlite3_stmt* m_pictureInsert = nullptr;
    sqlite3_stmt* m_webInsert = nullptr;
    sqlite3_stmt* m_pictureLookup = nullptr;
    sqlite3_stmt* m_folderProbe = nullptr;
    // The change time of the last picture's date: the files of a folder mostly share their day, and each
    // conversion asks the system for the time zone.
    CString m_lastDate;
    long long m_lastDateTime = 0;
};
