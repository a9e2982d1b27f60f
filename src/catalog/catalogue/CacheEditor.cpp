/*
 * Edits the in-memory catalogue as one locked unit: an editor takes the cache lock when
 * constructed and keeps it until destroyed. The records lie in lists, and maps by id hold
 * iterators into them, so a record and its index entries must be added and removed together.
 * Membership in folders, albums, persons, dates and tags is kept as pairs of mirrored maps, one
 * for each direction. Changes that windows must show are queued as notices and delivered by the
 * destructor after it has released the lock. The free functions here read the same maps but take
 * no lock themselves.
 */
#include "CacheEditor.h"

#include "CatalogWindows.h"
#include "FileSystem.h"
#include "NameIndexLetter.h"

#include <algorithm>
#include <cstdint>

namespace {

// A key above every key held, as a new picture's id is, is told from the last entry, without a walk from the root
// of a map with an entry per picture.
template <typename Map>
bool IsAboveEveryKey(const Map& map, int key)
{
    // The empty test must come first, since an empty map has no last entry to read.
    return map.empty() || map.rbegin()->first < key;
}

} // namespace

// Returns 0 when the key has no value, so 0 cannot be told from a stored 0. With several values it
// gives the first in the map's order.
int FirstRelationValueOf(const RelationMap& map, int key)
{
    const auto [first, last] = map.equal_range(key);
    return first == last ? 0 : first->second;
}

CCacheEditor::CCacheEditor() : m_lock(g_catalogCacheLock) {}

CCacheEditor::~CCacheEditor()
{
    // The editor gives up its lock before any window is called, so the windows do not do their
    // updates under it, and they find the edits complete.
    m_lock.unlock();
    Deliver();
}

void CCacheEditor::Deliver() const
{
    // Notices go out in the order they were queued. The window is looked up anew for each one, and
    // a notice whose window does not exist is dropped.
    for (const Notice& notice : m_notices) {
        switch (notice.kind) {
        case Notice::Kind::DateAdded:
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                mainWindow->AddDateToDateTree(notice.text);
            break;
        case Notice::Kind::DateRemoved:
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                mainWindow->RemoveDateFromDateTree(notice.text);
            break;
        case Notice::Kind::TagAdded:
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                mainWindow->AddTagToTagTree(notice.text);
            break;
        case Notice::Kind::TagRemoved:
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                mainWindow->RemoveTagFromTagTree(notice.text);
            break;
        case Notice::Kind::AlbumChanged:
            if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
                panel->NotifyAlbumChanged(notice.id);
            break;
        case Notice::Kind::PersonChanged:
            if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
                panel->NotifyPersonChanged(notice.id);
            break;
        }
    }
}

// Adds a membership to both directions, or to neither if it is already there. Only the picture's
// side is checked, which relies on the two maps mirroring each other.
void CCacheEditor::AddPair(RelationMap& groupToPictures, RelationMap& pictureToGroups, int group, int picture)
{
    if (pictureToGroups.Holds(picture, group))
        return;
    groupToPictures.Add(group, picture);
    pictureToGroups.Add(picture, group);
}

// Takes away one occurrence from each direction, so a pair held twice remains once.
// RemoveEveryPair is the one that clears duplicates.
void CCacheEditor::RemoveFirstPair(RelationMap& groupToPictures, RelationMap& pictureToGroups, int group, int picture)
{
    groupToPictures.EraseFirst(group, picture);
    pictureToGroups.EraseFirst(picture, group);
}

void CCacheEditor::RemoveEveryPair(RelationMap& groupToPictures, RelationMap& pictureToGroups, int group, int picture)
{
    groupToPictures.EraseEvery(group, picture);
    pictureToGroups.EraseEvery(picture, group);
}

// Detaches all pictures from one group. The group's own list tells which pictures to visit, so it
// is erased last. No picture count changes and no notice is queued here.
void CCacheEditor::RemoveNodePairs(RelationMap& groupToPictures, RelationMap& pictureToGroups, int group)
{
    for (int picture : groupToPictures.ValuesOf(group))
        pictureToGroups.EraseEvery(picture, group);
    groupToPictures.EraseKey(group);
}

