// Album additions and face naming: each is one transaction, so a cancel or an error leaves no picture half in
// an album and no face half named; the caches and the windows hear of the change after the commit.

#include "CacheEditor.h"
#include "CatalogCaches.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "FaceList.h"
#include "PictureCatalog.h"

#include <map>
#include <optional>
#include <set>
#include <span>

namespace {

// AddPicturesToAlbum compares these with an item's sourceKind to choose between adding and moving;
// an item of a different kind is skipped.
constexpr int kFolderView = 0;
constexpr int kAlbumView = 1;
constexpr int kPersonView = 3;

// The id is copied out while the read lock is held, so the caller keeps no iterator into the
// shared map. An unknown name gives nullopt.
std::optional<int> CachedAlbumId(const CString& name)
{
    CCacheReadLock lock;
    const auto found = g_albumIdByName.find(name);
    return found == g_albumIdByName.end() ? std::nullopt : std::optional<int>(found->second);
}

// Gives nullopt for a face that is not in the list cache, and AssignFacesToPerson then asks the
// database instead.
std::optional<int> PictureOfListedFace(int faceId)
{
    CFaceListReadLock lock;
    const auto found = g_faceListCache.find(faceId);
    return found == g_faceListCache.end() ? std::nullopt : std::optional<int>(found->second->pictureId);
}

} // namespace

int CPictureCatalog::AddPicturesToAlbum(const std::vector<DropItem>& items, const CString& albumName, int position)
{
    const std::optional<int> album = CachedAlbumId(albumName);
    // An unknown album name ends the call before a transaction is opened, with the same return
    // value as a finished run.
    if (!album)
        return 1;
    const int albumId = *album;
    ICatalogProgressPopup* popup = GetCatalogProgressPopup();
    // Declared outside the try block because the recount after the commit still needs it.
    std::vector<int> oldAlbums;
    try {
        CCatalogTransaction transaction(*this);
        RelationMap pairs;
        CString added;
        CString moved;
        CString kept;
        CString fromPersons;
        // Asks the table rather than the cache, so it also sees rows written earlier in this loop.
        // If picture 7 is dropped twice from a folder, the second pass counts 1 and skips it.
        const auto isInAlbum = [this, albumId](int pictureId) {
            return TableInt(
                       u"Select count(ID) from PIC_ABL_RELATION where PIC_ID = ? and ABL_ID = ?", {pictureId, albumId})
                != 0;
        };
        const auto insertRow = [this, albumId](int pictureId) {
            Execute(u"Insert into PIC_ABL_RELATION (PIC_ID,ABL_ID) values (?,?)", {pictureId, albumId});
        };
        for (const DropItem& item : items) {
            // Cancelling stops between two items, never inside one. The code after the loop still
            // runs, so the items handled so far are listed and committed.
            if (popup && popup->IsCancelled())
                break;
            const int pictureId = item.id;
            bool inserted = false;
            // Drops from a folder or a person only add a row; nothing is removed from the source.
            if (item.sourceKind == kFolderView || item.sourceKind == kPersonView) {
                if (isInAlbum(pictureId))
                    continue;
                (item.sourceKind == kFolderView ? added : fromPersons) += PicListItem(pictureId);
                insertRow(pictureId);
                inserted = true;
            } else if (item.sourceKind == kAlbumView) {
                const int oldAlbum = FirstRelationValue(g_pictureIdToAlbumIds, pictureId);
                // This test has to come before pairs.Add, which brings in the key. It keeps each
                // old album in oldAlbums once, however many of its pictures move.
                if (!pairs.contains(oldAlbum))
                    oldAlbums.push_back(oldAlbum);
                pairs.Add(oldAlbum, pictureId);
                Execute(u"Delete from PIC_ABL_RELATION where PIC_ID = ? and ABL_ID = ?", {pictureId, oldAlbum});
                // The cache is changed only once the delete is final. The ids are captured by
                // value because the loop's locals are gone by then.
                AfterCommit([oldAlbum, pictureId] { RemoveAlbumRelation(oldAlbum, pictureId); });
                // When the target already holds the picture, the move is just the delete above.
                // With picture 7 in albums 2 and 5, moving it from 2 to 5 deletes (7,2), finds
                // (7,5) and adds 7 to kept without a second row.
                if (isInAlbum(pictureId)) {
                    kept += PicListItem(pictureId);
                } else {
                    moved += PicListItem(pictureId);
                    insertRow(pictureId);
                    inserted = true;
                }
            } else {
                continue;
            }
            if (inserted && popup)
                popup->Step();
        }
        // The stored picture lists change in the same transaction as the relation rows, so an
        // exception here undoes both.
        RemovePicturesFromPicLists(oldAlbums, pairs);
        for (const CString* ids : {&added, &moved, &kept, &fromPersons})
            if (!ids->IsEmpty())
                InsertIntoNodePicList(albumId, *ids, position, 1, kAlbumView);
        transaction.Commit();
    } catch (const CSQLite3Exception&) {
        return -1;
    }
    for (const int oldAlbum : oldAlbums)
        RecountAlbumPictures(oldAlbum);
    RecountAlbumPictures(albumId);
    return 1;
}

