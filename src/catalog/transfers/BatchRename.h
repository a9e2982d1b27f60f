#pragma once
// CBatchRename: gives catalogued pictures new names in their folders, on disk and in the catalogue. Before the
// first file is renamed, a journal beside the catalogue names the renames; it goes once the batch is done.
// Should the process end between a file's rename and its record, the next start finds the journal and records
// each file under the name it has on disk (CompleteInterruptedRename): files and catalogue agree either way.

#include "CString.h"
#include "CatalogRecords.h"
#include "FolderMove.h"
#include "MoveJournal.h"

#include <vector>

class CPictureCatalog;
class ICatalogProgressPopup;

// What the user is told of a file that kept its name: the file, then why.
CString NotRenamedText(const CString& path, const CString& cause);

class CBatchRename {
public:
    CBatchRename(CPictureCatalog& catalog, IFileMover& mover) : m_catalog(catalog), m_mover(mover) {}

    // Renames the files, each entry's failure told to the user; stops when the progress popup is cancelled or
    // the catalogue cannot be written. A file whose new name the catalogue cannot record gets its old name back.
    // The pictures that took their new names, file and record, go to renamedIds when it is given. 1.
    int Run(const std::vector<BatchRenameEntry>& entries, std::vector<int>* renamedIds = nullptr);
    // At start-up: records the renames that a journal left, then drops the journal.
    static void CompleteInterruptedRename(CPictureCatalog& catalog);

private:
    // Where the batch stands between its transactions.
    struct Progress {
        size_t next = 0;
        bool stopped = false;
        // A file kept its new name although its record was undone: the journal stays for the next start.
        bool keepJournal = false;
    };

    // The renames from progress.next on, in one transaction, until a file cannot be renamed, the popup is
    // cancelled or the transaction has held the catalogue long enough. The user is told of a failure once the
    // transaction has ended, so that no message box waits with the catalogue locked.
    void RenameInOneTransaction(const std::vector<FileRename>& renames, const std::vector<BatchRenameEntry>& entries,
        ICatalogProgressPopup* popup, Progress& progress, std::vector<int>* renamedIds);
    // Gives the file its old name again; false when it keeps the new one.
    bool Undo(const FileRename& rename);

    CPictureCatalog& m_catalog;
    IFileMover& m_mover;
};