// Reads picture ids that are each closed by a bar and returns the number of pieces read. For
// "12|7|" it adds 12 and 7 and returns 2; for "12|7" the 7 has no closing bar and is ignored. The
// result counts pieces, not new pairs, so an id listed twice counts twice although AddPair stores
// it once.
int CCacheEditor::AddPicListPairs(
    RelationMap& groupToPictures, RelationMap& pictureToGroups, int group, const CString& list)
{
    int count = 0;
    int start = 0;
    // The start must move past the old bar before the next search, which begins at the new start.
    for (int bar = list.Find(u'|'); bar >= 0; start = bar + 1, bar = list.Find(u'|', start)) {
        // The leading digits of the piece; ids stay far below the limit of an int.
        int pictureId = 0;
        // At most nine digits are read, so the value cannot exceed 999999999 and the int cannot
        // overflow.
        for (int i = start; i < bar && i - start < 9 && list[i] >= u'0' && list[i] <= u'9'; ++i)
            pictureId = pictureId * 10 + (list[i] - u'0');
        AddPair(groupToPictures, pictureToGroups, group, pictureId);
        ++count;
    }
    return count;
}

void CCacheEditor::RemoveFolderPairs(int folderId)
{
    // A picture lies in one folder, so all its folder pairs go with the folder.
    for (int picture : g_folderIdToPictureIds.ValuesOf(folderId))
        g_pictureIdToFolderIds.EraseKey(picture);
    g_folderIdToPictureIds.EraseKey(folderId);
}

CString CCacheEditor::PicturePath(int pictureId) const
{
    return CachedPicturePathOf(pictureId);
}

// Builds the path from two records, as a picture record holds only its folder's id and its file
// name. The result is empty when either the picture or its folder is not cached, and callers must
// expect that.
CString CachedPicturePathOf(int pictureId)
{
    const auto picture = g_pictureInfoCache.find(pictureId);
    if (picture == g_pictureInfoCache.end())
        return {};
    const auto folder = g_folderInfoCache.find(picture->second->folderId);
    if (folder == g_folderInfoCache.end())
        return {};
    return PathWithTrailingSeparator(folder->second->path) + picture->second->fileName;
}

// Joins the words of a tag with single spaces, without one at either end: "sea" and "sun" give
// "sea sun". A tag without words gives an empty text.
CString TagWordsTextOf(int tagId)
{
    CString text;
    const auto [first, last] = g_tagWordsById.equal_range(tagId);
    for (auto word = first; word != last; ++word) {
        if (word != first)
            text += u' ';
        text += word->second;
    }
    return text;
}

// Undoes AddPicture and also drops the picture's faces and its album and person pairs. An id that
// is not cached is ignored, pairs included.
void CCacheEditor::RemovePicture(int pictureId)
{
    const auto cached = g_pictureInfoCache.find(pictureId);
    if (cached == g_pictureInfoCache.end())
        return;

    // The path must be built while the picture and folder records still exist, because the path
    // index can be cleared by key only with it.
    const CString path = PicturePath(pictureId);
    const auto [firstFace, lastFace] = g_facesByPicture.equal_range(pictureId);
    // Only the records are erased during the walk. The index entries being walked stay until the
    // loop is over.
    for (auto face = firstFace; face != lastFace; ++face)
        g_faceRecords.erase(face->second);
    g_facesByPicture.erase(pictureId);

    // The map entry holds the iterator to the record, so the record goes first and the entry after
    // it.
    g_pictureRecords.erase(cached->second);
    g_pictureInfoCache.erase(cached);
    if (!path.IsEmpty()) {
        g_pictureIdByPath.erase(PicturePathKey(path));
    } else {
        // Without its folder record the path cannot be rebuilt; the entry must still go, or the path would
        // later pass for a catalogued picture.
        g_pictureIdByPath.EraseEntriesOf(pictureId);
    }
    RemovePicturePairs(pictureId);
}

