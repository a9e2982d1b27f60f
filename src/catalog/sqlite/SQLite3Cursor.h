#pragma once
// One compiled statement being stepped. The cursor owns its statement and finalises it when it goes, or, for a
// statement its connection keeps, readies it for its next run.

#include "CString.h"

#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class CSQLite3Cursor {
public:
    CSQLite3Cursor() = default;
    enum class Ownership { Owned, Kept };

    CSQLite3Cursor(sqlite3* connection, sqlite3_stmt* statement, bool atEnd, Ownership ownership = Ownership::Owned);
    CSQLite3Cursor(const CSQLite3Cursor&) = delete;
    CSQLite3Cursor& operator=(const CSQLite3Cursor&) = delete;
    CSQLite3Cursor(CSQLite3Cursor&& other) noexcept;
    // Lets go of this cursor's statement (errors swallowed) and takes the other's.
    CSQLite3Cursor& operator=(CSQLite3Cursor&& other) noexcept;
    virtual ~CSQLite3Cursor();

    bool AtEnd() const;
    // Steps once and returns SQLite's result; throws on anything but a row or the end.
    int Step();
    int FieldCount() const;
    // UTF-8 text of column i; null for NULL.
    const char* FieldText(int i) const;
    // The bytes of column i as stored: a text as UTF-8, a blob as it is; none for NULL. Valid until the next step.
    std::string_view FieldBytes(int i) const;
    // SQLite's type code of column i (5 = NULL).
    int FieldType(int i) const;
    int FieldInt(int i, int nullValue = 0) const;
    long long FieldInt64(int i, long long nullValue = 0) const;
    const char* FieldTextOr(int i, const char* nullValue) const;
    CString FieldString(int i, const char* nullValue = "") const;
    // Index of the first column with exactly this name.
    int FieldIndex(const char* name) const;
    int FieldIntByName(const char* name, int nullValue = 0) const;
    const char* FieldTextByName(const char* name, const char* nullValue) const;
    CString FieldStringByName(const char* name, const char* nullValue = "") const;
    // Lets go of the statement; throws when its last step failed.
    void Finalize();
    // Finalises an owned statement, resets a kept one and clears its bindings, so that no bound text outlives
    // this run; SQLite's result of the statement's last step either way.
    static int Release(sqlite3_stmt* statement, Ownership ownership);

private:
    void EnsureStatement() const;
    void CheckFieldIndex(int i) const;

    sqlite3* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_atEnd = true;
    int m_columnCount = 0;
    Ownership m_ownership = Ownership::Owned;
};
