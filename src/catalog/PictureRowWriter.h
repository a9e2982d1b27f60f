#pragma once
// Writes the two rows of a newly imported picture (PICTURE_INFO and WEB_PICTURE_INFO), and finds a catalogued
// file, with statements compiled once per import and run again for each picture, so that a folder of many files
// costs a few statement runs per picture rather than as many compilations.

#include "CString.h"
#include "SQLite3Param.h"
#include "WorkQueues.h"

struct sqlite3;
struct sqlite3_stmt;

class CPictureRowWriter {
public:
    // Throws the access layer's exception when a statement cannot be compiled.
    explicit CPictureRowWriter(sqlite3* connection);
    CPictureRowWriter(const CPictureRowWriter&) = delete;
    CPictureRowWriter& operator=(const CPictureRowWriter&) = delete;
    ~CPictureRowWriter();

    // The new picture's id; throws the access layer's exception when a row cannot be written.
    int Insert(const ScannedPictureRecord& record, const CString& fileName, int folderId, int dateId);
    // The id of the picture of that name in the folder, 0 when there is none.
    int Find(int folderId, const CString& fileName);

private:
    // Binds and steps once; true when the step gave a row.
    bool Run(sqlite3_stmt* statement, const SQLite3Params& params);

    sqlite3* m_connection;
    sqlite3_stmt* m_pictureInsert = nullptr;
    sqlite3_stmt* m_webInsert = nullptr;
    sqlite3_stmt* m_pictureLookup = nullptr;
};