// Removes the picture from every group and settles what depends on that: album and person counts
// fall, and dates and tags left without pictures are forgotten. The picture's own list names the
// groups to visit, so in each block it is erased last.
void CCacheEditor::RemovePicturePairs(int pictureId)
{
    for (int folder : g_pictureIdToFolderIds.ValuesOf(pictureId))
        g_folderIdToPictureIds.EraseEvery(folder, pictureId);
    g_pictureIdToFolderIds.EraseKey(pictureId);

    for (int album : g_pictureIdToAlbumIds.ValuesOf(pictureId))
        for (int erased = g_albumIdToPictureIds.EraseEvery(album, pictureId); erased > 0; --erased)
            DecrementAlbumPictureCount(album);
    g_pictureIdToAlbumIds.EraseKey(pictureId);

    for (int person : g_pictureIdToPersonIds.ValuesOf(pictureId))
        for (int erased = g_personIdToPictureIds.EraseEvery(person, pictureId); erased > 0; --erased)
            DecrementPersonPictureCount(person);
    g_pictureIdToPersonIds.EraseKey(pictureId);

    for (int date : g_pictureIdToDateIds.ValuesOf(pictureId))
        for (int erased = g_dateIdToPictureIds.EraseEvery(date, pictureId); erased > 0; --erased)
            ForgetEmptyDateNode(date);
    g_pictureIdToDateIds.EraseKey(pictureId);

    for (int tag : g_pictureIdToTagIds.ValuesOf(pictureId))
        for (int erased = g_tagIdToPictureIds.EraseEvery(tag, pictureId); erased > 0; --erased)
            ForgetEmptyTagNode(tag);
    g_pictureIdToTagIds.EraseKey(pictureId);
}

// The face is looked for only among the faces of the given picture, so a wrong picture id removes
// nothing. Person pairs are not touched.
void CCacheEditor::RemoveFace(int faceId, int pictureId)
{
    const auto [first, last] = g_facesByPicture.equal_range(pictureId);
    const auto face = std::find_if(first, last, [faceId](const auto& entry) { return entry.second->faceId == faceId; });
    if (face == last)
        return;
    g_faceRecords.erase(face->second);
    g_facesByPicture.erase(face);
}

// Removes the folder and its pairs but leaves the picture records cached. Their paths can no
// longer be built afterwards, so use RemoveFolderWithPictures when the pictures should go too.
void CCacheEditor::RemoveFolder(int folderId)
{
    const auto cached = g_folderInfoCache.find(folderId);
    if (cached == g_folderInfoCache.end())
        return;
    // Copied because the record that owns the text is erased before the path index is updated.
    const CString path = cached->second->path;
    RemoveFolderPairs(folderId);
    g_folderRecords.erase(cached->second);
    g_folderInfoCache.erase(cached);
    g_folderIdByPath.erase(path);
}

void CCacheEditor::RemoveFolderWithPictures(int folderId)
{
    // The pictures must go first, while the folder record can still supply their paths.
    for (int picture : g_folderIdToPictureIds.ValuesOf(folderId))
        RemovePicture(picture);
    RemoveFolder(folderId);
}

void CCacheEditor::RemoveAlbum(int albumId)
{
    const auto cached = g_albumInfoCache.find(albumId);
    if (cached == g_albumInfoCache.end())
        return;
    // A copy, as the name is needed for the last erase, after its record is gone.
    const CString name = cached->second->name;
    RemoveNodePairs(g_albumIdToPictureIds, g_pictureIdToAlbumIds, albumId);
    g_albumRecords.erase(cached->second);
    g_albumInfoCache.erase(cached);
    g_albumIdByName.erase(name);
}

// Names, pairs and faces are cleaned up even when the person has no cached record.
void CCacheEditor::RemovePerson(int personId)
{
    if (const auto cached = g_personInfoCache.find(personId); cached != g_personInfoCache.end()) {
        g_personIdByName.erase(cached->second->name);
        g_personRecords.erase(cached->second);
        g_personInfoCache.erase(cached);
    }
    g_personNameById.erase(personId);
    RemoveNodePairs(g_personIdToPictureIds, g_pictureIdToPersonIds, personId);
    // Faces are indexed by picture and not by person, so all of them are visited. The faces stay,
    // with 0 for no person.
    for (FaceRecord& face : g_faceRecords)
        if (face.personId == personId)
            face.personId = 0;
}

