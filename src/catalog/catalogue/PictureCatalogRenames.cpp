/*
 * Changes names and details of persons, albums, pictures and folders in the catalogue's tables and
 * carries the same change into the shared in-memory caches. Person and album names are trimmed,
 * then checked against the cached names. The database is written first and the caches follow,
 * either directly after the statement or through an action registered to run after the commit, so
 * a failed statement leaves them as they were. Batch renames are handed to CBatchRename.
 */
#include "BatchRename.h"
#include "CacheEditor.h"
#include "CatalogTransaction.h"
#include "DateText.h"
#include "FileSystem.h"
#include "PictureCatalog.h"

namespace {

// Callers tell three results apart: 0 for renamed, 1 for a name already in use, and -1, returned
// from the catch blocks, for a database error.
constexpr int kNameTaken = 1;
constexpr int kRenamed = 0;

// A name as the renames store it: without blanks at either end.
CString StoredName(CString name)
{
    name.Trim(u' ');
    return name;
}

// Leaves *id untouched when the name is missing; RenamePerson relies on this to keep its preset 0.
bool IsCachedName(const std::map<CString, int>& idByName, const CString& name, int* id = nullptr)
{
    // Held until return, so the iterator stays valid while the id is copied out.
    CCacheReadLock lock;
    const auto found = idByName.find(name);
    if (found == idByName.end())
        return false;
    if (id)
        *id = found->second;
    return true;
}

} // namespace

int CPictureCatalog::RenamePerson(CString oldName, CString newName)
{
    oldName = StoredName(oldName);
    newName = StoredName(newName);
    // The old name is not exempt: renaming cached "Anna" to "Anna " trims to the same name and
    // gives 1.
    if (IsCachedName(g_personIdByName, newName))
        return kNameTaken;
    // A person that is not cached has id 0 here, and no row changes.
    int personId = 0;
    IsCachedName(g_personIdByName, oldName, &personId);
    try {
        Execute(u"Update FOLDER_INFO set F_NAME = ? where F_ID = ?", {newName, personId});
        if (personId != 0)
            CCacheEditor().RenamePerson(personId, newName);
        return kRenamed;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// The row is found by its old name, so an album that is not cached is renamed too.
int CPictureCatalog::RenameAlbum(CString oldName, CString newName)
{
    oldName = StoredName(oldName);
    newName = StoredName(newName);
    if (IsCachedName(g_albumIdByName, newName))
        return kNameTaken;
    try {
        Execute(u"Update FOLDER_INFO set F_NAME = ? where F_KIND =1 and F_NAME = ?", {newName, oldName});
        // Reached only if the statement did not throw.
        CCacheEditor().RenameAlbum(oldName, newName);
        return kRenamed;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::UpdateAlbum(const CString& oldName, const AlbumRecord& album)
{
    const CString from = StoredName(oldName);
    const CString to = StoredName(album.name);
    // An unchanged name is in the cache as the album's own, so it must not count as taken.
    const bool taken = from != to && IsCachedName(g_albumIdByName, to);
    try {
        CCatalogTransaction transaction(*this);
        // A taken name skips only the rename. Changing "Rome" to an existing "Paris" still stores
        // place, time and description, keeps "Rome" and returns 1.
        if (from != to && !taken) {
            Execute(u"Update FOLDER_INFO set F_NAME = ? where F_KIND =1 and F_NAME = ?", {to, from});
            // The action holds its own copies of the strings, since it runs later than this line.
            AfterCommit([from, to] { CCacheEditor().RenameAlbum(from, to); });
        }
        Execute(u"Update FOLDER_INFO set F_PLACE =?,F_CREATE_TIME=?,F_DES=? where F_KIND = 1 and F_ID = ?",
            {album.place, album.createTime, album.description, album.albumId});
        AfterCommit([album] {
            CCacheEditor().SetAlbumProperties(album.albumId, album.place, album.createTime, album.description);
        });
        transaction.Commit();
        return taken ? kNameTaken : kRenamed;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// The row is found by personId; oldName serves only to tell whether the name changed.
int CPictureCatalog::UpdatePerson(const CString& oldName, const PersonRecord& person)
{
    const CString from = StoredName(oldName);
    const CString to = StoredName(person.name);
    const bool taken = from != to && IsCachedName(g_personIdByName, to);
    try {
        CCatalogTransaction transaction(*this);
        if (from != to && !taken) {
            Execute(u"Update FOLDER_INFO set F_NAME = ? where F_KIND = 3 and F_ID = ?", {to, person.personId});
            AfterCommit([personId = person.personId, to] { CCacheEditor().RenamePerson(personId, to); });
        }
        Execute(
            u"Update FOLDER_INFO set F_DES =? where F_KIND = 3 AND F_ID = ?", {person.description, person.personId});
        AfterCommit([person] { CCacheEditor().SetPersonDescription(person.personId, person.description); });
        transaction.Commit();
        return taken ? kNameTaken : kRenamed;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::RenamePictureFile(const std::vector<BatchRenameEntry>& entries, std::vector<int>* renamedIds)
{
    // Declared before the CBatchRename temporary, so it outlives the run that uses it.
    CFileSystemMover mover;
    return CBatchRename(*this, mover).Run(entries, renamedIds);
}

// The new path lies in the same folder: only the file name changes.
int CPictureCatalog::UpdatePictureFileName(const CString& oldPath, const CString& newPath)
{
    try {
        const int pictureId = GetPictureIdByPath(oldPath);
        CCatalogTransaction transaction(*this);
        WritePictureFileName(pictureId, oldPath, newPath);
        transaction.Commit();
        return pictureId;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// Opens no transaction and catches nothing: the caller's transaction joins both updates and the
// cache action, and its handler receives the exception.
void CPictureCatalog::WritePictureFileName(int pictureId, const CString& oldPath, const CString& newPath)
{
    Execute(u"Update PICTURE_INFO set PIC_FILENAME = ? where PIC_ID = ?", {PathFileName(newPath), pictureId});
    // The web synchronisation sees that the picture changed today.
    Execute(u"Update WEB_PICTURE_INFO set PIC_TAG_UPDATETIME =? where PIC_ID = ?",
        {static_cast<long long>(DateTextToTime(GetTodayText())), pictureId});
    AfterCommit([pictureId, oldPath, newPath] { CCacheEditor().RenamePicture(pictureId, oldPath, newPath); });
}

// Folders below keep their texts here; the folder's own pictures are found under the new path at once.
int CPictureCatalog::RenameFolderPath(const CString& oldPath, const CString& newPath)
{
    // Folder names are stored with the separator at the end, so "/photos/2020" has to become
    // "/photos/2020/" before the look-up and the update.
    const CString oldFolder = PathWithTrailingSeparator(oldPath);
    const CString newFolder = PathWithTrailingSeparator(newPath);
    try {
        const int folderId = GetFolderIdByPath(oldFolder);
        // A folder that is not catalogued needs no change and counts as success.
        if (folderId < 1)
            return 1;
        Execute(u"Update FOLDER_INFO set F_NAME = ? where F_ID = ?", {newFolder, folderId});
        CCacheEditor().MoveFolderPictures(folderId, oldFolder, newFolder);
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

bool CPictureCatalog::IsValidFileName(const CString& name)
{
    // The loop also visits the literal's terminating null, which the test for 0 skips.
    for (const char16_t forbidden : u"/\\:*?\"><|")
        if (forbidden != 0 && name.Find(forbidden) >= 0)
            return false;
    return true;
}
