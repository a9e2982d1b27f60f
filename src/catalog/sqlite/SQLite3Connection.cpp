/*
 * Runs SQL on a SQLite database through a connection that another thread can cut off. Open enters
 * a shared registration in a process-wide registry under the opening thread's id;
 * CloseThreadConnections marks it revoked and interrupts it, after which new statements fail the
 * open check. Statements are compiled per call or kept by their SQL text for reuse. Waits for a
 * locked database go through one busy handler, whose deadline lives in BusyWait. Failures throw
 * CSQLite3Exception, except that RunTable gives an empty result outside a transaction and
 * RollbackTransaction returns a code.
 */
#include "SQLite3Connection.h"

#include "Sync.h"
#include "Unicode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <sqlite3.h>

// A registered connection. The registry and the owner share it: the registry may revoke it (from another
// thread), and only the owner ever closes the handle, so no handle is closed under a thread that uses it.
struct SQLite3Registration {
    sqlite3* handle = nullptr;
    std::atomic<bool> revoked{false};
};

// What RunTable keeps: the row count and the first column of the last row, each row overwriting
// the one before. The flag tells SQL NULL from an empty text.
struct CSQLite3Connection::TableResult {
    int rows = 0;
    bool lastFirstCellIsNull = true;
    std::string lastFirstCell;
};

namespace {

// The registry lives until the process ends, never destroyed: a connection that a static object owns (the main
// catalogue, say) may be closed during the program's exit, after function-local statics are gone.
std::mutex& RegistryLock()
{
    static auto* const lock = new std::mutex;
    return *lock;
}

// Keyed by the id of the thread that called Open; to be used only while RegistryLock is held.
std::multimap<DWORD, std::shared_ptr<SQLite3Registration>>& Registry()
{
    static auto* const registry = new std::multimap<DWORD, std::shared_ptr<SQLite3Registration>>;
    return *registry;
}

using Clock = std::chrono::steady_clock;

// How long a statement may wait, busy handler included, while another connection holds the database: on the
// user-interface thread a short time, so that the window never freezes behind another thread's work; on a
// worker long enough for any other thread's commit.
constexpr auto kUiBusyLimit = std::chrono::seconds(2);
constexpr auto kWorkerBusyLimit = std::chrono::seconds(60);
// The longest single sleep of the busy handler in its fixed-delay mode.
constexpr auto kFixedBusyDelay = std::chrono::milliseconds(1000);

// Judged on the calling thread at each call, whichever thread opened the connection: 2 seconds on
// the user-interface thread, 60 on another.
Clock::duration BusyLimit()
{
    return IsUiThread() ? Clock::duration(kUiBusyLimit) : Clock::duration(kWorkerBusyLimit);
}

int NextBusyRandom()
{
    // Each thread draws from its own generator, seeded from the time and the thread, so that competing threads
    // do not retry in step.
    thread_local std::minstd_rand generator(static_cast<unsigned>(std::time(nullptr)) ^ GetCurrentThreadId());
    return std::uniform_int_distribution<int>(0, 32767)(generator);
}

} // namespace

// The state of one wait for a busy database: the deadline of the wait (set by the first call of the handler
// for a statement, or fixed beforehand for the retries of a transaction statement) and the delay mode.
struct CSQLite3Connection::BusyWait {
    int mode = -1;
    Clock::time_point deadline{};
    bool fixedDeadline = false;
};