// Swaps the whole set of persons. The picture pairs are cleared as well and are not rebuilt here,
// so they have to be added again afterwards. Faces keep their person ids, and no notice is queued.
void CCacheEditor::ReplacePersons(const std::vector<PersonRecord>& persons)
{
    // The index goes before the records its iterators point to.
    g_personInfoCache.clear();
    g_personRecords.clear();
    g_personIdByName.clear();
    g_personNameById.clear();
    g_personIdToPictureIds.clear();
    g_pictureIdToPersonIds.clear();
    for (const PersonRecord& person : persons)
        AddPerson(person);
}

// Works as ReplacePersons does: all album pairs are dropped and must be added again. If an id
// occurs twice in the list, AddAlbum keeps the first record.
void CCacheEditor::ReplaceAlbums(const std::vector<AlbumRecord>& albums)
{
    g_albumInfoCache.clear();
    g_albumRecords.clear();
    g_albumIdByName.clear();
    g_albumIdToPictureIds.clear();
    g_pictureIdToAlbumIds.clear();
    for (const AlbumRecord& album : albums)
        AddAlbum(album);
}

void CCacheEditor::SetPersonDescription(int personId, const CString& description)
{
    if (const auto cached = g_personInfoCache.find(personId); cached != g_personInfoCache.end())
        cached->second->description = description;
}

void CCacheEditor::SetAlbumProperties(
    int albumId, const CString& place, const CString& createTime, const CString& description)
{
    const auto cached = g_albumInfoCache.find(albumId);
    if (cached == g_albumInfoCache.end())
        return;
    cached->second->place = place;
    cached->second->createTime = createTime;
    cached->second->description = description;
}

void CCacheEditor::RenamePerson(int personId, const CString& newName)
{
    if (const auto cached = g_personInfoCache.find(personId); cached != g_personInfoCache.end()) {
        g_personIdByName.erase(cached->second->name);
        cached->second->name = newName;
    }
    // Sweeps out names that still lead to this person, including when no record was cached to tell
    // the old name. The sweep must precede the insert, or it would remove the new name too.
    std::erase_if(g_personIdByName, [personId](const auto& entry) { return entry.second == personId; });
    // If the new name already led to another person, it now leads to this one.
    g_personIdByName.insert_or_assign(newName, personId);
    if (const auto name = g_personNameById.find(personId); name != g_personNameById.end())
        name->second = newName;
}

// The album is found through its old name; if that name is not indexed, nothing changes, not even
// the record.
void CCacheEditor::RenameAlbum(const CString& oldName, const CString& newName)
{
    const auto byName = g_albumIdByName.find(oldName);
    if (byName == g_albumIdByName.end())
        return;
    const int albumId = byName->second;
    g_albumIdByName.erase(byName);
    g_albumIdByName.insert_or_assign(newName, albumId);
    if (const auto cached = g_albumInfoCache.find(albumId); cached != g_albumInfoCache.end())
        cached->second->name = newName;
}

// Changes the path index and the file name but not the folder id. The new path must therefore lie
// in the same folder, or PicturePath would build a different one.
void CCacheEditor::RenamePicture(int pictureId, const CString& oldPath, const CString& newPath)
{
    g_pictureIdByPath.Move(PicturePathKey(oldPath), PicturePathKey(newPath), pictureId);
    if (const auto cached = g_pictureInfoCache.find(pictureId); cached != g_pictureInfoCache.end())
        cached->second->fileName = PathFileName(newPath);
}

// Re-keys the paths of a folder's pictures and then gives the folder its new path. File names are
// appended directly, so both paths must end with a separator: "D:\Old\" and "a.jpg" give
// "D:\Old\a.jpg".
void CCacheEditor::MoveFolderPictures(int folderId, const CString& oldPath, const CString& newPath)
{
    for (int pictureId : g_folderIdToPictureIds.ValuesOf(folderId)) {
        const auto cached = g_pictureInfoCache.find(pictureId);
        if (cached == g_pictureInfoCache.end())
            continue;
        const CString& fileName = cached->second->fileName;
        g_pictureIdByPath.Move(PicturePathKey(oldPath + fileName), PicturePathKey(newPath + fileName), pictureId);
    }
    SetFolderPath(folderId, newPath);
}

