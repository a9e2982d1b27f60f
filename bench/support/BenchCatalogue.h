#pragma once
// A catalogue of the benchmarks' own in a program folder on disk: the main catalogue object with empty caches and
// queues while it lives; a temporary folder goes with it.

#include "CString.h"

#include <functional>
#include <string>

class CBenchCatalogue {
public:
    explicit CBenchCatalogue(const char* name);
    // The catalogue in the given folder (made when missing), kept when the benchmark ends, so that a later run
    // reuses what an earlier one built there.
    struct Kept {
        std::string folder;
    };
    explicit CBenchCatalogue(Kept kept);
    CBenchCatalogue(const CBenchCatalogue&) = delete;
    CBenchCatalogue& operator=(const CBenchCatalogue&) = delete;
    ~CBenchCatalogue();

    // The program folder, where the catalogue lies; picture files may be written below it.
    CString Folder() const;
    // Whether a run has finished building the kept catalogue (MarkBuilt), so that this one only reuses it.
    bool Built() const;
    void MarkBuilt() const;
    // The folder of the pictures numbered `number` below the program folder, "pictures/fNN/" with its separator.
    CString PictureFolder(int number) const;

private:
    void Open();

    std::string m_folder;
    bool m_kept = false;
};

// Queues the records of one folder's picture files as the folder walk makes them: "IMG_0000.JPG" and on, each with
// the date text the function gives for its number.
void QueueFolder(const CString& folderPath, int pictures, const std::function<CString(int picture)>& dateOf);
// Writes the (empty) files that QueueFolder names, with the last-write time it records for them, so that a walk
// of the folder finds them unchanged.
void WritePictureFiles(const CString& folderPath, int pictures);
// Imports what is queued in one call on the main catalogue, as the walk does; false when the import failed.
bool ImportQueued();

// The process's resident memory in bytes, after the allocator has handed back what it could.
double ResidentBytes();