namespace {

// Returning 0 gives up, and the statement fails with SQLITE_BUSY; another value makes SQLite try
// again. The count is 0 at the first call of a wait.
int SQLiteBusyHandler(void* waitState, int count)
{
    auto& wait = *static_cast<CSQLite3Connection::BusyWait*>(waitState);
    const auto now = Clock::now();
    if (count == 0 && !wait.fixedDeadline)
        wait.deadline = now + BusyLimit();
    if (now >= wait.deadline)
        return 0;
    // The random delay runs from 0 / 100 + 2 = 2 to 32767 / 100 + 2 = 329 milliseconds.
    const auto delay = wait.mode < 0 ? std::chrono::milliseconds(NextBusyRandom() / 100 + 2) : kFixedBusyDelay;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait.deadline - now);
    // Cut to the time left, so a long delay does not overshoot the deadline. The added millisecond
    // makes up for truncation: with 0.4 ms left the cast gives 0, and the sleep is still 1.
    Sleep(static_cast<DWORD>(std::min(delay, left).count()) + 1);
    return 1;
}

// SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy texts and blobs, so the
// caller's values need not outlive this call while a cursor goes on stepping.
void BindParams(sqlite3_stmt* statement, const SQLite3Params& params)
{
    int index = 1;
    for (const CSQLite3Param& param : params) {
        const auto& value = param.Get();
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(value))
            rc = sqlite3_bind_null(statement, index);
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            rc = sqlite3_bind_int64(statement, index, *number);
        else if (const auto* real = std::get_if<double>(&value))
            rc = sqlite3_bind_double(statement, index, *real);
        else if (const auto* text = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else if (const auto* blob = std::get_if<SQLite3Blob>(&value))
            rc = sqlite3_bind_blob64(statement, index, blob->data, blob->size, SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            throw CSQLite3Exception(rc, sqlite3_errstr(rc));
        ++index;
    }
}

} // namespace

CSQLite3Connection::CSQLite3Connection() : m_busyWait(std::make_unique<BusyWait>()) {}

CSQLite3Connection::~CSQLite3Connection()
{
    Close();
}

