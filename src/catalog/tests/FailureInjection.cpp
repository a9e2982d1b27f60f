/*
 * Makes SQLite fail on demand at two places: in the file layer under a connection and in the
 * authorizer asked as its statements are compiled. Files opened through the layer get
 * kLayerMethods, which pass calls on to the system's file but can fail one read, and which copy a
 * database or journal file's bytes after a successful sync. Authorize either denies a column or
 * arms the layer's read failure and lets the statement run into it. For the latter, the connection
 * must have been opened through that layer.
 */
#include "FailureInjection.h"

#include <string_view>
#include <utility>

namespace {

// What SQLite holds for a file of the layer: ours first, the system's file right behind it.
struct LayerFile {
    // Must stay the first member: SQLite knows the file by a sqlite3_file pointer, which the layer
    // casts back to LayerFile.
    sqlite3_file base;
    CFailingFileLayer* layer;
    bool isDatabase;
    // The path of a database or journal file; SQLite keeps the name alive while the file is open.
    const char* path;
};

// The + 1 steps over one whole LayerFile; the szOsFile set in the constructor makes SQLite
// allocate room for both.
sqlite3_file* SystemFileOf(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<LayerFile*>(file) + 1);
}

// A call of the file's methods handed on to the system's file as it is.
template <auto Method, typename = decltype(Method)>
struct Forward;
template <auto Method, typename Result, typename... Args>
struct Forward<Method, Result (*sqlite3_io_methods::*)(sqlite3_file*, Args...)> {
    static Result Call(sqlite3_file* file, Args... args)
    {
        // The system's methods must get the system's file, since they would take a LayerFile for
        // their own structure.
        sqlite3_file* system = SystemFileOf(file);
        return (system->pMethods->*Method)(system, args...);
    }
};

int ReadOrFail(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    auto* own = reinterpret_cast<LayerFile*>(file);
    // isDatabase is tested first, so that a read of a temporary file does not use up the armed
    // failure.
    if (own->isDatabase && own->layer->TakeReadFailure())
        return SQLITE_IOERR_READ;
    return Forward<&sqlite3_io_methods::xRead>::Call(file, buffer, amount, offset);
}

int SyncAndKeep(sqlite3_file* file, int flags)
{
    const int rc = Forward<&sqlite3_io_methods::xSync>::Call(file, flags);
    auto* own = reinterpret_cast<LayerFile*>(file);
    // After a failed sync the bytes recorded before it stay.
    if (rc == SQLITE_OK && own->path)
        own->layer->Keep(own->path, SystemFileOf(file));
    return rc;
}

// Reads through the system's methods directly, so that recording a file does not use up an armed
// read failure. An empty file and one that cannot be read both give an empty string.
std::string FileBytes(sqlite3_file* system)
{
    sqlite3_int64 size = 0;
    if (system->pMethods->xFileSize(system, &size) != SQLITE_OK || size <= 0)
        return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (system->pMethods->xRead(system, bytes.data(), static_cast<int>(size), 0) != SQLITE_OK)
        return {};
    return bytes;
}

const sqlite3_io_methods kLayerMethods = {
    3,
    &Forward<&sqlite3_io_methods::xClose>::Call,
    &ReadOrFail,
    &Forward<&sqlite3_io_methods::xWrite>::Call,
    &Forward<&sqlite3_io_methods::xTruncate>::Call,
    &SyncAndKeep,
    &Forward<&sqlite3_io_methods::xFileSize>::Call,
    &Forward<&sqlite3_io_methods::xLock>::Call,
    &Forward<&sqlite3_io_methods::xUnlock>::Call,
    &Forward<&sqlite3_io_methods::xCheckReservedLock>::Call,
    &Forward<&sqlite3_io_methods::xFileControl>::Call,
    &Forward<&sqlite3_io_methods::xSectorSize>::Call,
    &Forward<&sqlite3_io_methods::xDeviceCharacteristics>::Call,
    &Forward<&sqlite3_io_methods::xShmMap>::Call,
    &Forward<&sqlite3_io_methods::xShmLock>::Call,
    &Forward<&sqlite3_io_methods::xShmBarrier>::Call,
    &Forward<&sqlite3_io_methods::xShmUnmap>::Call,
    &Forward<&sqlite3_io_methods::xFetch>::Call,
    &Forward<&sqlite3_io_methods::xUnfetch>::Call,
};

