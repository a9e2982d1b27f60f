#pragma once
// Writes the two rows of a newly imported picture (PICTURE_INFO and WEB_PICTURE_INFO) with statements compiled
// once per import and run again for each picture, so that a folder of many files costs two statement runs per
// picture rather than two compilations.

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

private:
    void Run(sqlite3_stmt* statement, const SQLite3Params& params);

    sqlite3* m_connection;
    sqlite3_stmt* m_pictureInsert = nullptr;
    sqlite3_stmt* m_webInsert = nullptr;
};
