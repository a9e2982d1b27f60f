/*
 * Hands out the rows of one SQLite statement and gives the statement up once. Whoever builds a
 * cursor has already stepped the statement and passes in whether that step reached the end, so a
 * reader looks at AtEnd, takes its fields and then calls Step. A null m_statement marks a cursor
 * with nothing left to read, and the accessors throw on it. Finalize, a failing Step, the
 * destructor and move assignment all let go through Release, which finalises or resets by
 * ownership.
 */
#include "SQLite3Cursor.h"

#include "SQLite3Exception.h"
#include "Unicode.h"

#include <cstring>
#include <sqlite3.h>
#include <utility>

CSQLite3Cursor::CSQLite3Cursor(sqlite3* connection, sqlite3_stmt* statement, bool atEnd, Ownership ownership)
    : m_connection(connection),
      m_statement(statement),
      m_atEnd(atEnd),
      m_columnCount(statement ? sqlite3_column_count(statement) : 0),
      m_ownership(ownership)
{}

CSQLite3Cursor::CSQLite3Cursor(CSQLite3Cursor&& other) noexcept
    : m_connection(other.m_connection),
      m_statement(std::exchange(other.m_statement, nullptr)),
      m_atEnd(other.m_atEnd),
      m_columnCount(other.m_columnCount),
      m_ownership(other.m_ownership)
{}

CSQLite3Cursor& CSQLite3Cursor::operator=(CSQLite3Cursor&& other) noexcept
{
    // Without this test a self-assignment would release the statement and then keep using it.
    // Release is called directly, not Finalize, because an exception leaving a noexcept function
    // would end the program.
    if (this != &other) {
        if (m_statement)
            Release(m_statement, m_ownership);
        m_connection = other.m_connection;
        m_statement = std::exchange(other.m_statement, nullptr);
        m_atEnd = other.m_atEnd;
        m_columnCount = other.m_columnCount;
        m_ownership = other.m_ownership;
    }
    return *this;
}

CSQLite3Cursor::~CSQLite3Cursor()
{
    try {
        Finalize();
    } catch (const CSQLite3Exception&) {
        // A failure of the last step was reported when it happened; nothing is left to report.
    }
}

void CSQLite3Cursor::EnsureStatement() const
{
    if (!m_statement)
        throw CSQLite3Exception(CSQLite3Exception::kLayerError, "Null Virtual Machine pointer");
}

// Tests the column only, not whether a row is there, so the caller must have found AtEnd false:
// SQLite leaves a column read without a current row undefined.
void CSQLite3Cursor::CheckFieldIndex(int i) const
{
    if (i < 0 || i >= m_columnCount)
        throw CSQLite3Exception(CSQLite3Exception::kLayerError, "Invalid field index requested");
}

bool CSQLite3Cursor::AtEnd() const
{
    EnsureStatement();
    return m_atEnd;
}

int CSQLite3Cursor::Step()
{
    EnsureStatement();
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        m_atEnd = true;
        return rc;
    }
    if (rc == SQLITE_ROW)
        return rc;
    // The pointer is cleared first, so the destructor does not release the statement again and
    // later calls throw. The release repeats the error of the failed step, and the message is read
    // after it.
    const int released = Release(std::exchange(m_statement, nullptr), m_ownership);
    throw CSQLite3Exception(released, sqlite3_errmsg(m_connection));
}

int CSQLite3Cursor::FieldCount() const
{
    EnsureStatement();
    return m_columnCount;
}

const char* CSQLite3Cursor::FieldText(int i) const
{
    EnsureStatement();
    CheckFieldIndex(i);
    return reinterpret_cast<const char*>(sqlite3_column_text(m_statement, i));
}

std::string_view CSQLite3Cursor::FieldBytes(int i) const
{
    EnsureStatement();
    CheckFieldIndex(i);
    // The pointer first: reading it may convert the value, which changes its length. A blob's bytes come as they
    // are.
    const unsigned char* bytes = sqlite3_column_text(m_statement, i);
    const auto length = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, i));
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes), length) : std::string_view();
}

int CSQLite3Cursor::FieldType(int i) const
{
    EnsureStatement();
    CheckFieldIndex(i);
    return sqlite3_column_type(m_statement, i);
}

// A NULL reads as 0 and as no text: only another stand-in for it needs a look at the type, a call saved on
// every field of a large load.
int CSQLite3Cursor::FieldInt(int i, int nullValue) const
{
    EnsureStatement();
    CheckFieldIndex(i);
    // sqlite3_column_int keeps the lower 32 bits of a larger integer: 4294967297 would read as 1,
    // so such columns need FieldInt64.
    return nullValue != 0 && sqlite3_column_type(m_statement, i) == SQLITE_NULL ? nullValue
                                                                                : sqlite3_column_int(m_statement, i);
}

long long CSQLite3Cursor::FieldInt64(int i, long long nullValue) const
{
    EnsureStatement();
    CheckFieldIndex(i);
    return nullValue != 0 && sqlite3_column_type(m_statement, i) == SQLITE_NULL ? nullValue
                                                                                : sqlite3_column_int64(m_statement, i);
}

const char* CSQLite3Cursor::FieldTextOr(int i, const char* nullValue) const
{
    if (const char* text = FieldText(i))
        return text;
    // Only a NULL takes the stand-in: an empty blob, or a value whose text memory could not hold, has none.
    return FieldType(i) == SQLITE_NULL ? nullValue : nullptr;
}

CString CSQLite3Cursor::FieldString(int i, const char* nullValue) const
{
    return Utf8ToCString(FieldTextOr(i, nullValue));
}

int CSQLite3Cursor::FieldIndex(const char* name) const
{
    EnsureStatement();
    if (name)
        for (int i = 0; i < m_columnCount; ++i)
            if (const char* column = sqlite3_column_name(m_statement, i); column && std::strcmp(column, name) == 0)
                return i;
    // A null name ends here too, as does one that differs from the column's in case only.
    throw CSQLite3Exception(CSQLite3Exception::kLayerError, "Invalid field name requested");
}

int CSQLite3Cursor::FieldIntByName(const char* name, int nullValue) const
{
    return FieldInt(FieldIndex(name), nullValue);
}

const char* CSQLite3Cursor::FieldTextByName(const char* name, const char* nullValue) const
{
    return FieldTextOr(FieldIndex(name), nullValue);
}

CString CSQLite3Cursor::FieldStringByName(const char* name, const char* nullValue) const
{
    return FieldString(FieldIndex(name), nullValue);
}

void CSQLite3Cursor::Finalize()
{
    if (!m_statement)
        return;
    // Cleared before the throw, so that a second Finalize or the destructor finds nothing to do.
    const int rc = Release(std::exchange(m_statement, nullptr), m_ownership);
    if (rc != SQLITE_OK)
        throw CSQLite3Exception(rc, sqlite3_errmsg(m_connection));
}

int CSQLite3Cursor::Release(sqlite3_stmt* statement, Ownership ownership)
{
    if (ownership == Ownership::Owned)
        return sqlite3_finalize(statement);
    // Resetting ends an unfinished read, which would otherwise keep its lock on the database. Its
    // result is saved because it, not that of clearing the bindings, tells how the last step
    // ended.
    const int rc = sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}
