#include "PictureCatalog.h"

#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "NewPictureRows.h"
#include "PictureFile.h"
#include "PictureRowWriter.h"
#include "ProgramFolder.h"
#include "Unicode.h"

#include <sqlite3.h>
#include <utility>

std::unique_ptr<CPictureCatalog> g_mainCatalog;

namespace {

// Each connection's page cache, in KiB: room for the folder table and the indexes that every import and view
// load walks, which outgrow SQLite's default of 2 MB in a catalogue of a few thousand folders.
constexpr int kPageCacheKiB = 16 * 1024;

} // namespace

CPictureCatalog::CPictureCatalog() : m_pictureFile(std::make_unique<CPictureFile>(FALSE))
{
    // Workers are made once the start-up has taken the file for a catalogue.
    if (OpenCatalogueFile())
        ChooseJournal();
}

// The main object first reads the file's layout and leaves the journal to CreateSchemaAndOpenBlobs: a damaged
// or foreign file, which the start-up refuses, keeps every byte.
CPictureCatalog::CPictureCatalog(BlobOwnership)
    : m_pictureFile(std::make_unique<CPictureFile>(FALSE)),
      m_blobOwner(true)
{
    OpenCatalogueFile();
}

bool CPictureCatalog::OpenCatalogueFile()
{
    // The path has no length limit of its own; SQLite takes any path the file system takes.
    try {
        Open(WideToUtf8(ProgramFile(u"MltTb.db")));
    } catch (const CSQLite3Exception&) {
        // A worker's object stays closed; its methods fail with their usual results.
        return false;
    }
    // Without it the import's statements fail to compile, and the import with them.
    RegisterNewPictureRows(Handle());
    try {
        CString cacheSize;
        cacheSize.Format(u"PRAGMA cache_size = -%d", kPageCacheKiB);
        Execute(cacheSize);
    } catch (const CSQLite3Exception&) {
        // A file that is no database fails here already; the layout check reports it.
    }
    return true;
}

CPictureCatalog::~CPictureCatalog()
{
    CloseAll();
}

// WAL lets readers go on while a writer commits, and with synchronous=NORMAL a commit waits for no disk sync
// yet survives a crash of the program. It needs memory shared through a file beside the catalogue, which a
// network file system does not give dependably: there the catalogue keeps SQLite's rollback journal. The
// journal changes no table, column or stored value, but it is written into the file's header.
void CPictureCatalog::ChooseJournal()
{
    try {
        if (IsOnNetworkFileSystem(g_programFolder)) {
            // A file that a copy on a local disk left in WAL mode goes back to the rollback journal.
            Execute(u"PRAGMA journal_mode = DELETE");
            return;
        }
        CSQLite3Cursor mode = Query("PRAGMA journal_mode = WAL");
        const bool wal = !mode.AtEnd() && mode.FieldString(0) == u"wal";
        mode.Finalize();
        if (wal)
            Execute(u"PRAGMA synchronous = NORMAL");
    } catch (const CSQLite3Exception&) {
        // The catalogue works on with the journal it has.
    }
}

void CPictureCatalog::CloseAll()
{
    if (m_blobOwner) {
        const auto objects = BlobFileObjects();
        for (size_t i = 0; i < objects.size(); ++i)
            if (m_blobOpened[i]) {
                objects[i]->Close();
                m_blobOpened[i] = false;
            }
        // At the program's end the journal goes back into the catalogue file, which is then whole on its own.
        if (IsOpen())
            sqlite3_wal_checkpoint_v2(Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    m_rowWriter.reset();
    Close();
}

CPictureRowWriter& CPictureCatalog::RowWriter()
{
    EnsureUsable();
    if (!m_rowWriter)
        m_rowWriter = std::make_unique<CPictureRowWriter>(Handle(), [this](int code) { OnStatementFailed(code); });
    return *m_rowWriter;
}

void CPictureCatalog::OnStatementFailed(int code)
{
    const int primary = code & 0xFF;
    if (primary != SQLITE_FULL && primary != SQLITE_READONLY)
        return;
    // Inside a transaction the lock is held until it has rolled back.
    if (InTransaction())
        m_writeRefused = true;
    else
        TellCatalogueNotWritable();
}

void CPictureCatalog::TellRefusedWrite()
{
    if (std::exchange(m_writeRefused, false))
        TellCatalogueNotWritable();
}

bool CPictureCatalog::InTransaction() const
{
    return m_openTransaction != nullptr || (IsOpen() && sqlite3_get_autocommit(Handle()) == 0);
}

void CPictureCatalog::RethrowInsideTransaction() const
{
    if (InTransaction())
        throw;
}

void CPictureCatalog::AddToCaches(const std::function<void(CCommitFollowUps&)>& fill)
{
    if (m_openTransaction) {
        fill(m_openTransaction->FollowUps());
        return;
    }
    CCommitFollowUps followUps;
    fill(followUps);
    followUps.Apply();
}

void CPictureCatalog::AfterCommit(std::function<void()> step)
{
    if (m_openTransaction)
        m_openTransaction->FollowUps().Then(std::move(step));
    else
        step();
}

std::optional<int> CPictureCatalog::PendingDateNode(const CString& text) const
{
    for (const CCatalogTransaction* open = m_openTransaction; open; open = open->Outer())
        if (const auto dateId = open->FollowUps().FindDateNode(text))
            return dateId;
    return std::nullopt;
}

void CreateMainCatalog()
{
    g_mainCatalog.reset(new CPictureCatalog(CPictureCatalog::BlobOwnership{}));
}

void DestroyMainCatalog()
{
    g_mainCatalog.reset();
}
