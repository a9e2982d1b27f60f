#include "BlobCompaction.h"
#include "BlobWriteGate.h"
#include "CatalogWindows.h"
#include "PictureCatalog.h"
#include "Sync.h"

#include <string>

namespace {

// A compaction writes records over the old places of records moved before, and cuts the file below them: each
// commit of new offsets must be on the disk before that, as the records are. The connection's usual commits
// (synchronous=NORMAL) survive the program's end but not the machine's.
class CSyncedCommits {
public:
    explicit CSyncedCommits(CPictureCatalog& catalog)
        : m_catalog(catalog),
          m_usual(catalog.QueryInt("PRAGMA synchronous"))
    {
        m_catalog.Execute(u"PRAGMA synchronous = FULL");
    }
    ~CSyncedCommits()
    {
        CString usual;
        usual.Format(u"PRAGMA synchronous = %d", m_usual);
        try {
            m_catalog.Execute(usual);
        } catch (const CSQLite3Exception&) {
            // The connection only keeps syncing each commit.
        }
    }
    CSyncedCommits(const CSyncedCommits&) = delete;
    CSyncedCommits& operator=(const CSyncedCommits&) = delete;

private:
    CPictureCatalog& m_catalog;
    const int m_usual;
};

void ShowCatalogMessage(const char16_t* text)
{
    if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
        mainWindow->ShowMessageBox(text);
}

} // namespace

float CPictureCatalog::GetBlobUsageRatio(float threshold)
{
    std::int64_t usedBytes = 0;
    for (const BlobColumns& columns : kBlobColumns) {
        try {
            usedBytes
                += Query(std::string("Select sum(") + columns.lengthColumn + ") from " + columns.table).FieldInt64(0);
        } catch (const CSQLite3Exception&) {
            usedBytes -= 1;
        }
    }
    std::int64_t fileBytes = 0;
    for (const BlobKind kind : {BlobKind::Thumbnail, BlobKind::Face, BlobKind::Feature}) {
        CFile file;
        if (file.Open(BlobFilePath(kind), CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate)) {
            fileBytes += file.GetLength();
        } else {
            ShowCatalogMessage(u"Open file Failed!");
            fileBytes -= 1;
        }
    }
    if (fileBytes == 0)
        return -1;
    const float ratio = static_cast<float>(static_cast<double>(usedBytes) / static_cast<double>(fileBytes));
    return 1 - ratio > threshold ? ratio : -1;
}

int CPictureCatalog::CountStoredBlobs()
{
    int count = 0;
    for (const BlobColumns& columns : kBlobColumns) {
        std::string query = "Select count(";
        query.append(columns.lengthColumn).append(") from ").append(columns.table);
        query.append(" where ").append(columns.lengthColumn).append(" > 0");
        try {
            count += QueryInt(query);
        } catch (const CSQLite3Exception&) {
            count -= 1;
        }
    }
    return count;
}

int CPictureCatalog::CompactBlobFile(const CString& path, const BlobColumns& columns)
{
    CFile file;
    if (!file.Open(path, CFile::modeReadWrite)) {
        ShowCatalogMessage(u"Open binary file Failed!");
        return -1;
    }
    try {
        const CBlobWriteGate::CHold writersHeldOut;
        const CSyncedCommits syncedCommits(*this);
        if (!CBlobCompactor(*this, file, columns).Compact())
            return -1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
    file.Close();
    try {
        Vacuum();
    } catch (const CSQLite3Exception&) {
        // The compaction is complete; the catalogue keeps its free pages.
    }
    Sleep(100);
    return 0;
}

int CPictureCatalog::CompactBlobFiles()
{
    if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
        panel->StopThumbnailLoader();
    try {
        // No thread writes a blob from the first file's compaction to the last's.
        const CBlobWriteGate::CHold writersHeldOut;
        for (const BlobColumns& columns : kBlobColumns)
            if (CompactBlobFile(BlobFilePath(columns.kind), columns) != 0)
                return -1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
    return 0;
}
