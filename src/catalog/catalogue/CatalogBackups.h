#pragma once
// The four catalogue files ("MltTb.db" and the three blob files) and their ".bak" copies during an upgrade.
// A catalogue file is deleted only while every backup is known whole and on the disk, and a backup is deleted only
// once its file is known to be back on the disk (or converted), so that no failure, kill or power cut loses the
// user's catalogue.

#include "CString.h"
#include "CatalogUpgrade.h"

#include <vector>

class CCatalogBackups {
public:
    explicit CCatalogBackups(IUpgradeFileOperations& files);

    // Copies every existing catalogue file to its ".bak" path, replacing an older backup, and checks each copy:
    // its length must equal the file's and it must open. A missing file counts as backed up. False when any
    // copy failed or came out short, or the backups could not be put on the disk.
    bool MakeAll();
    // After a successful conversion.
    void DeleteBackups();
    // Deletes every catalogue file that was backed up; false when a delete failed.
    bool DeleteCatalogueFiles();
    // Copies every backup back over its file, deleting each backup that came back whole once the files are on the
    // disk.
    void RestoreAll();

private:
    struct Entry {
        CString file;
        CString backup;
        bool backedUp = false;
    };
    bool IsWholeCopy(const CString& copy, const CString& original);

    IUpgradeFileOperations& m_files;
    const CString m_folder;
    std::vector<Entry> m_entries;
};
