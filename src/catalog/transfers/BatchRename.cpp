#include "BatchRename.h"

#include "CatalogLookups.h"
#include "CatalogPaths.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"
#include "MoveJournal.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "StringTable.h"

#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <unordered_map>

namespace {

constexpr UINT kFileGoneText = 41439;
constexpr UINT kNameExistsText = 61229;
constexpr UINT kInvalidNameText = 30150;
constexpr UINT kNotRenamedText = 30151;
constexpr UINT kJournalNotWrittenCause = 30153;
constexpr UINT kCatalogueNotWrittenCause = 30526;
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

// Asked once the rename has failed with the error number, in the order the user is best told.
CString WhyNotRenamed(const FileRename& rename, int error)
{
    if (!PathExists(rename.oldPath)) {
        CString text;
        text.Format(LoadStringResource(kFileGoneText), rename.oldPath);
        return text;
    }
    if (PathExists(rename.newPath))
        return LoadStringResource(kNameExistsText);
    // A new name in another folder held a separator.
    if (PathFolder(rename.oldPath) != PathFolder(rename.newPath))
        return LoadStringResource(kInvalidNameText);
    return NotRenamedText(rename.oldPath, FileErrorCause(error));
}

CString CatalogueNotWrittenText(const FileRename& rename)
{
    return NotRenamedText(rename.oldPath, LoadStringResource(kCatalogueNotWrittenCause));
}

} // namespace

CString NotRenamedText(const CString& path, const CString& cause)
{
    CString text;
    text.Format(LoadStringResource(kNotRenamedText), path.GetString(), cause.GetString());
    return text;
}

// The folder monitor is held off the files the program renames itself. The renames are recorded a
// transaction's worth at a time rather than one commit per file; a file whose record cannot be kept gets its old
// name back, so that the picture is not lost to the catalogue.
int CBatchRename::Run(const std::vector<BatchRenameEntry>& entries, std::vector<int>* renamedIds)
{
    std::vector<FileRename> renames;
    renames.reserve(entries.size());
    std::vector<CString> ownPaths;
    for (const BatchRenameEntry& entry : entries) {
        renames.push_back({::GetPicturePath(entry.pictureId), entry.newPath});
        ownPaths.push_back(renames.back().oldPath);
        ownPaths.push_back(entry.newPath);
    }
    const CFolderMonitorSuspension suspension(std::move(ownPaths));
    errno = 0;
    if (!renames.empty() && !WriteWholeFileAtomically(RenameJournalPath(), FormatRenameJournal(renames))) {
        CString cause;
        cause.Format(LoadStringResource(kJournalNotWrittenCause), RenameJournalPath().GetString(),
            FileErrorCause(errno != 0 ? errno : EIO).GetString());
        TellUser(NotRenamedText(renames.front().oldPath, cause));
        return 1;
    }
    ICatalogProgressPopup* popup = GetCatalogProgressPopup();
    Progress progress;
    while (progress.next < renames.size() && !progress.stopped)
        RenameInOneTransaction(renames, entries, popup, progress, renamedIds);
    if (!progress.keepJournal)
        DeleteFile(RenameJournalPath());
    return 1;
}

