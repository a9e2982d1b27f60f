/*
 * Takes pictures, faces and whole folders out of the catalogue together with what refers to them:
 * blob ranges, relation rows, and the id lists kept as text in FOLDER_INFO. Each removal first
 * reads what it needs from the rows, then records their blob ranges as free, and only then deletes
 * them. RemoveFolders collects the pictures of its folders and passes them to RemovePictures
 * inside its own transaction. The loaders of albums and persons gather node ids and node-picture
 * pairs, from which RemovePicturesFromPicLists rewrites the lists.
 */
#include "CacheEditor.h"
#include "CatalogTransaction.h"
#include "IdListParam.h"
#include "PictureCatalog.h"

// The removals run in one exclusive transaction (or their caller's): a blob range is recorded as free in the
// same commit that deletes the row addressing it, so a crash or an error between the two can never leave a
// live record's range free for reuse.
int CPictureCatalog::RemovePictures(const std::map<int, int>& pictureFolders)
{
    try {
        CCatalogTransaction transaction(*this);
        std::vector<int> pictures;
        std::vector<int> folders;
        std::vector<int> albums;
        std::vector<int> persons;
        RelationMap folderPairs;
        RelationMap albumPairs;
        RelationMap personPairs;
        // The relations are loaded here because the deletes below remove the rows they come from.
        // A folder enters the list once but gets a pair per picture: pictures 7 and 9 in folder 2
        // give folders {2} and the pairs 2-7 and 2-9.
        for (const auto& [picture, folder] : pictureFolders) {
            pictures.push_back(picture);
            if (!folderPairs.contains(folder))
                folders.push_back(folder);
            folderPairs.emplace(folder, picture);
            LoadAlbumIdsOfPicture(albums, albumPairs, picture);
            LoadPersonIdsOfPicture(persons, personPairs, picture);
        }

        // All ids travel as one bound value that json_each unpacks, so the statement text is the
        // same for any number of pictures.
        const SQLite3Params ids{IdListParam(pictures)};
        // These three inserts must precede the deletes, since they copy offset and length from the
        // rows about to go. KIND tells the ranges apart: 0 for the picture's thumbnail, 1 for a
        // face image, 2 for the PIC_CHARA range.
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
        // Has to follow the delete from PICTURE_INFO, which is what leaves a date or tag node
        // without pictures. The test covers every node of the kind, not just those of the removed
        // pictures.
        Execute(u"Delete from FOLDER_INFO where F_KIND = 2 and F_ID not in (Select PIC_DATE_ID from PICTURE_INFO)");
        Execute(u"Delete from FOLDER_INFO where F_KIND = 4 and F_ID not in (Select PIC_TAG_ID from PICTURE_INFO)");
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
        // Faces whose V_ID is the text "NULL", not an SQL null; their TRAIN_INFO rows are deleted,
        // while those in the other list get V_ACT 4.
        std::vector<int> unsent;
        std::vector<int> sent;
        for (const FaceRecord& face : faces) {
            // Person and picture come from the stored row; of the caller's record only faceId is
            // used.
            const int person = TableInt(u"Select PER_ID from PIC_PER_RELATION where ID = ?", {face.faceId});
            const int picture = TableInt(u"Select PIC_ID from PIC_PER_RELATION where ID = ?", {face.faceId});
            all.push_back(face.faceId);
            // A face the web service never heard of leaves no trace; one it knows keeps its row to send the deletion.
            const bool neverSent = TableText(u"Select V_ID from TRAIN_INFO where ID = ?", {face.faceId}) == u"NULL";
            (neverSent ? unsent : sent).push_back(face.faceId);

            // An unnamed face (person 0) has no person list or count to change.
            if (person != 0) {
                // Read anew for each face, so that several faces of one person build on each
                // other: with "7|8|9|", a face in picture 7 leaves "8|9|" and the next, in picture
                // 8, leaves "9|".
                CString list = TableText(u"Select F_PICLIST from FOLDER_INFO where F_ID = ? and F_KIND = 3", {person});
                Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ? and F_KIND = 3",
                    {RemoveIdFromListCopy(list, picture), person});
            }
            CCacheEditor editor;
            editor.RemoveFace(face.faceId, picture);
            if (person != 0) {
                editor.RemoveEveryPair(g_personIdToPictureIds, g_pictureIdToPersonIds, person, picture);
                editor.DecrementPersonPictureCount(person);
            }
        }

        const SQLite3Params allFaces{IdListParam(all)};
        // The thumbnail range (kind 0) is not freed here, as the picture itself stays.
        Execute(u"Insert into CALLBACK_INFO (OFFSET,KIND,LENGTH) \t\t\tselect PIC_FACE_OFFSET,1,PIC_FACE_LENGTH from "
                u"PIC_PER_RELATION where ID in (select value from json_each(?))",
            allFaces);
        Execute(u"Insert into CALLBACK_INFO (OFFSET,KIND,LENGTH) \t\t\tselect PIC_CHARA_OFFSET,2,PIC_CHARA_LENGTH from "
                u"PIC_PER_RELATION where ID in (select value from json_each(?))",
            allFaces);
        Execute(u"Delete from PIC_PER_RELATION where ID in (select value from json_each(?))", allFaces);
        Execute(u"Delete from TRAIN_INFO where ID in (select value from json_each(?))", {IdListParam(unsent)});
        Execute(u"Update TRAIN_INFO set V_ACT = 4 where ID in (select value from json_each(?))", {IdListParam(sent)});
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::RemoveFolders(const std::vector<int>& folderIds)
{
    try {
        CCatalogTransaction transaction(*this);
        const SQLite3Params ids{IdListParam(folderIds)};
        std::map<int, int> pictureFolders;
        for (CSQLite3Cursor rows = QueryText(
                 u"Select PIC_ID,PIC_DIR_ID from PICTURE_INFO where PIC_DIR_ID in (select value from json_each(?))",
                 ids);
             !rows.AtEnd(); rows.Step())
            pictureFolders.emplace(rows.FieldInt(0), rows.FieldInt(1));
        // RemovePictures catches its own exceptions and reports by value, so the result must be
        // tested; otherwise the folder rows would be deleted and committed although their pictures
        // had not been removed.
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

CString CPictureCatalog::GetNodePicList(int nodeId)
{
    try {
        CSQLite3Cursor row = QueryText(u"Select F_PICLIST from FOLDER_INFO where F_ID = ?", {nodeId});
        // A node id without a row gives the empty text, just like a node whose list is empty.
        return row.AtEnd() ? CString() : row.FieldString(0);
    } catch (const CSQLite3Exception&) {
        return {};
    }
}

// Each node's list is read and written once, with all its pictures taken out in between: "7|8|9|"
// with the pairs 2-7 and 2-9 leaves "8|" for node 2.
void CPictureCatalog::RemovePicturesFromPicLists(const std::vector<int>& nodeIds, const RelationMap& pairs)
{
    try {
        for (int node : nodeIds) {
            CString list = GetNodePicList(node);
            const auto [first, last] = pairs.equal_range(node);
            for (auto pair = first; pair != last; ++pair)
                RemoveIdFromList(list, pair->second);
            Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ?", {list, node});
        }
    } catch (const CSQLite3Exception&) {
        // The nodes written so far stay written.
    }
}

namespace {

// Adds to both containers, so a caller can pass the same ones for picture after picture. The test
// for a known node must come before the emplace, or no node would ever enter nodeIds. Picture 7 in
// albums 3 and 4, then picture 9 in album 3, give nodeIds {3, 4} and three pairs.
void LoadNodesOfPicture(
    CPictureCatalog& catalog, const std::string& query, std::vector<int>& nodeIds, RelationMap& pairs, int pictureId)
{
    try {
        for (CSQLite3Cursor rows = catalog.Query(query, {pictureId}); !rows.AtEnd(); rows.Step()) {
            const int node = rows.FieldInt(0);
            if (!pairs.contains(node))
                nodeIds.push_back(node);
            pairs.emplace(node, pictureId);
        }
    } catch (const CSQLite3Exception&) {
        // What was added so far stays.
    }
}

} // namespace

void CPictureCatalog::LoadAlbumIdsOfPicture(std::vector<int>& albumIds, RelationMap& pairs, int pictureId)
{
    LoadNodesOfPicture(
        *this, "Select distinct ABL_ID from PIC_ABL_RELATION where PIC_ID = ?", albumIds, pairs, pictureId);
}

void CPictureCatalog::LoadPersonIdsOfPicture(std::vector<int>& personIds, RelationMap& pairs, int pictureId)
{
    // A person may have several faces in one picture; distinct keeps that to one pair.
    LoadNodesOfPicture(
        *this, "Select distinct PER_ID from PIC_PER_RELATION where PIC_ID = ?", personIds, pairs, pictureId);
}

int CPictureCatalog::CountAlbumPictures(int albumId)
{
    // There is no catch here, so a catalogue error reaches the caller.
    return TableInt(u"Select count(distinct PIC_ID) from PIC_ABL_RELATION where \t\tABL_ID = ?", {albumId});
}
