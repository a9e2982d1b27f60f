#include "CacheEditor.h"
#include "CatalogPaths.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "ComputerDrives.h"
#include "FileSystem.h"
#include "IdListParam.h"
#include "PictureCatalog.h"
#include "ScanFolderRecords.h"
#include "Unicode.h"

#include <cstdlib>

namespace {

// The bits of PICTURE_INFO.BAK1.
constexpr int kUploaded = 1;
constexpr int kDownloaded = 2;
constexpr int kBothMarks = kUploaded | kDownloaded;

} // namespace

int CPictureCatalog::SetUploadMark(const std::vector<int>& pictureIds)
{
    return AddMark(pictureIds, kUploaded);
}

int CPictureCatalog::SetDownloadMark(const std::vector<int>& pictureIds)
{
    return AddMark(pictureIds, kDownloaded);
}

// The other mark comes from the stored column, not from the cached record: the upload control writes the column
// from its own process, and a cached mark may be older than the row.
int CPictureCatalog::AddMark(const std::vector<int>& pictureIds, int mark)
{
    if (pictureIds.empty())
        return 1;
    try {
        CCatalogTransaction transaction(*this);
        std::map<int, std::vector<int>> picturesOfMark;
        std::vector<std::pair<int, int>> marks;
        marks.reserve(pictureIds.size());
        for (int pictureId : pictureIds) {
            // The column holds the mark as text; "NULL" (never marked) and a missing row read as 0.
            const CString stored = TableText(u"Select Bak1 from PICTURE_INFO where PIC_ID = ?", {pictureId});
            const int other = kBothMarks & ~mark;
            const int current = std::atoi(WideToUtf8(stored).c_str());
            const int newMark = current == other || current == kBothMarks ? kBothMarks : mark;
            picturesOfMark[newMark].push_back(pictureId);
            marks.emplace_back(pictureId, newMark);
        }
        for (const auto& [newMark, pictures] : picturesOfMark) {
            CString text;
            text.Format(u"%d", newMark);
            Execute(u"Update PICTURE_INFO set Bak1 = ? where PIC_ID in (select value from json_each(?))",
                {text, IdListParam(pictures)});
        }
        AfterCommit([marks = std::move(marks)] {
            {
                CCacheEditor editor;
                for (const auto& [pictureId, newMark] : marks)
                    editor.SetUploadMark(pictureId, newMark);
            }
            if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
                for (const auto& [pictureId, newMark] : marks)
                    panel->RefreshPictureCell(pictureId, FALSE, TRUE);
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

void CPictureCatalog::ListFixedDrives(std::vector<CString>& roots)
{
    constexpr int kOnePass = 0;
    for (const CString& drive : ListFixedDriveRoots()) {
        const ScanFolderRecord root{PathWithTrailingSeparator(drive), kOnePass};
        roots.push_back(root.path);
        RemovePathsUnderFolder(g_scanFolderRecords, root);
        g_scanFolderRecords.push_back(root);
    }
}