int CPictureCatalog::AssignFacesToPerson(const PersonRecord& person, const FaceRecord& face)
{
    // The span points at the caller's record without copying it, which is enough because it is
    // used only during this call.
    return AssignFacesToPerson(person, std::span<const FaceRecord>(&face, 1));
}

// The person lists are read and written once a person, however many faces move: naming a selection of hundreds
// of faces stays one short transaction.
int CPictureCatalog::AssignFacesToPerson(const PersonRecord& person, std::span<const FaceRecord> faces)
{
    std::set<int> recounted;
    try {
        CCatalogTransaction transaction(*this);
        // From here on, 0 stands for no person: faces can be set to it, but it gets no picture
        // list.
        const int newPerson = TableInt(u"Select F_ID from FOLDER_INFO where F_KIND = 3 and F_NAME = ?", {person.name});
        // (old person, picture) of every face that moved, and the pictures of the faces that moved.
        std::set<std::pair<int, int>> leftBehind;
        std::set<int> pictures;
        for (const FaceRecord& face : faces) {
            if (newPerson == face.personId)
                continue;
            const int faceId = face.faceId;
            const std::optional<int> listedPicture = PictureOfListedFace(faceId);
            const int pictureId = listedPicture
                ? *listedPicture
                : TableInt(u"Select PIC_ID from PIC_PER_RELATION where ID = ?", {faceId});
            // A record with person 0 may be out of date, so the table decides. If it says 4 and
            // the new person is also 4, the next check skips the face.
            const int oldPerson = face.personId != 0
                ? face.personId
                : TableInt(u"Select PER_ID from PIC_PER_RELATION where ID = ?", {faceId});
            if (oldPerson == newPerson)
                continue;
            Execute(u"Update PIC_PER_RELATION set PER_ID = ? where ID = ?", {newPerson, faceId});
            if (oldPerson != 0)
                leftBehind.emplace(oldPerson, pictureId);
            pictures.insert(pictureId);
            AfterCommit([faceId, pictureId, newPerson] {
                CCacheEditor().SetFacePerson(faceId, pictureId, newPerson);
                SetFaceListPerson(faceId, newPerson);
            });
        }

        // The old person keeps a picture while another of its faces there still shows that person.
        std::map<int, std::vector<int>> leaving;
        // Runs after all the updates, so the count sees the final state. If person 4 has two faces
        // in picture 9 and one moves, the count is 1 and the picture stays; if both move, it is 0
        // and the picture leaves.
        for (const auto& [oldPerson, pictureId] : leftBehind) {
            if (TableInt(
                    u"Select count(ID) from PIC_PER_RELATION where PIC_ID = ? and PER_ID = ?", {pictureId, oldPerson})
                == 0)
                leaving[oldPerson].push_back(pictureId);
        }
        for (const auto& [leavingPerson, left] : leaving) {
            // Copied for the lambda below: not every compiler the project builds with captures a structured binding.
            const int oldPerson = leavingPerson;
            CString list = ReadNodePicList(oldPerson);
            for (const int pictureId : left) {
                RemoveIdFromList(list, pictureId);
                AfterCommit([oldPerson, pictureId] {
                    CCacheEditor().RemoveEveryPair(
                        g_personIdToPictureIds, g_pictureIdToPersonIds, oldPerson, pictureId);
                });
            }
            Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ? and F_KIND = 3", {list, oldPerson});
            recounted.insert(oldPerson);
        }
        // The set holds each picture once, so two moved faces in one picture add it to the list a
        // single time.
        if (newPerson != 0 && !pictures.empty()) {
            CString list = ReadNodePicList(newPerson);
            bool joined = false;
            for (const int pictureId : pictures) {
                // A picture already listed needs neither a list entry nor a cache relation; if
                // this holds for all of them, the list is not rewritten and the new person is not
                // recounted.
                if (PicListContains(list, pictureId))
                    continue;
                list += PicListItem(pictureId);
                joined = true;
                AfterCommit([newPerson, pictureId] { AddPersonRelation(newPerson, pictureId); });
            }
            if (joined) {
                Execute(u"Update FOLDER_INFO set F_PICLIST = ? where F_ID = ? and F_KIND = 3", {list, newPerson});
                recounted.insert(newPerson);
            }
        }
        transaction.Commit();
    } catch (const CSQLite3Exception&) {
        // Rolled back: every face keeps its person.
        return -1;
    }
    // Only persons whose picture list was rewritten are recounted, and only after the commit.
    for (const int personId : recounted)
        RecountPersonPictures(personId);
    return 1;
}
