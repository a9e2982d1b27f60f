#pragma once
// One open SQLite database handle. Every thread that touches the catalogue opens its own; a process-wide
// registry records which thread opened which handle, so that the connections of a worker that had to be
// given up on can be interrupted from another thread (CloseThreadConnections).
//
// Statements are UTF-16 text converted to UTF-8 on their way in (or UTF-8 already, for the 8-bit forms).
// Every operation that takes a statement also takes values for its "?" parameters.

#include "CString.h"
#include "SQLite3Cursor.h"
#include "SQLite3Exception.h"
#include "SQLite3Param.h"
#include "WinTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct SQLite3Registration;

class CSQLite3Connection {
public:
    CSQLite3Connection();
    CSQLite3Connection(const CSQLite3Connection&) = delete;
    CSQLite3Connection& operator=(const CSQLite3Connection&) = delete;
    // Closes the connection when its owner has not.
    virtual ~CSQLite3Connection();

    // Opens the database file and registers the connection under the calling thread; throws on failure.
    void Open(const std::string& utf8Path);
    // Closes and unregisters; nothing when not open. Must run on the thread that opened it.
    void Close();
    bool IsOpen() const;

    // Runs the statement(s); returns the number of rows changed. Parameters need a single statement.
    int Execute(const CString& sql, const SQLite3Params& params = {});
    CSQLite3Cursor Query(const std::string& utf8Sql, const SQLite3Params& params = {});
    CSQLite3Cursor QueryText(const CString& sql, const SQLite3Params& params = {});
    // The first column of the first row as an int; throws "Invalid scalar query" when there is none.
    int QueryInt(const std::string& utf8Sql, const SQLite3Params& params = {});
    bool TableExists(const std::string& tableName);
    // Creates the table unless it exists; true either way.
    bool CreateTableIfMissing(const std::string& utf8CreateSql, const std::string& tableName);
    // Execute and Query for one statement that operations run again and again: it is compiled at its first run
    // and kept until Close, since in a large catalogue its compilation costs more than its run. QueryKept calls
    // onRow with the cursor at each row in turn.
    int ExecuteKept(const char* utf8Sql, const SQLite3Params& params = {});
    void QueryKept(
        const char* utf8Sql, const SQLite3Params& params, const std::function<void(const CSQLite3Cursor& row)>& onRow);
    std::int64_t LastInsertRowId() const;
    int Vacuum();

    // Every statement waits for a busy database a bounded time in all: 2 seconds on the user-interface thread,
    // a minute elsewhere. Begin and Commit throw on any failure ("database is busy" when the time ran out) so
    // that the caller rolls back. Rollback never throws and returns SQLite's result.
    //
    // After a full disk, an I/O error or a lack of memory SQLite may roll the whole transaction back on its own
    // and go back to committing every statement by itself. From then until Rollback every statement and Commit
    // throw, so that no operation goes on half undone.
    void BeginExclusiveTransaction();
    void CommitTransaction();
    // Called from exception handlers, so it does not throw even for a closed connection.
    int RollbackTransaction();

    // Table reads that outside a transaction never throw for SQL errors (only for a closed connection): an error
    // yields no rows. Inside one they throw like every other read, since the transaction's writes would
    // otherwise go on from a read that failed.
    // TableText: the first column of the last row, empty when there is no row (or it is NULL).
    CString TableText(const CString& sql, const SQLite3Params& params = {});
    int TableRowCount(const CString& sql, const SQLite3Params& params = {});
    int TableInt(const CString& sql, const SQLite3Params& params = {});
    std::int64_t TableLong(const CString& sql, const SQLite3Params& params = {});

    struct BusyWait;

protected:
    sqlite3* Handle() const { return m_handle; }
    // Called with SQLite's result code when a statement, a begin or a commit of this connection fails, before
    // the error is thrown.
    virtual void OnStatementFailed(int /*code*/) {}
    // Throws "Database not open" for a closed or revoked connection.
    void EnsureOpen() const;
    // EnsureOpen, and throws when SQLite has ended the transaction that Begin opened.
    void EnsureUsable() const;

private:
    struct TableResult;

    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    // Compiles one statement and binds the parameters; the statement is the caller's to finalise.
    sqlite3_stmt* PrepareBound(std::string_view utf8Sql, const SQLite3Params& params);
    // The kept statement of the text, compiled at its first use; SQLite's result of the compilation.
    int FindKept(std::string_view utf8Sql, sqlite3_stmt*& statement);
    // Binds the parameters to the kept statement and steps it once; throws when it cannot be compiled or run. A run
    // of it that a caller further up is still stepping is left alone: this one then gets a statement of its own.
    CSQLite3Cursor StartKept(std::string_view utf8Sql, const SQLite3Params& params);
    // Steps the statement once; a failure releases it and is thrown.
    CSQLite3Cursor StepFirst(sqlite3_stmt* statement, CSQLite3Cursor::Ownership ownership);
    TableResult RunTable(const std::string& utf8Sql, const SQLite3Params& params);
    int RunTransactionStatement(const char* sql);
    [[noreturn]] void ThrowTransactionError(int rc);
    // Tells OnStatementFailed, then throws the code with the connection's error message (or the one given).
    [[noreturn]] void ThrowStatementError(int rc, const char* message = nullptr);

    // Handed to SQLite's busy handler; its address stays put while the connection is open.
    std::unique_ptr<BusyWait> m_busyWait;
    sqlite3* m_handle = nullptr;
    // Set from a successful Begin until Commit or Rollback.
    bool m_transactionOpen = false;
    std::shared_ptr<SQLite3Registration> m_registration;
    std::map<std::string, StatementPtr, std::less<>> m_keptStatements;
};

// Interrupts every connection that the thread opened and takes them out of the registry; their owner's next
// call fails with "Database not open" and its Close releases them. Returns 1.
int CloseThreadConnections(DWORD threadId);

// How long a statement waits in all for a busy database on the calling thread: 2 seconds on the user-interface
// thread, a minute on a worker.
DWORD BusyWaitMilliseconds();

// The number of registered connections of a thread.
int CountThreadConnections(DWORD threadId);
