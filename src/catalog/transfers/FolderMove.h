#pragma once
// CFolderMove: moves picture files and folders into a folder and records the move in the catalogue, as one unit.
// Before the first file moves, a journal beside the catalogue names the move; it goes once the catalogue has
// recorded it. A file that cannot be moved sends the ones moved before it back; a catalogue that cannot record
// the move does the same. Should the process end between the files and the catalogue, the next start finds the
// journal and records what lies at its new place (CompleteInterruptedMove): files and catalogue agree either way.

#include "CString.h"
#include "CatalogRecords.h"

#include <span>
#include <vector>

class CPictureCatalog;

// What moves a file or folder; tests put a stand-in in its place.
class IFileMover {
public:
    virtual ~IFileMover() = default;
    // False with errno saying why when the file stays where it was.
    virtual bool Move(const CString& from, const CString& to) = 0;
};

// The file system's own move, which never replaces what lies at the target.
class CFileSystemMover : public IFileMover {
public:
    bool Move(const CString& from, const CString& to) override;
};

class CFolderMove {
public:
    static constexpr int kMoved = 1;
    static constexpr int kNothingMoved = 0;

    CFolderMove(CPictureCatalog& catalog, IFileMover& mover) : m_catalog(catalog), m_mover(mover) {}

    // What the last Run did: the files and folders it moved, or the one that would not move and why.
    struct Report {
        int moved = 0;
        // Empty, and the error 0, unless a file or folder could not be moved (rather than the catalogue failing).
        CString failedPath;
        int error = 0;
    };

    // Moves the pictures and folders of folder views into the folder (a cancel of the progress popup moves no
    // further item). An item that lies in the folder already stays as it is. kMoved when every item that was
    // moved is recorded; kNothingMoved when nothing changed because a file could not be moved or the catalogue
    // failed.
    int Run(const std::vector<DropItem>& items, const CString& targetFolder);
    const Report& LastReport() const { return m_report; }
    // At start-up: records the move that a journal left, then drops the journal.
    static void CompleteInterruptedMove(CPictureCatalog& catalog);

private:
    struct Step {
        CString from;
        CString to;
    };
    // The items that move, each with its step: not those that lie in the folder already. False when the catalogue
    // cannot tell where the pictures lie.
    bool PlanSteps(const std::vector<DropItem>& items, const CString& targetFolder, std::vector<DropItem>& movable,
        std::vector<Step>& steps) const;
    // Sends the moved files back, last first; false when one of them could not go back.
    bool Undo(std::span<const Step> done);

    CPictureCatalog& m_catalog;
    IFileMover& m_mover;
    Report m_report;
};

// Whether the file or folder lies directly in the folder, however either path is spelled (a link, a trailing
// separator); false when either cannot be looked at.
bool LiesInFolder(const CString& path, const CString& folder);
