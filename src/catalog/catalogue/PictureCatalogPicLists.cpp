/*
 * Maintains F_PICLIST, the text list that holds a node's pictures in their order, and reads the
 * relation tables that link pictures to albums and persons. Most edits read the whole list, change
 * the text and write it back; where lists are shared or several steps belong together, this
 * happens in one transaction. The cached pairs of node and picture are rebuilt from the new list
 * only after the commit.
 */
#include "CacheEditor.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "PictureCatalog.h"

namespace {

// The person statements below write kind 3 out in their SQL, so it must stay equal to kPersonKind.
constexpr int kFolderKind = 0;
constexpr int kAlbumKind = 1;
constexpr int kPersonKind = 3;

} // namespace

// A missing node and an empty list both give an empty string. Errors are thrown, which the
// functions that write a list back rely on: an empty list read by mistake would erase the stored
// one.
CString CPictureCatalog::ReadNodePicList(int nodeId)
{
    CSQLite3Cursor row = QueryText(u"Select F_PICLIST from FOLDER_INFO where F_ID = ?", {nodeId});
    return row.AtEnd() ? CString() : row.FieldString(0);
}

void CPictureCatalog::AppendToNodePicList(int nodeId, const CString& ids)
{
    // Kept: every import appends to its folders' lists.
    ExecuteKept("Update FOLDER_INFO set F_PICLIST = ifnull(F_PICLIST,'') || ? where F_ID = ?", {ids, nodeId});
}

bool CPictureCatalog::AddPictureToPersonList(int personId, int pictureId)
{
    const CString list = ReadNodePicList(personId);
    // Keeps an id from entering the list twice; false tells the caller that nothing was written.
    if (PicListContains(list, pictureId))
        return false;
    Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ? and F_KIND = 3",
        {list + PicListItem(pictureId), personId});
    return true;
}

void CPictureCatalog::RemovePictureFromPersonList(int personId, int pictureId)
{
    CString list = ReadNodePicList(personId);
    RemoveIdFromList(list, pictureId);
    Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ? and F_KIND = 3", {list, personId});
}

CString CPictureCatalog::GetNodePicList(int nodeId)
{
    try {
        return ReadNodePicList(nodeId);
    } catch (const CSQLite3Exception&) {
        // Within a transaction the error is passed on, so that an unreadable list is not taken for
        // an empty one. Elsewhere the caller gets an empty list.
        RethrowInsideTransaction();
        return {};
    }
}

// A list that several threads extend is read and written back in one transaction, so that no addition made in
// between is lost. The error goes to the caller: its own rows must not be kept without the lists that match them.
void CPictureCatalog::RemovePicturesFromPicLists(const std::vector<int>& nodeIds, const RelationMap& pairs)
{
    CCatalogTransaction transaction(*this);
    for (int node : nodeIds) {
        std::vector<int> pictureIds;
        // With nodes 5 and 7 and the pairs 5-12, 5-14 and 7-12, node 5 loses pictures 12 and 14
        // and node 7 loses 12. A node found only in pairs is not touched.
        const auto [first, last] = pairs.equal_range(node);
        for (auto pair = first; pair != last; ++pair)
            pictureIds.push_back(pair->second);
        CString list = ReadNodePicList(node);
        RemoveIdsFromList(list, std::move(pictureIds));
        Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ?", {list, node});
    }
    transaction.Commit();
}

namespace {

// Can be called for one picture after another with the same containers. If picture 12 is in albums
// 3 and 4 and picture 13 in album 3, nodeIds ends as 3, 4 and pairs holds three entries, the form
// RemovePicturesFromPicLists takes.
void LoadNodesOfPicture(
    CPictureCatalog& catalog, const std::string& query, std::vector<int>& nodeIds, RelationMap& pairs, int pictureId)
{
    try {
        for (CSQLite3Cursor rows = catalog.Query(query, {pictureId}); !rows.AtEnd(); rows.Step()) {
            const int node = rows.FieldInt(0);
            // Must come before the Add below, after which the node would always count as known.
            if (!pairs.contains(node))
                nodeIds.push_back(node);
            pairs.Add(node, pictureId);
        }
    } catch (const CSQLite3Exception&) {
        catalog.RethrowInsideTransaction();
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
    LoadNodesOfPicture(
        *this, "Select distinct PER_ID from PIC_PER_RELATION where PIC_ID = ?", personIds, pairs, pictureId);
}

int CPictureCatalog::CountAlbumPictures(int albumId)
{
    return TableInt(u"Select count(distinct PIC_ID) from PIC_ABL_RELATION where \t\tABL_ID = ?", {albumId});
}

int CPictureCatalog::CountPersonPictures(int personId)
{
    // Distinct, because a picture with two faces of the same person has two relation rows but
    // counts once.
    return TableInt(u"Select count(distinct PIC_ID) from PIC_PER_RELATION where \t\tPER_ID = ?", {personId});
}

// Takes the pictures out of the list and puts them back together at position, which names a
// picture. With list 1,2,3,4, pictures 4,2 and position 3, the list shrinks to 1,3 and "4,2" goes
// in at 3, in the order given.
int CPictureCatalog::ReorderNodePictures(int nodeId, int nodeKind, const std::vector<int>& pictureIds, int position)
{
    try {
        CCatalogTransaction transaction(*this);
        CString list = ReadNodePicList(nodeId);
        CString moved;
        for (const int pictureId : pictureIds) {
            // The picture at position stays, as it is the anchor for the others. Ids not in the
            // list are skipped, and so is a repeated id, which has already been taken out.
            if (pictureId == position || !PicListContains(list, pictureId))
                continue;
            RemoveIdFromList(list, pictureId);
            moved += PicListItem(pictureId);
        }
        if (moved.IsEmpty())
            return 1;
        // The shortened list has to be stored first, because InsertIntoNodePicList reads it from
        // the table again.
        Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ?", {list, nodeId});
        InsertIntoNodePicList(nodeId, moved, position, 1, nodeKind);
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// Errors reach the caller, so its own transaction fails along with the list. refreshRelations of 0
// changes the stored list but leaves the cached pairs alone.
void CPictureCatalog::InsertIntoNodePicList(
    int nodeId, const CString& ids, int position, int refreshRelations, int nodeKind)
{
    CCatalogTransaction transaction(*this);
    CString list = ReadNodePicList(nodeId);
    InsertIdsIntoList(list, ids, position);
    Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ?", {list, nodeId});
    if (refreshRelations != 0)
        AfterCommit([nodeId, list, nodeKind] {
            // The node's cached pairs become those of its new list, in one step that no reader sees half-done.
            CCacheEditor editor;
            switch (nodeKind) {
            case kFolderKind:
                // The old pairs go first, so that a picture no longer in the list does not stay
                // linked to the node. Each kind has two maps, one for each direction, and both
                // must change together.
                editor.RemoveFolderPairs(nodeId);
                editor.AddPicListPairs(g_folderIdToPictureIds, g_pictureIdToFolderIds, nodeId, list);
                break;
            case kAlbumKind:
                editor.RemoveNodePairs(g_albumIdToPictureIds, g_pictureIdToAlbumIds, nodeId);
                editor.AddPicListPairs(g_albumIdToPictureIds, g_pictureIdToAlbumIds, nodeId, list);
                break;
            case kPersonKind:
                editor.RemoveNodePairs(g_personIdToPictureIds, g_pictureIdToPersonIds, nodeId);
                editor.AddPicListPairs(g_personIdToPictureIds, g_pictureIdToPersonIds, nodeId, list);
                break;
            default:
                break;
            }
        });
    transaction.Commit();
}
