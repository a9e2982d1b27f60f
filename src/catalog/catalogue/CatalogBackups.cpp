#include "CatalogBackups.h"

#include "ProgramFolder.h"

namespace {

constexpr const char16_t* kCatalogueFiles[] = {u"MltTb.db", u"MltFacThumbs.db", u"MltCharThumbs.db", u"MltThumbs.db"};
// What SQLite keeps beside "MltTb.db" while a connection is open; gone once every connection has closed, and
// never to be left beside a file that is deleted or replaced.
constexpr const char16_t* kJournalSuffixes[] = {u"-wal", u"-shm"};

} // namespace

CCatalogBackups::CCatalogBackups(IUpgradeFileOperations& files) : m_files(files), m_folder(g_programFolder)
{
    for (const char16_t* name : kCatalogueFiles) {
        const CString file = ProgramFile(name);
        m_entries.push_back({file, file + u".bak"});
    }
}

bool CCatalogBackups::MakeAll()
{
    bool whole = true;
    for (Entry& entry : m_entries) {
        if (!m_files.Exists(entry.file))
            continue;
        entry.backedUp = m_files.Copy(entry.file, entry.backup) && IsWholeCopy(entry.backup, entry.file);
        whole = whole && entry.backedUp;
    }
    // The catalogue files may be deleted next: their backups' names must be on the disk before that.
    return whole && m_files.SyncFolder(m_folder);
}

void CCatalogBackups::DeleteBackups()
{
    for (const Entry& entry : m_entries)
        if (entry.backedUp)
            m_files.Delete(entry.backup);
}

bool CCatalogBackups::DeleteCatalogueFiles()
{
    bool deleted = true;
    for (const Entry& entry : m_entries) {
        if (!entry.backedUp)
            continue;
        deleted = m_files.Delete(entry.file) && deleted;
        if (entry.file == m_entries.front().file)
            for (const char16_t* suffix : kJournalSuffixes)
                if (m_files.Exists(entry.file + suffix))
                    m_files.Delete(entry.file + suffix);
    }
    return deleted;
}

void CCatalogBackups::RestoreAll()
{
    std::vector<const Entry*> cameBack;
    for (const Entry& entry : m_entries)
        if (entry.backedUp && m_files.Copy(entry.backup, entry.file) && IsWholeCopy(entry.file, entry.backup))
            cameBack.push_back(&entry);
    // A backup that did not come back, or whose file is not yet on the disk, is the only sure copy of that file:
    // it stays.
    if (!m_files.SyncFolder(m_folder))
        return;
    for (const Entry* entry : cameBack)
        m_files.Delete(entry->backup);
}

bool CCatalogBackups::IsWholeCopy(const CString& copy, const CString& original)
{
    const std::int64_t length = m_files.Length(original);
    return length >= 0 && m_files.Length(copy) == length && m_files.OpensForReading(copy);
}
