#pragma once
// What a change on disk does to the catalogue and the main window. The folder monitor's thread hands every change
// it sees here, as one of five actions on a full path; a rename comes as its old name followed by its new name.
// Folders watched for the catalogue (catalogued folders and the folders below a scan root) get the catalogue's
// rules; folders on removable media only tell the main window.

#include "CString.h"

class CPictureCatalog;

// The actions of a change, as the design numbers them.
enum class FileAction { Added = 1, Removed = 2, Modified = 3, OldName = 4, NewName = 5 };

class CFolderChangeRules {
public:
    // The catalogue object of the calling thread, which must outlive the rules.
    explicit CFolderChangeRules(CPictureCatalog& catalogue) : m_catalogue(catalogue) {}

    // The rules of folders watched for the catalogue.
    void OnFileChanged(FileAction action, const CString& path);
    void OnFolderChanged(FileAction action, const CString& path);
    // A picture that moved to another folder is recorded there, under its new name.
    void ApplyFileRename(const CString& oldPath, const CString& newPath);
    // Imports a new picture file when the thumbnail panel shows its folder or its date.
    void ImportNewFile(const CString& path);

    // The rules of removable media: the main window alone hears of the change.
    void OnDriveFileChanged(FileAction action, const CString& path);
    void OnDriveFolderChanged(FileAction action, const CString& path);

private:
    // Removes the picture of a path that is gone for good from the catalogue, and has its cells refreshed.
    void PurgePicture(const CString& path);
    // Removes the catalogued picture at the path whatever its file: a file renamed onto it has replaced it.
    void RemoveReplacedPicture(const CString& path);

    CPictureCatalog& m_catalogue;
    // The old name of the rename whose new name comes next.
    CString m_pendingOldName;
};
