#include "CacheEditor.h"
#include "CatalogTransaction.h"
#include "FaceList.h"
#include "IdListParam.h"
#include "PictureCatalog.h"
#include "VolumeMounts.h"

#include <set>
#include <utility>

// The removals run in one exclusive transaction (or their caller's): a blob range is recorded as free in the
// same commit that deletes the row addressing it, so a crash or an error between the two can never leave a
// live record's range free for reuse.
int CPictureCatalog::RemovePictures(const std::map<int, int>& pictureFolders)
{
    if (pictureFolders.empty())
        return 1;
    try {
        CCatalogTransaction transaction(*this);
        std::vector<int> pictures;
        std::vector<int> folders;
        std::vector<int> albums;
        std::vector<int> persons;
        RelationMap folderPairs;
        RelationMap albumPairs;
        RelationMap personPairs;
        for (const auto& [picture, folder] : pictureFolders) {
            pictures.push_back(picture);
            if (!folderPairs.contains(folder))
                folders.push_back(folder);
            folderPairs.Add(folder, picture);
            LoadAlbumIdsOfPicture(albums, albumPairs, picture);
            LoadPersonIdsOfPicture(persons, personPairs, picture);
        }

        const SQLite3Params ids{IdListParam(pictures)};
        Execute(u"Insert into CALLBACK_INFO (OFFSET,KIND,LENGTH) \t\t\tselect PIC_OFFSET,0,PIC_LENGTH from "
                u"PICTURE_INFO where PIC_ID in (select value from json_each(?))",
            ids);
        Execute(u"Insert into CALLBACK_INFO (OFFSET,KIND,LENGTH) \t\t\tselect PIC_FACE_OFFSET,1,PIC_FACE_LENGTH from "
                u"PIC_PER_RELATION where PIC_ID in (select value from json_each(?))",
            ids);
        Execute(u"Insert into CALLBACK_INFO (OFFSET,KIND,LENGTH) \t\t\tselect PIC_CHARA_OFFSET,2,PIC_CHARA_LENGTH from "
                u"PIC_PER_RELATION where PIC_ID in (select value from json_each(?))",
            ids);
        // Every face of the pictures, sent to the web service or not, keeps its row marked deleted.
        Execute(u"Update TRAIN_INFO set V_ACT = 4 where ID in \t\t\t(Select ID from PIC_PER_RELATION where PIC_ID in "
                u"(select value from json_each(?)))",
            ids);
        Execute(u"Delete from PICTURE_INFO where PIC_ID in (select value from json_each(?))", ids);
        Execute(u"Delete from WEB_PICTURE_INFO where PIC_ID in (select value from json_each(?))", ids);
        Execute(u"Delete from PIC_ABL_RELATION where PIC_ID in (select value from json_each(?))", ids);
        Execute(u"Delete from PIC_PER_RELATION where PIC_ID in (select value from json_each(?))", ids);

        RemovePicturesFromPicLists(folders, folderPairs);
        RemovePicturesFromPicLists(albums, albumPairs);
        RemovePicturesFromPicLists(persons, personPairs);
        Execute(u"Delete from FOLDER_INFO where F_KIND = 2 and F_ID not in (Select PIC_DATE_ID from PICTURE_INFO)");
        DeleteUnusedTagNodes();
        // SQLite hands a freed id out again: nothing of the removed pictures may stay cached, not even a pair of
        // a picture that was never loaded, or a new picture would turn up in its albums.
        AfterCommit([this, pictures, albums, persons] {
            {
                CCacheEditor editor;
                for (int picture : pictures) {
                    editor.RemovePicture(picture);
                    editor.RemovePicturePairs(picture);
                }
            }
            for (int album : albums)
                RecountAlbumPictures(album);
            for (int person : persons)
                RecountPersonPictures(person);
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::DeleteFaces(const std::vector<FaceRecord>& faces)
{
    try {
        CCatalogTransaction transaction(*this);
        std::vector<int> all;
        std::vector<int> unsent;
        std::vector<int> sent;
        // The named pictures whose person may lose them: (person, picture).
        std::set<std::pair<int, int>> named;
        for (const FaceRecord& face : faces) {
            const int person = TableInt(u"Select PER_ID from PIC_PER_RELATION where ID = ?", {face.faceId});
            const int picture = TableInt(u"Select PIC_ID from PIC_PER_RELATION where ID = ?", {face.faceId});
            all.push_back(face.faceId);
            // A face the web service never heard of leaves no trace; one it knows keeps its row to send the deletion.
            const bool neverSent = TableText(u"Select V_ID from TRAIN_INFO where ID = ?", {face.faceId}) == u"NULL";
            (neverSent ? unsent : sent).push_back(face.faceId);
            // An unnamed face (person 0) has no person list or count to change.
            if (person != 0)
                named.emplace(person, picture);
            AfterCommit([faceId = face.faceId, picture] { CCacheEditor().RemoveFace(faceId, picture); });
        }

        const SQLite3Params allFaces{IdListParam(all)};
        Execute(u"Insert into CALLBACK_INFO (OFFSET,KIND,LENGTH) \t\t\tselect PIC_FACE_OFFSET,1,PIC_FACE_LENGTH from "
                u"PIC_PER_RELATION where ID in (select value from json_each(?))",
            allFaces);
        Execute(u"Insert into CALLBACK_INFO (OFFSET,KIND,LENGTH) \t\t\tselect PIC_CHARA_OFFSET,2,PIC_CHARA_LENGTH from "
                u"PIC_PER_RELATION where ID in (select value from json_each(?))",
            allFaces);
        Execute(u"Delete from PIC_PER_RELATION where ID in (select value from json_each(?))", allFaces);
        Execute(u"Delete from TRAIN_INFO where ID in (select value from json_each(?))", {IdListParam(unsent)});
        Execute(u"Update TRAIN_INFO set V_ACT = 4 where ID in (select value from json_each(?))", {IdListParam(sent)});
        // A picture leaves its person only with the last of that person's faces in it.
        for (const std::pair<int, int>& pair : named) {
            const int person = pair.first;
            const int picture = pair.second;
            if (TableInt(u"Select count(ID) from PIC_PER_RELATION where PIC_ID = ? and PER_ID = ?", {picture, person})
                > 0)
                continue;
            RemovePictureFromPersonList(person, picture);
            AfterCommit([person, picture] {
                CCacheEditor editor;
                editor.RemoveEveryPair(g_personIdToPictureIds, g_pictureIdToPersonIds, person, picture);
                editor.DecrementPersonPictureCount(person);
            });
        }
        AfterCommit([all] { RemoveFromFaceList(all); });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::RemoveFolders(const std::vector<int>& folderIds)
{
    if (folderIds.empty())
        return 1;
    try {
        CCatalogTransaction transaction(*this);
        const SQLite3Params ids{IdListParam(folderIds)};
        std::map<int, int> pictureFolders;
        for (CSQLite3Cursor rows = QueryText(
                 u"Select PIC_ID,PIC_DIR_ID from PICTURE_INFO where PIC_DIR_ID in (select value from json_each(?))",
                 ids);
             !rows.AtEnd(); rows.Step())
            pictureFolders.emplace(rows.FieldInt(0), rows.FieldInt(1));
        if (RemovePictures(pictureFolders) != 1)
            return -1;
        Execute(u"Delete from FOLDER_INFO where F_ID in (select value from json_each(?))", ids);
        // The favourites that point to the folders go too; sub-folders are rows of their own and stay.
        Execute(u"Delete from SC_INFO where DIR_ID in (select value from json_each(?))", ids);
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::RemoveFolderByPath(const FolderRecord& folder)
{
    const int folderId = GetFolderIdByPath(folder.path);
    if (folderId < 1)
        return 1;
    try {
        CCatalogTransaction transaction(*this);
        if (RemoveFolders({folderId}) != 1)
            return -1;
        AfterCommit([folderId] { RemoveFolderFromCaches(folderId); });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::RemoveFolderTree(const CString& path)
{
    std::vector<int> folderIds;
    GetFolderIdsUnderPath(path, folderIds);
    if (folderIds.empty())
        return 1;
    try {
        CCatalogTransaction transaction(*this);
        if (RemoveFolders(folderIds) != 1)
            return -1;
        AfterCommit([folderIds] {
            for (const int folderId : folderIds)
                RemoveFolderFromCaches(folderId);
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// The monitor reports what it no longer sees; only what is gone for good goes, the rest stays for a later look.
int CPictureCatalog::PurgeMissingItems(const std::vector<MissingItem>& items)
{
    const CMountedVolumes volumes;
    try {
        CCatalogTransaction transaction(*this);
        std::map<int, int> pictureFolders;
        for (const MissingItem& item : items) {
            if (!volumes.HasVanished(item.path))
                continue;
            if (!item.isPicture) {
                if (RemoveFolderTree(item.path) != 1)
                    return -1;
                continue;
            }
            int folderId = FirstRelationValue(g_pictureIdToFolderIds, item.id);
            if (folderId == 0)
                folderId = TableInt(u"Select PIC_DIR_ID from PICTURE_INFO where PIC_ID = ?", {item.id});
            pictureFolders.emplace(item.id, folderId);
        }
        if (RemovePictures(pictureFolders) != 1)
            return -1;
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}