int OpenFile(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* layer = static_cast<CFailingFileLayer*>(vfs->pAppData);
    auto* own = reinterpret_cast<LayerFile*>(file);
    sqlite3_vfs& system = layer->System();
    own->base.pMethods = nullptr;
    // The system's open gets its own VFS and not the layer's copy, whose pAppData points to the
    // layer.
    const int rc = system.xOpen(&system, name, SystemFileOf(file), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    own->base.pMethods = &kLayerMethods;
    own->layer = layer;
    own->isDatabase = (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    // Temporary files get no path, which keeps them out of the durable record.
    own->path = own->isDatabase ? name : nullptr;
    if (own->path)
        layer->KeepIfNew(own->path, SystemFileOf(file));
    return SQLITE_OK;
}

} // namespace

CFailingFileLayer::CFailingFileLayer() : m_system(sqlite3_vfs_find(nullptr))
{
    // Copying the system's VFS keeps its other methods, such as deleting files; of the methods,
    // only xOpen is replaced.
    m_vfs = *m_system;
    m_vfs.pNext = nullptr;
    m_vfs.zName = "mlt-failing";
    m_vfs.szOsFile = static_cast<int>(sizeof(LayerFile)) + m_system->szOsFile;
    m_vfs.pAppData = this;
    m_vfs.xOpen = &OpenFile;
    sqlite3_vfs_register(&m_vfs, 1);
}

CFailingFileLayer::~CFailingFileLayer()
{
    sqlite3_vfs_unregister(&m_vfs);
    sqlite3_vfs_register(m_system, 1);
}

std::map<std::string, std::string> CFailingFileLayer::DurableFiles()
{
    std::lock_guard lock(m_durableLock);
    return m_durable;
}

void CFailingFileLayer::KeepIfNew(const std::string& path, sqlite3_file* system)
{
    std::lock_guard lock(m_durableLock);
    // A file opened again keeps the bytes of its last sync, as what was written since may not have
    // reached the disk.
    if (!m_durable.contains(path))
        m_durable[path] = FileBytes(system);
}

void CFailingFileLayer::Keep(const std::string& path, sqlite3_file* system)
{
    std::string bytes = FileBytes(system);
    std::lock_guard lock(m_durableLock);
    m_durable[path] = std::move(bytes);
}

CFailingCatalog::CFailingCatalog() = default;

CFailingCatalog::~CFailingCatalog()
{
    // The authorizer holds a pointer to this object, so it is taken off before the members it uses
    // are destroyed.
    if (IsOpen())
        sqlite3_set_authorizer(Handle(), nullptr, nullptr);
}

void CFailingCatalog::HoldToPages(int morePages)
{
    CString limit;
    // With 40 pages in the file and 2 more allowed the limit is 42; free pages inside the file can
    // still be used.
    limit.Format(u"PRAGMA max_page_count = %d", QueryInt("PRAGMA page_count") + morePages);
    Execute(limit);
}

void CFailingCatalog::DenyReading(const char* table, const char* column)
{
    m_table = table;
    m_column = column;
    m_layer = nullptr;
    sqlite3_set_authorizer(Handle(), &CFailingCatalog::Authorize, this);
}

void CFailingCatalog::FailWhileReading(const char* table, const char* column, CFailingFileLayer& layer)
{
    // DenyReading comes first because it clears m_layer; the layer set after it turns the denial
    // into a read failure.
    DenyReading(table, column);
    m_layer = &layer;
}

void CFailingCatalog::HoldFirstTransaction(std::function<void()> hold)
{
    m_hold = std::move(hold);
    sqlite3_set_authorizer(Handle(), &CFailingCatalog::Authorize, this);
}

int CFailingCatalog::Authorize(void* self, int action, const char* table, const char* column, const char*, const char*)
{
    auto& catalog = *static_cast<CFailingCatalog*>(self);
    // A transaction statement is authorised as it is compiled, before it runs and takes a lock.
    if (action == SQLITE_TRANSACTION && catalog.m_hold && table && std::string_view(table) == "BEGIN") {
        // The function is taken out before it is called, so that a later BEGIN, even one from
        // within it, is not held again.
        std::exchange(catalog.m_hold, nullptr)();
        return SQLITE_OK;
    }
    if (action != SQLITE_READ || !table || !column || catalog.m_table != table || catalog.m_column != column)
        return SQLITE_OK;
    if (!catalog.m_layer)
        return SQLITE_DENY;
    // The pages the statement needs are read again, from the file, where the read then fails; once.
    sqlite3_db_release_memory(catalog.Handle());
    catalog.m_layer->FailNextRead();
    // With the table name cleared no later read matches, so the failure is armed just once.
    catalog.m_table.clear();
    return SQLITE_OK;
}
