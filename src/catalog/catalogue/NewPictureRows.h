#pragma once
// The rows of an import's new pictures as SQLite reads them: the table function new_picture_rows(?), whose
// argument is bound with BindNewPictureRows. One INSERT ... SELECT from it writes all of a batch's rows into a
// table in a single statement run, so that SQLite keeps its cursors open from one row to the next and appends at
// the end of each B-tree instead of walking down from its root once per row.

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One new picture's values, texts in UTF-8 as they are stored.
struct NewPictureRow {
    long long pictureId = 0;
    std::string fileName;
    int folderId = 0;
    int dateId = 0;
    std::string modifyText;
    long long changeTime = 0;
    std::string webTitle;
};

// Makes new_picture_rows known to the connection; SQLite's result code.
int RegisterNewPictureRows(sqlite3* connection);

// Binds the rows as the argument of new_picture_rows; SQLite's result code. The rows must outlive the statement's
// steps: SQLite reads them without a copy of its own.
int BindNewPictureRows(sqlite3_stmt* statement, int index, const std::vector<NewPictureRow>& rows);