// Changes only the record; the tag pairs are separate and stay as they are.
void CCacheEditor::SetPictureTag(int pictureId, int tagId)
{
    if (const auto cached = g_pictureInfoCache.find(pictureId); cached != g_pictureInfoCache.end())
        cached->second->tagId = tagId;
}

void CCacheEditor::SetUploadMark(int pictureId, int mark)
{
    if (const auto cached = g_pictureInfoCache.find(pictureId); cached != g_pictureInfoCache.end())
        cached->second->uploadMark = mark;
}

void CCacheEditor::AddFavourite(const FavouriteRecord& favourite)
{
    const auto record = g_favouriteRecords.insert(g_favouriteRecords.end(), favourite);
    g_favouriteById.emplace(favourite.favouriteId, record);
}

// The list entry is erased through the iterator in the index, so the index entry must go second.
void CCacheEditor::RemoveFavourite(int favouriteId)
{
    if (const auto cached = g_favouriteById.find(favouriteId); cached != g_favouriteById.end()) {
        g_favouriteRecords.erase(cached->second);
        g_favouriteById.erase(cached);
    }
}

void CCacheEditor::SetPictureThumbnail(
    int pictureId, int offset, int length, int width, int height, const CString& modifyText)
{
    SetPictureThumbnailRange(pictureId, offset, length, width, height);
    const auto cached = g_pictureInfoCache.find(pictureId);
    if (cached == g_pictureInfoCache.end())
        return;
    cached->second->modifyText = modifyText;
    // Clears the flag that MarkFacesSearched sets, so the picture counts as not yet searched for
    // faces.
    cached->second->faceSearchFlag = 0;
}

// Stores where the thumbnail lies and the size that goes with it, leaving the modification text
// and the face search flag alone.
void CCacheEditor::SetPictureThumbnailRange(int pictureId, int offset, int length, int width, int height)
{
    const auto cached = g_pictureInfoCache.find(pictureId);
    if (cached == g_pictureInfoCache.end())
        return;
    PictureRecord& record = *cached->second;
    record.thumbOffset = offset;
    record.thumbLength = length;
    record.width = width;
    record.height = height;
}

// Stores a new thumbnail and size and rescales the picture's faces to that size, so the known
// faces stay usable. Unlike SetPictureThumbnail, it keeps the face search flag.
void CCacheEditor::SetConvertedPictureThumbnail(
    int pictureId, int offset, int length, int width, int height, const CString& modifyText)
{
    const auto cached = g_pictureInfoCache.find(pictureId);
    if (cached == g_pictureInfoCache.end())
        return;
    PictureRecord& record = *cached->second;
    // An old size of 0 gives no scale and would mean dividing by 0, so the faces then stay
    // unscaled.
    if (record.width > 0 && record.height > 0) {
        // Multiplies before dividing, in 64 bits, since the product of two ints can overflow an
        // int. With the width going from 4000 to 1000, an x of 300 becomes 300 * 1000 / 4000 = 75;
        // fractions are cut off.
        const auto scaled = [](int value, int to, int from) {
            return static_cast<int>(static_cast<std::int64_t>(value) * to / from);
        };
        const auto [first, last] = g_facesByPicture.equal_range(pictureId);
        for (auto entry = first; entry != last; ++entry) {
            FaceRecord& face = *entry->second;
            face.x1 = scaled(face.x1, width, record.width);
            face.x2 = scaled(face.x2, width, record.width);
            face.y1 = scaled(face.y1, height, record.height);
            face.y2 = scaled(face.y2, height, record.height);
        }
    }
    // Must follow the face loop, which still needs the old width and height from the record.
    SetPictureThumbnailRange(pictureId, offset, length, width, height);
    record.modifyText = modifyText;
}

void CCacheEditor::SetFavouriteTexts(const FavouriteRecord& source)
{
    const auto cached = g_favouriteById.find(source.favouriteId);
    if (cached == g_favouriteById.end())
        return;
    cached->second->title = source.title;
    cached->second->createTime = source.createTime;
    cached->second->description = source.description;
}

