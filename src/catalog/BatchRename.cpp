#include "BatchRename.h"

#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"
#include "MoveJournal.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "StringTable.h"

#include <optional>
#include <string>
#include <utility>

namespace {

constexpr UINT kFileGoneText = 41439;
constexpr UINT kNameExistsText = 61229;
constexpr char16_t kRenameFailedText[] = u"ReName File Failed !";
constexpr char16_t kRenameJournalName[] = u"MltRename.journal";

void TellUser(const CString& text)
{
    if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
        mainWindow->ShowMessageBox(text);
}

CString RenameJournalPath()
{
    return ProgramFile(kRenameJournalName);
}

} // namespace

// The folder monitor is held off while the program renames files itself. A file whose new name cannot be
// recorded in the catalogue gets its old name back, so that the picture is not lost to the catalogue.
int CBatchRename::Run(const std::vector<BatchRenameEntry>& entries, std::vector<int>* renamedIds)
{
    const CFolderMonitorSuspension suspension;
    std::vector<FileRename> renames;
    renames.reserve(entries.size());
    for (const BatchRenameEntry& entry : entries)
        renames.push_back({::GetPicturePath(entry.pictureId), entry.newPath});
    if (!WriteWholeFileAtomically(RenameJournalPath(), FormatRenameJournal(renames))) {
        TellUser(kRenameFailedText);
        return 1;
    }
    ICatalogProgressPopup* popup = GetCatalogProgressPopup();
    for (const auto& [oldPath, newPath] : renames) {
        if (popup && popup->IsCancelled())
            break;
        if (!PathExists(oldPath)) {
            CString text;
            text.Format(LoadStringResource(kFileGoneText), oldPath);
            TellUser(text);
        } else if (PathExists(newPath)) {
            TellUser(LoadStringResource(kNameExistsText));
        } else if (FolderPartOf(oldPath) != FolderPartOf(newPath) || !m_mover.Move(oldPath, newPath)) {
            // A rename keeps the picture in its folder, which is all the catalogue's change of name records.
            TellUser(kRenameFailedText);
        } else if (const int pictureId = m_catalog.UpdatePictureFileName(oldPath, newPath); pictureId < 0) {
            m_mover.Move(newPath, oldPath);
            TellUser(kRenameFailedText);
        } else if (pictureId > 0) {
            if (renamedIds)
                renamedIds->push_back(pictureId);
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                mainWindow->RefreshPicturePath(pictureId);
        }
        if (popup)
            popup->Step();
    }
    DeleteFile(RenameJournalPath());
    return 1;
}

// Each file is recorded under the name it has on disk: the old name where the rename never happened (or was
// undone), the new one where the file has it and the catalogue does not know it yet.
void CBatchRename::CompleteInterruptedRename(CPictureCatalog& catalog)
{
    std::string text;
    if (!ReadWholeFile(RenameJournalPath(), text))
        return;
    bool recorded = true;
    for (const auto& [oldPath, newPath] : ParseRenameJournal(text))
        if (!PathExists(oldPath) && PathExists(newPath) && catalog.GetPictureIdByPath(oldPath) > 0)
            recorded = catalog.UpdatePictureFileName(oldPath, newPath) >= 0 && recorded;
    if (recorded)
        DeleteFile(RenameJournalPath());
}