void CSQLite3Connection::Open(const std::string& utf8Path)
{
    Close();
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open(utf8Path.c_str(), &handle);
    if (rc != SQLITE_OK) {
        // A failed open still allocates a handle: release it at once rather than leave it registered.
        const CSQLite3Exception error(rc, handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        throw error;
    }
    // SQLite holds this raw pointer as long as the handle lives, so the BusyWait must not be
    // replaced while the connection is open.
    sqlite3_busy_handler(handle, SQLiteBusyHandler, m_busyWait.get());
    auto registration = std::make_shared<SQLite3Registration>();
    registration->handle = handle;
    {
        std::lock_guard lock(RegistryLock());
        Registry().emplace(GetCurrentThreadId(), registration);
    }
    m_handle = handle;
    m_registration = std::move(registration);
}

void CSQLite3Connection::Close()
{
    if (!m_handle)
        return;
    {
        std::lock_guard lock(RegistryLock());
        auto& registry = Registry();
        // Searched by registration, not by the current thread's id, because the closing thread
        // need not be the one that opened. After CloseThreadConnections nothing is found, and the
        // handle is still closed below.
        for (auto it = registry.begin(); it != registry.end(); ++it)
            if (it->second == m_registration) {
                registry.erase(it);
                break;
            }
    }
    // Once out of the registry nobody else touches the handle. A statement a cursor still holds keeps the
    // handle alive until that cursor finalises it; the kept statements go with it, so that a reopened connection
    // compiles its own.
    sqlite3_interrupt(m_handle);
    m_keptStatements.clear();
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
    m_registration.reset();
}

bool CSQLite3Connection::IsOpen() const
{
    return m_handle && !m_registration->revoked;
}

void CSQLite3Connection::EnsureOpen() const
{
    if (!IsOpen())
        throw CSQLite3Exception(CSQLite3Exception::kLayerError, "Database not open");
}

void CSQLite3Connection::EnsureUsable() const
{
    EnsureOpen();
    // SQLite itself rolls a transaction back after some errors, such as a full disk, and returns
    // to autocommit mode. Without this check the rest of the caller's transaction would be
    // committed statement by statement.
    if (m_transactionOpen && sqlite3_get_autocommit(m_handle) != 0)
        throw CSQLite3Exception(SQLITE_ABORT, "the transaction was rolled back after an earlier error");
}

sqlite3_stmt* CSQLite3Connection::PrepareBound(std::string_view utf8Sql, const SQLite3Params& params)
{
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, utf8Sql.data(), static_cast<int>(utf8Sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
        throw CSQLite3Exception(rc, nullptr);
    StatementPtr owned(statement);
    BindParams(statement, params);
    return owned.release();
}

void CSQLite3Connection::StatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

// The exact text is the key, so different spacing makes a different entry. The map owns the
// statement: callers release it as Kept and do not finalise it. A failed compile keeps nothing and
// is returned, not thrown.
int CSQLite3Connection::FindKept(std::string_view utf8Sql, sqlite3_stmt*& statement)
{
    if (const auto kept = m_keptStatements.find(utf8Sql); kept != m_keptStatements.end()) {
        statement = kept->second.get();
        return SQLITE_OK;
    }
    statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, utf8Sql.data(), static_cast<int>(utf8Sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    m_keptStatements.emplace(utf8Sql, statement);
    return SQLITE_OK;
}

CSQLite3Cursor CSQLite3Connection::StartKept(std::string_view utf8Sql, const SQLite3Params& params)
{
    sqlite3_stmt* statement = nullptr;
    if (const int rc = FindKept(utf8Sql, statement); rc != SQLITE_OK)
        throw CSQLite3Exception(rc, nullptr);
    // A statement still being stepped, as when a QueryKept callback runs the same SQL again,
    // cannot be rebound without disturbing the outer loop. The inner call gets a separate
    // statement, owned by its cursor.
    if (sqlite3_stmt_busy(statement))
        return StepFirst(PrepareBound(utf8Sql, params), CSQLite3Cursor::Ownership::Owned);
    try {
        BindParams(statement, params);
    } catch (const CSQLite3Exception&) {
        CSQLite3Cursor::Release(statement, CSQLite3Cursor::Ownership::Kept);
        throw;
    }
    return StepFirst(statement, CSQLite3Cursor::Ownership::Kept);
}

// Steps at once, so a new cursor already stands on its first row or at the end. On failure there
// is no cursor to own the statement, so it is released here and the resulting code is thrown.
CSQLite3Cursor CSQLite3Connection::StepFirst(sqlite3_stmt* statement, CSQLite3Cursor::Ownership ownership)
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return CSQLite3Cursor(m_handle, statement, rc == SQLITE_DONE, ownership);
    ThrowStatementError(CSQLite3Cursor::Release(statement, ownership));
}

int CSQLite3Connection::Execute(const CString& sql, const SQLite3Params& params)
{
    EnsureUsable();
    const std::string utf8 = WideToUtf8(sql);
    // Without values, sqlite3_exec runs all statements in the text; with values, only the first is
    // compiled and run. The returned count is that of the latest insert, update or delete, so
    // other statements leave an earlier count standing.
    if (params.empty()) {
        char* message = nullptr;
        const int rc = sqlite3_exec(m_handle, utf8.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            const CSQLite3Exception error(rc, message, true);
            OnStatementFailed(rc);
            throw error;
        }
        return sqlite3_changes(m_handle);
    }
    StatementPtr statement(PrepareBound(utf8, params));
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE)
        ThrowStatementError(sqlite3_finalize(statement.release()));
    return sqlite3_changes(m_handle);
}

CSQLite3Cursor CSQLite3Connection::Query(const std::string& utf8Sql, const SQLite3Params& params)
{
    EnsureUsable();
    return StepFirst(PrepareBound(utf8Sql, params), CSQLite3Cursor::Ownership::Owned);
}

int CSQLite3Connection::ExecuteKept(const char* utf8Sql, const SQLite3Params& params)
{
    EnsureUsable();
    CSQLite3Cursor cursor = StartKept(utf8Sql, params);
    // Guards the steps after the first: a failed first step has already reached OnStatementFailed
    // through ThrowStatementError.
    try {
        while (!cursor.AtEnd())
            cursor.Step();
    } catch (const CSQLite3Exception& error) {
        OnStatementFailed(error.ErrorCode());
        throw;
    }
    return sqlite3_changes(m_handle);
}

void CSQLite3Connection::QueryKept(
    const char* utf8Sql, const SQLite3Params& params, const std::function<void(const CSQLite3Cursor& row)>& onRow)
{
    EnsureUsable();
    for (CSQLite3Cursor cursor = StartKept(utf8Sql, params); !cursor.AtEnd(); cursor.Step())
        onRow(cursor);
}

CSQLite3Cursor CSQLite3Connection::QueryText(const CString& sql, const SQLite3Params& params)
{
    return Query(WideToUtf8(sql), params);
}

// Reads the first column of the first row as text. No row throws; NULL or a text without a leading
// number gives 0, and "12abc" gives 12.
int CSQLite3Connection::QueryInt(const std::string& utf8Sql, const SQLite3Params& params)
{
    CSQLite3Cursor cursor = Query(utf8Sql, params);
    if (cursor.AtEnd() || cursor.FieldCount() < 1)
        throw CSQLite3Exception(CSQLite3Exception::kLayerError, "Invalid scalar query");
    const char* text = cursor.FieldText(0);
    return text ? std::atoi(text) : 0;
}

bool CSQLite3Connection::TableExists(const std::string& tableName)
{
    return QueryInt("select count(*) from sqlite_master where type='table' and name=?", {tableName}) > 0;
}

bool CSQLite3Connection::CreateTableIfMissing(const std::string& utf8CreateSql, const std::string& tableName)
{
    if (TableExists(tableName))
        return true;
    EnsureUsable();
    char* message = nullptr;
    const int rc = sqlite3_exec(m_handle, utf8CreateSql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const CSQLite3Exception error(rc, message, true);
        OnStatementFailed(rc);
        throw error;
    }
    return true;
}

std::int64_t CSQLite3Connection::LastInsertRowId() const
{
    return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0;
}

int CSQLite3Connection::Vacuum()
{
    Execute(u"VACUUM;");
    return 1;
}

// The whole wait of a transaction statement, its retries and every busy handler call within them, ends at one
// deadline. The statement is kept: a transaction begins and ends with every import.
int CSQLite3Connection::RunTransactionStatement(const char* sql)
{
    // With fixedDeadline set, the busy handler does not grant itself a new limit at each retry: of
    // a 2-second limit, a try that took 1.5 leaves 0.5 for the next.
    m_busyWait->deadline = Clock::now() + BusyLimit();
    m_busyWait->fixedDeadline = true;
    sqlite3_stmt* statement = nullptr;
    int rc = FindKept(sql, statement);
    while (rc == SQLITE_OK) {
        // The step's result is ignored because Release returns the code. SQLITE_BUSY can also come
        // back without the busy handler having been asked, which the loop covers.
        sqlite3_step(statement);
        rc = CSQLite3Cursor::Release(statement, CSQLite3Cursor::Ownership::Kept);
        if (rc != SQLITE_BUSY || Clock::now() >= m_busyWait->deadline)
            break;
    }
    m_busyWait->fixedDeadline = false;
    return rc;
}

void CSQLite3Connection::ThrowTransactionError(int rc)
{
    ThrowStatementError(rc, rc == SQLITE_BUSY ? "database is busy" : nullptr);
}

void CSQLite3Connection::ThrowStatementError(int rc, const char* message)
{
    const CSQLite3Exception error(rc, message ? message : sqlite3_errmsg(m_handle));
    OnStatementFailed(rc);
    throw error;
}

void CSQLite3Connection::BeginExclusiveTransaction()
{
    EnsureOpen();
    if (const int rc = RunTransactionStatement("BEGIN  EXCLUSIVE TRANSACTION; "); rc != SQLITE_OK)
        ThrowTransactionError(rc);
    m_transactionOpen = true;
}

void CSQLite3Connection::CommitTransaction()
{
    EnsureUsable();
    // A failed commit leaves m_transactionOpen set, so the caller can still commit again or roll
    // back.
    if (const int rc = RunTransactionStatement("COMMIT   TRANSACTION; "); rc != SQLITE_OK)
        ThrowTransactionError(rc);
    m_transactionOpen = false;
}

int CSQLite3Connection::RollbackTransaction()
{
    // Cleared whatever the rollback returns, so the connection is usable again even when SQLite
    // had already ended the transaction. The statement then gives an error code, which is
    // returned, not thrown.
    m_transactionOpen = false;
    if (!IsOpen())
        return CSQLite3Exception::kLayerError;
    return RunTransactionStatement("rollback transaction;");
}

CSQLite3Connection::TableResult CSQLite3Connection::RunTable(const std::string& utf8Sql, const SQLite3Params& params)
{
    EnsureUsable();
    // Noted before the statement runs, because a failure may make SQLite roll back and hide that a
    // transaction was open. Inside one the error must reach the caller; outside, even rows already
    // read are dropped for an empty result.
    const bool inTransaction = sqlite3_get_autocommit(m_handle) == 0;
    TableResult result;
    try {
        StatementPtr statement(PrepareBound(utf8Sql, params));
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            ++result.rows;
            const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            result.lastFirstCellIsNull = cell == nullptr;
            result.lastFirstCell = cell ? cell : "";
        }
        if (rc != SQLITE_DONE)
            ThrowStatementError(sqlite3_finalize(statement.release()));
    } catch (const CSQLite3Exception&) {
        if (inTransaction)
            throw;
        return TableResult{};
    }
    return result;
}