void CBatchRename::RenameInOneTransaction(const std::vector<FileRename>& renames,
    const std::vector<BatchRenameEntry>& entries, ICatalogProgressPopup* popup, Progress& progress,
    std::vector<int>* renamedIds)
{
    // Other writers wait for the catalogue meanwhile: the user-interface thread two seconds at most.
    constexpr auto kLongestHold = std::chrono::milliseconds(200);
    // The renames of this transaction whose records it holds.
    std::vector<size_t> recorded;
    // Their files take their old names back when their records go.
    const auto undoRecorded = [&] {
        for (auto index = recorded.rbegin(); index != recorded.rend(); ++index)
            progress.keepJournal |= !Undo(renames[*index]);
        recorded.clear();
    };
    CString failure;
    try {
        CCatalogTransaction transaction(m_catalog);
        const auto end = std::chrono::steady_clock::now() + kLongestHold;
        while (progress.next < renames.size() && failure.IsEmpty() && std::chrono::steady_clock::now() < end) {
            if (popup && popup->IsCancelled()) {
                progress.stopped = true;
                break;
            }
            const size_t index = progress.next++;
            const FileRename& rename = renames[index];
            // Throws, before the file is touched, once SQLite has ended the transaction.
            CCatalogTransaction step(m_catalog);
            // A rename keeps the picture in its folder, which is all the catalogue's change of name records.
            errno = 0;
            if (PathFolder(rename.oldPath) != PathFolder(rename.newPath)
                || !m_mover.Move(rename.oldPath, rename.newPath)) {
                failure = WhyNotRenamed(rename, errno != 0 ? errno : EIO);
            } else {
                try {
                    m_catalog.WritePictureFileName(entries[index].pictureId, rename.oldPath, rename.newPath);
                    step.Commit();
                    recorded.push_back(index);
                } catch (const CSQLite3Exception&) {
                    progress.keepJournal |= !Undo(rename);
                    failure = CatalogueNotWrittenText(rename);
                }
            }
            if (popup)
                popup->Step();
        }
        // The new names reach the disk before their records: the commit outlasts a power cut, which would otherwise
        // give the files their old names back and leave the records naming nothing.
        std::set<CString> folders;
        for (const size_t index : recorded)
            folders.insert(PathFolder(renames[index].newPath));
        errno = 0;
        if (SyncFolders(folders)) {
            transaction.Commit();
        } else {
            failure = NotRenamedText(renames[recorded.front()].oldPath, FileErrorCause(errno != 0 ? errno : EIO));
            undoRecorded();
            progress.stopped = true;
        }
    } catch (const CSQLite3Exception&) {
        // The records of the whole transaction are gone: so go the new names of its files.
        undoRecorded();
        // The rename whose step met the error.
        failure = CatalogueNotWrittenText(renames[progress.next - 1]);
        progress.stopped = true;
    }
    ICatalogMainWindow* mainWindow = GetCatalogMainWindow();
    for (const size_t index : recorded) {
        if (renamedIds)
            renamedIds->push_back(entries[index].pictureId);
        if (mainWindow)
            mainWindow->RefreshPicturePath(entries[index].pictureId);
    }
    if (!failure.IsEmpty())
        TellUser(failure);
}

bool CBatchRename::Undo(const FileRename& rename)
{
    return m_mover.Move(rename.newPath, rename.oldPath);
}

// Each file is recorded under the name it has on disk: the old name where the rename never happened (or was
// undone), the new one where the file has it and the catalogue does not know it yet. The renames ran in the
// journal's order, and a new name may be the old name of a later rename (a renumbering), which another picture
// holds again afterwards: so which renames happened is told from the last one back, each seen on the disk as it
// was right after it.
void CBatchRename::CompleteInterruptedRename(CPictureCatalog& catalog)
{
    std::string text;
    if (!ReadWholeFile(RenameJournalPath(), text))
        return;
    const std::vector<FileRename> renames = ParseRenameJournal(text);
    std::unordered_map<CString, bool> heldBeforeLaterRenames;
    const auto held = [&heldBeforeLaterRenames](const CString& path) {
        const auto known = heldBeforeLaterRenames.find(path);
        return known != heldBeforeLaterRenames.end() ? known->second : PathExists(path);
    };
    std::vector<bool> happened(renames.size(), false);
    for (size_t index = renames.size(); index-- > 0;) {
        const FileRename& rename = renames[index];
        happened[index] = !held(rename.oldPath) && held(rename.newPath);
        if (happened[index]) {
            heldBeforeLaterRenames[rename.newPath] = false;
            heldBeforeLaterRenames[rename.oldPath] = true;
        }
    }
    // In order, as they were made: the catalogue records a rename only once the ones before it are recorded, and
    // a picture recorded under its new name already is left as it is.
    bool recorded = true;
    for (size_t index = 0; index < renames.size(); ++index) {
        const auto& [oldPath, newPath] = renames[index];
        if (happened[index] && catalog.GetPictureIdByPath(newPath) <= 0 && catalog.GetPictureIdByPath(oldPath) > 0)
            recorded = catalog.UpdatePictureFileName(oldPath, newPath) >= 0 && recorded;
    }
    if (recorded)
        DeleteFile(RenameJournalPath());
}