// Drops only the names of the dates; the pairs between dates and pictures stay.
void CCacheEditor::RemoveDateNodes()
{
    g_dateNames.clear();
    g_dateIdByName.clear();
}

// Drops the words, the letters and their indexes, but not the pairs between tags and pictures.
void CCacheEditor::RemoveTagNodes()
{
    g_tagWordsById.clear();
    g_tagIdByWord.clear();
    g_tagWordsByLetter.clear();
    g_tagIndexLetters.clear();
}

// Copies only the chosen fields into the cached record. The date and tag pairs are not adjusted,
// so a changed id leaves them as they were.
void CCacheEditor::UpdatePicture(
    const PictureRecord& source, bool copyTag, bool copyDate, bool copyPlace, bool copyDescription)
{
    const auto cached = g_pictureInfoCache.find(source.pictureId);
    if (cached == g_pictureInfoCache.end())
        return;
    PictureRecord& record = *cached->second;
    if (copyTag)
        record.tagId = source.tagId;
    if (copyDate)
        record.dateId = source.dateId;
    if (copyPlace && record.place != source.place)
        record.place = source.place;
    if (copyDescription && record.description != source.description)
        record.description = source.description;
}

void CCacheEditor::SetFolderPath(int folderId, const CString& newPath)
{
    CString oldPath;
    if (const auto cached = g_folderInfoCache.find(folderId); cached != g_folderInfoCache.end()) {
        // The old path is needed as the key to erase, so it is saved before the record is
        // overwritten.
        oldPath = cached->second->path;
        cached->second->path = newPath;
    }
    g_folderIdByPath.erase(oldPath);
    g_folderIdByPath.emplace(newPath, folderId);
}

// Keeps each letter once per kind, however many words begin with it.
void CCacheEditor::AddIndexLetter(int kind, char16_t letter)
{
    const auto [first, last] = g_tagIndexLetters.equal_range(kind);
    if (std::none_of(first, last, [letter](const auto& entry) { return entry.second == letter; }))
        g_tagIndexLetters.emplace(kind, letter);
}

void CCacheEditor::SetAlbumPictureCount(int albumId, int count)
{
    if (const auto cached = g_albumInfoCache.find(albumId); cached != g_albumInfoCache.end())
        cached->second->pictureCount = count;
    // Queued even when the album is not cached, so the panel is told in either case.
    m_notices.push_back({Notice::Kind::AlbumChanged, albumId, {}});
}

void CCacheEditor::SetPersonPictureCount(int personId, int count)
{
    if (const auto cached = g_personInfoCache.find(personId); cached != g_personInfoCache.end())
        cached->second->pictureCount = count;
    m_notices.push_back({Notice::Kind::PersonChanged, personId, {}});
}

// Counts stop at 0: a count loaded before pairs were added can be outnumbered by the removals.
void CCacheEditor::DecrementAlbumPictureCount(int albumId)
{
    if (const auto cached = g_albumInfoCache.find(albumId); cached != g_albumInfoCache.end())
        cached->second->pictureCount = std::max(0, cached->second->pictureCount - 1);
    m_notices.push_back({Notice::Kind::AlbumChanged, albumId, {}});
}

void CCacheEditor::DecrementPersonPictureCount(int personId)
{
    if (const auto cached = g_personInfoCache.find(personId); cached != g_personInfoCache.end())
        cached->second->pictureCount = std::max(0, cached->second->pictureCount - 1);
    m_notices.push_back({Notice::Kind::PersonChanged, personId, {}});
}

// Drops a date once no picture has it; a date still in use is left alone.
void CCacheEditor::ForgetEmptyDateNode(int dateId)
{
    if (g_dateIdToPictureIds.contains(dateId))
        return;
    CString text;
    if (const auto name = g_dateNames.find(dateId); name != g_dateNames.end()) {
        text = name->second;
        g_dateNames.erase(name);
    }
    g_dateIdByName.erase(text);
    // Without a name there is nothing the tree could remove, so no notice is queued.
    if (!text.IsEmpty())
        m_notices.push_back({Notice::Kind::DateRemoved, dateId, text});
}

