#pragma once
// CPictureFileTransfer: the program's copy, move and delete of pictures and folders, run by the workers behind the
// progress popup. Each keeps disk and catalogue in step and loses nothing when it is cancelled, fails or is killed
// part-way: a copy is written under a hidden temporary name and renamed into place, so no half file or folder ever
// carries a picture's name; a move goes through CFolderMove (journalled, all or nothing); a deleted file goes to the
// desktop's trash before its row goes. The popup's cancel (ICatalogProgressPopup) stops each before its next
// item; what was done stays done and is catalogued.

#include "CString.h"
#include "CatalogRecords.h"
#include "FileSystem.h"

#include <functional>
#include <vector>

class CPictureCatalog;
class CPictureScanner;

struct FileTransferResult {
    int done = 0;
    // Files that failed or whose source had vanished.
    int failed = 0;
    // Files the target folder held already (ImportFiles).
    int skipped = 0;
    bool cancelled = false;
    // The error number of the first failure, 0 when none, and the file or folder it concerns where it concerns one.
    int firstError = 0;
    CString firstFailedPath;
    // A move whose files stayed because the catalogue could not record it.
    bool catalogueFailed = false;
};

class CPictureFileTransfer {
public:
    CPictureFileTransfer(CPictureCatalog& catalog, CPictureScanner& scanner) : m_catalog(catalog), m_scanner(scanner) {}

    // Copies the files and folders into the folder; a name taken there gives the copy "name (n).ext". A source
    // that has vanished is passed over; any other failure (a full disk, no permission, a folder into itself) ends
    // the copying. The folder is then catalogued with the copies made, a copied folder with its whole tree. A
    // folder that is not there fails every file, and is the failure named.
    FileTransferResult CopyFiles(const std::vector<CString>& paths, const CString& targetFolder);
    // Copies the pictures of a device into the folder as CopyFiles does, but passes over each file the folder
    // holds already, with the same bytes under its name or one of its "name (n).ext" names: a card imported
    // again brings only its new pictures, and a different picture of a taken name still arrives, renamed. The
    // folder is catalogued with the pictures passed over too. A card is wiped once its pictures are in, so each
    // copy is on the disk, bytes and name, before it counts: one that cannot be put there fails.
    FileTransferResult ImportFiles(const std::vector<CString>& paths, const CString& targetFolder);
    // Moves the pictures and folders of folder views into the folder, files and rows together (CFolderMove): all
    // of them, or none when one cannot be moved (its failure is the result's) or the catalogue fails.
    FileTransferResult MoveItems(const std::vector<DropItem>& items, const CString& targetFolder);
    // Moves the files and folders to the trash and removes from the catalogue what went there.
    FileTransferResult DeleteItems(const std::vector<MissingItem>& items);

private:
    FileTransferResult CopyIntoFolder(
        const std::vector<CString>& paths, const CString& targetFolder, CopyDurability durability);
    void CatalogueFolderTree(const CString& folder);

    CPictureCatalog& m_catalog;
    CPictureScanner& m_scanner;
};

// Copies one file into the folder under a free name (see CopyFiles) through a temporary file; 0 and the copy's
// path, or the error number.
int CopyFileIntoFolder(const CString& source, const CString& targetFolder, CString& copyPath);

// Copies the file under the exact name the user chose, through a temporary file beside it; a file that held the
// name goes to the desktop's trash once the copy is whole. The source chosen as its own copy stays as it is. 0,
// or the error number.
int CopyFileAs(const CString& source, const CString& target);

// Puts a finished temporary file, beside the target, under the target's name; a file the name held lends it its
// mode, owner and group and goes to the desktop's trash, where the user can take it back, as it is replaced
// (CTrashedOriginal). A name that a folder holds is refused (EISDIR). 0, or the error number with the target as
// it was; a file that cannot be placed is removed.
int PlaceFileReplacing(const CString& temporary, const CString& target);
// Writes a file under the exact name the user chose: write fills a hidden temporary beside it (0, or the error
// number), which then takes the name as PlaceFileReplacing places it. A failed write leaves no temporary. 0, or
// the error number with the target as it was.
int WriteFileReplacing(const CString& target, const std::function<int(const CString& temporary)>& write);

// Moves a file or folder into the folder under the name, or the first free "name (n).ext" when it is taken, as
// MoveFile does: the file itself, with all it keeps, never replacing anything. 0 and the path it lies at, or the
// error number with the file where it was.
int MoveUnderFreeName(const CString& from, const CString& name, const CString& targetFolder, CString& placed);

// Renames a finished temporary file or folder to the name in the folder, or to the first free "name (n).ext" when
// it is taken; never replaces anything, not even what appeared meanwhile. 0 and the placed path, or the error
// number; what cannot be placed is removed.
int PlaceFileUnderFreeName(const CString& temporary, const CString& name, const CString& targetFolder, CString& placed);