CString CSQLite3Connection::TableText(const CString& sql, const SQLite3Params& params)
{
    const TableResult result = RunTable(WideToUtf8(sql), params);
    return result.rows > 0 ? Utf8ToCString(result.lastFirstCell) : CString();
}

int CSQLite3Connection::TableRowCount(const CString& sql, const SQLite3Params& params)
{
    return RunTable(WideToUtf8(sql), params).rows;
}

// Takes the last row, unlike QueryInt: rows 3 and 7 give 7. No row, NULL and, outside a
// transaction, a failed statement give 0.
int CSQLite3Connection::TableInt(const CString& sql, const SQLite3Params& params)
{
    const TableResult result = RunTable(WideToUtf8(sql), params);
    return result.rows > 0 && !result.lastFirstCellIsNull ? std::atoi(result.lastFirstCell.c_str()) : 0;
}

std::int64_t CSQLite3Connection::TableLong(const CString& sql, const SQLite3Params& params)
{
    const TableResult result = RunTable(WideToUtf8(sql), params);
    return result.rows > 0 && !result.lastFirstCellIsNull ? std::atoll(result.lastFirstCell.c_str()) : 0;
}

int CloseThreadConnections(DWORD threadId)
{
    std::lock_guard lock(RegistryLock());
    auto& registry = Registry();
    const auto [first, last] = registry.equal_range(threadId);
    for (auto it = first; it != last; ++it) {
        // Revoked before the interrupt, so a thread whose statement fails with SQLITE_INTERRUPT
        // already finds IsOpen false. The handle is still valid here, since Close removes its
        // entry under the same lock before closing.
        it->second->revoked = true;
        sqlite3_interrupt(it->second->handle);
    }
    registry.erase(first, last);
    return 1;
}

DWORD BusyWaitMilliseconds()
{
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(BusyLimit()).count());
}

// Counts connections opened on that thread and neither closed nor revoked since.
int CountThreadConnections(DWORD threadId)
{
    std::lock_guard lock(RegistryLock());
    return static_cast<int>(Registry().count(threadId));
}