// Drops a tag once no picture has it, then each of its words that no other used tag shares. If tag
// 4 has "sea" and "sun" and tag 9, still in use, has "sea", forgetting tag 4 removes only "sun"
// from the tree.
void CCacheEditor::ForgetEmptyTagNode(int tagId)
{
    if (g_tagIdToPictureIds.contains(tagId))
        return;
    // The words are copied out because their entries are erased before the loop needs them.
    std::vector<CString> words;
    const auto [first, last] = g_tagWordsById.equal_range(tagId);
    for (auto it = first; it != last; ++it)
        words.push_back(it->second);
    g_tagWordsById.erase(tagId);

    for (const CString& word : words) {
        auto [wordFirst, wordLast] = g_tagIdByWord.equal_range(word);
        const auto mine
            = std::find_if(wordFirst, wordLast, [tagId](const auto& entry) { return entry.second == tagId; });
        // Only this tag's entry goes. It may be the one wordFirst points to, so the range is
        // looked up again before it is used further.
        if (mine != wordLast)
            g_tagIdByWord.erase(mine);
        // The first node of the word that still has a picture keeps it: counting them all made every forget
        // cost as much as the word's whole share of the catalogue.
        std::tie(wordFirst, wordLast) = g_tagIdByWord.equal_range(word);
        const bool stillUsed = std::any_of(
            wordFirst, wordLast, [](const auto& entry) { return g_tagIdToPictureIds.contains(entry.second); });
        if (!stillUsed) {
            // Clears what is left under the word, namely entries of other tags that have no
            // pictures either.
            g_tagIdByWord.erase(word);
            m_notices.push_back({Notice::Kind::TagRemoved, tagId, word});
        }
    }
}

void CCacheEditor::AddFolder(const FolderRecord& record)
{
    if (!IsAboveEveryKey(g_folderInfoCache, record.folderId) && g_folderInfoCache.contains(record.folderId))
        return;
    // The end is the right hint for ids that arrive in rising order and makes the insert cheap.
    // For any other id the map still finds the correct place.
    g_folderInfoCache.emplace_hint(
        g_folderInfoCache.end(), record.folderId, g_folderRecords.insert(g_folderRecords.end(), record));
    g_folderIdByPath.emplace(record.path, record.folderId);
}

void CCacheEditor::AddDateNode(int dateId, const CString& text)
{
    g_dateNames.emplace(dateId, text);
    g_dateIdByName.emplace(text, dateId);
}

// Indexes the words of a tag that has none yet; a tag already known is left unchanged. A word
// without an index letter is still found by word and by id, but gets no letter entry and no
// notice.
void CCacheEditor::AddTagWords(int tagId, const std::vector<CString>& words, bool tellTree)
{
    if (g_tagWordsById.contains(tagId))
        return;
    for (const CString& word : words) {
        CString letter;
        const int kind = GetNameIndexLetter(word, &letter);
        if (!letter.IsEmpty()) {
            AddIndexLetter(kind, letter[0]);
            g_tagWordsByLetter.emplace(letter, word);
            // Must be tested before the word is added below, as only a word new to the index is
            // announced.
            if (tellTree && !g_tagIdByWord.contains(word))
                m_notices.push_back({Notice::Kind::TagAdded, tagId, word});
        }
        g_tagIdByWord.emplace(word, tagId);
        g_tagWordsById.emplace(tagId, word);
    }
}

// Fills the same word indexes as AddTagWords but leaves the letter indexes alone and queues no
// notice.
void CCacheEditor::AddTagWordsWithoutLetters(int tagId, const std::vector<CString>& words)
{
    if (g_tagWordsById.contains(tagId))
        return;
    for (const CString& word : words) {
        g_tagIdByWord.emplace(word, tagId);
        g_tagWordsById.emplace(tagId, word);
    }
}

// A face id is kept once per picture; a repeat is ignored and the first record stays.
void CCacheEditor::AddFace(const FaceRecord& face)
{
    const auto [first, last] = g_facesByPicture.equal_range(face.pictureId);
    if (std::any_of(first, last, [&face](const auto& entry) { return entry.second->faceId == face.faceId; }))
        return;
    g_facesByPicture.emplace(face.pictureId, g_faceRecords.insert(g_faceRecords.end(), face));
}

void CCacheEditor::MarkFacesSearched(int pictureId)
{
    constexpr int kFacesSearched = 1;
    if (const auto cached = g_pictureInfoCache.find(pictureId); cached != g_pictureInfoCache.end())
        cached->second->faceSearchFlag = kFacesSearched;
}

// Sets the person on the face record only; the pairs between person and picture are changed
// separately.
void CCacheEditor::SetFacePerson(int faceId, int pictureId, int personId)
{
    const auto [first, last] = g_facesByPicture.equal_range(pictureId);
    for (auto face = first; face != last; ++face)
        if (face->second->faceId == faceId)
            face->second->personId = personId;
}

// The first record for an id wins; a later one with the same id changes neither the record nor the
// names.
void CCacheEditor::AddPerson(const PersonRecord& person)
{
    if (g_personInfoCache.contains(person.personId))
        return;
    g_personInfoCache.emplace(person.personId, g_personRecords.insert(g_personRecords.end(), person));
    g_personIdByName.emplace(person.name, person.personId);
    g_personNameById.emplace(person.personId, person.name);
}

void CCacheEditor::AddAlbum(const AlbumRecord& album)
{
    if (g_albumInfoCache.contains(album.albumId))
        return;
    g_albumInfoCache.emplace(album.albumId, g_albumRecords.insert(g_albumRecords.end(), album));
    g_albumIdByName.emplace(album.name, album.albumId);
}

// Enters a picture with its date, folder and tag pairs and its path. Album and person pairs are
// not made here. A picture already cached is left as it is.
void CCacheEditor::AddPicture(PictureRecord record, const CString& fullPath)
{
    // Copied because the record is moved into the list further down, and the id is still needed
    // after that.
    const int pictureId = record.pictureId;
    if (!IsAboveEveryKey(g_pictureInfoCache, pictureId) && g_pictureInfoCache.contains(pictureId))
        return;
    AddPair(g_dateIdToPictureIds, g_pictureIdToDateIds, record.dateId, pictureId);
    AddPair(g_folderIdToPictureIds, g_pictureIdToFolderIds, record.folderId, pictureId);
    // A tag id of 0 means no tag, so it gets no pair.
    if (record.tagId != 0)
        AddPair(g_tagIdToPictureIds, g_pictureIdToTagIds, record.tagId, pictureId);
    g_pictureInfoCache.emplace_hint(
        g_pictureInfoCache.end(), pictureId, g_pictureRecords.insert(g_pictureRecords.end(), std::move(record)));
    // If the path was already indexed for another picture, it now leads to this one.
    g_pictureIdByPath.insert_or_assign(PicturePathKey(fullPath), pictureId);
}

// The entry's fileName serves as the key that RemoveBrowseEntry later receives as the path. The
// first entry for a key stays.
void CCacheEditor::AddBrowseEntry(
    PictureRecordList& entries, std::map<CString, PictureRecordList::iterator>& byPath, const PictureRecord& entry)
{
    if (!byPath.contains(entry.fileName))
        byPath.emplace(entry.fileName, entries.insert(entries.end(), entry));
}

void CCacheEditor::RemoveBrowseEntries()
{
    g_browseFolderEntries.clear();
    g_browseFolderEntryByPath.clear();
    g_browsePictureEntries.clear();
    g_browsePictureEntryByPath.clear();
}

void CCacheEditor::RemoveBrowseEntry(
    PictureRecordList& entries, std::map<CString, PictureRecordList::iterator>& byPath, const CString& path)
{
    if (const auto found = byPath.find(path); found != byPath.end()) {
        entries.erase(found->second);
        byPath.erase(found);
    }
}

// Only queues the notice. The id is 0 because the date tree is told by text alone.
void CCacheEditor::TellDateTreeAdded(const CString& date)
{
    m_notices.push_back({Notice::Kind::DateAdded, 0, date});
}
