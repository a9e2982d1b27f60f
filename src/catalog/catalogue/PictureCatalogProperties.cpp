/*
 * Writes edited picture properties and favourite texts to the catalogue database, and fills the
 * date and tag caches from it. An edit of pictures changes the tables inside a transaction; its
 * AfterCommit step then moves the cached relations, redraws cells and updates the cached records,
 * so a rolled-back edit leaves those alone. GetTagText supplies the old text that decides whether
 * a picture is retagged. Both node loads drop unused nodes before they read. Database errors end
 * here as return codes or partly filled caches, except in GetTagText, which passes them to its
 * caller.
 */
#include "CacheEditor.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "DateText.h"
#include "IdListParam.h"
#include "PictureCatalog.h"

namespace {

// List kinds as the thumbnail panel reports them, not F_KIND of FOLDER_INFO: dates are 2 in both,
// but tags are 5 here and 4 in the table.
constexpr int kDateListKind = 2;
constexpr int kTagListKind = 5;

void RefreshPictureOfList(int listKind, int pictureId)
{
    ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel();
    if (!panel || panel->GetListKind() != listKind)
        return;
    if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
        mainWindow->RefreshPictureCell(pictureId);
}

// The trip through text and back keeps only what the date text carries of the current time.
std::time_t TodayMidnight()
{
    return DateTextToTime(FormatDateText(CTime::GetCurrentTime()));
}

// Dropping the nodes no picture uses is a tidy-up that a pane's load makes on its way: a catalogue that refuses
// the write (a full disk, a read-only file) still shows its nodes, the unused ones among them.
template <typename Deletion>
void DropUnusedNodes(const Deletion& deletion)
{
    try {
        deletion();
    } catch (const CSQLite3Exception&) {
        // Tried again at the next load.
    }
}

} // namespace

// Both nodes are had before anything changes, once for all the pictures; the caches, trees and cells hear of
// the change once it is committed.
int CPictureCatalog::UpdatePicturesProperties(const std::vector<int>& pictureIds, const PictureProperties& properties)
{
    // Gives 1 once committed, 0 when the date or tag node could not be had, and -1 for any other
    // database error.
    try {
        CCatalogTransaction transaction(*this);
        CString tagText = properties.tagText;
        tagText.Trim(u' ');
        int dateId = 0;
        try {
            dateId = GetOrCreateDateNode(properties.dateText);
        } catch (const CSQLite3Exception&) {
            // Without its date node nothing is written: the transaction rolls back.
            return 0;
        }
        // The old relations are noted before the update, because the step after the commit needs
        // them to know which pairs to take out of the caches.
        struct Change {
            int pictureId;
            int oldDateId;
            int oldTagId;
            bool retagged;
        };
        std::vector<Change> changes;
        changes.reserve(pictureIds.size());
        bool anyRetagged = false;
        for (int pictureId : pictureIds) {
            const int oldTagId = FirstRelationValue(g_pictureIdToTagIds, pictureId);
            // Texts are compared, not node ids: the node for the new text is only asked for once
            // some picture turns out to need it.
            const bool retagged = GetTagText(oldTagId) != tagText;
            anyRetagged = anyRetagged || retagged;
            changes.push_back({pictureId, FirstRelationValue(g_pictureIdToDateIds, pictureId), oldTagId, retagged});
        }
        // Pictures whose tag text is the new one already keep their node, and so do all when none changed.
        int tagId = 0;
        try {
            tagId = anyRetagged ? GetOrCreateTagNode(tagText) : 0;
        } catch (const CSQLite3Exception&) {
            return 0;
        }

        // The whole id list travels as one parameter that json_each unpacks, so the statements
        // stay the same for any number of pictures.
        const SQLite3Params ids{IdListParam(pictureIds)};
        // The tag column is written only if some picture was retagged; otherwise tagId is a mere 0
        // and must not reach the table.
        if (anyRetagged)
            Execute(u"Update PICTURE_INFO set PIC_TAG_ID =?, PIC_DATE_ID=?, \t\t\tPIC_PLACE = ?,PIC_DES = ? where "
                    u"PIC_ID in (select value from json_each(?))",
                {tagId, dateId, properties.place, properties.description, ids[0]});
        else
            Execute(u"Update PICTURE_INFO set PIC_DATE_ID=?, \t\t\tPIC_PLACE = ?,PIC_DES = ? where PIC_ID in "
                    u"(select value from json_each(?))",
                {dateId, properties.place, properties.description, ids[0]});
        Execute(u"Update WEB_PICTURE_INFO set PIC_TAG_UPDATETIME =?  where PIC_ID in (select value from json_each(?))",
            {static_cast<long long>(TodayMidnight()), ids[0]});
        // Has to follow the update: until then the pictures still refer to their old tag nodes.
        DeleteUnusedTagNodes();

        // Everything is captured by value, since the step may run when a surrounding transaction
        // commits, after these locals are gone.
        AfterCommit([changes = std::move(changes), dateId, tagId, tagText, properties] {
            for (const Change& change : changes) {
                PictureRecord changed;
                changed.pictureId = change.pictureId;
                changed.dateId = dateId;
                changed.tagId = tagId;
                changed.place = properties.place;
                changed.description = properties.description;
                const bool dateChanged = change.oldDateId != dateId;
                // For a picture going from date node 7 to 9, the pair with 7 goes first, then node
                // 7 if that left it empty, and only then is the pair with 9 added.
                if (dateChanged) {
                    RemoveDateRelation(change.oldDateId, change.pictureId);
                    ForgetEmptyDateNode(change.oldDateId);
                    AddDateRelation(dateId, change.pictureId);
                    RefreshPictureOfList(kDateListKind, change.pictureId);
                }
                if (change.retagged) {
                    RemoveTagRelation(change.oldTagId, change.pictureId);
                    ForgetEmptyTagNode(change.oldTagId);
                    AddTagRelation(tagId, change.pictureId);
                    ICatalogMainWindow* mainWindow = GetCatalogMainWindow();
                    if (!mainWindow || !TextHasWord(mainWindow->GetCurrentFolderPath(), tagText))
                        RefreshPictureOfList(kTagListKind, change.pictureId);
                }
                // Both comparisons must come before UpdateCachedPicture, which would overwrite the
                // old texts. An uncached picture reads as empty, so a non-empty new text counts as
                // changed.
                const bool placeChanged = GetCachedPlace(change.pictureId) != properties.place;
                const bool descriptionChanged = GetCachedDescription(change.pictureId) != properties.description;
                UpdateCachedPicture(changed, change.retagged, dateChanged, placeChanged, descriptionChanged);
            }
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::UpdateScRecord(const FavouriteRecord& favourite)
{
    try {
        Execute(u"Update SC_INFO set SC_TITLE =?,SC_CRATE_TIME=?,SC_DES=? \t\twhere SC_ID = ?",
            {favourite.title, favourite.createTime, favourite.description, favourite.favouriteId});
        // Reached only if the statement did not throw, so the cache never gets texts the database
        // refused.
        CCacheEditor().SetFavouriteTexts(favourite);
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

void CPictureCatalog::LoadDateNodes()
{
    try {
        {
            // The block ends the editor before any database work begins.
            CCacheEditor editor;
            editor.RemoveDateNodes();
        }
        // Runs before the names are read, so that nodes dropped here are not loaded again.
        DropUnusedNodes([this] {
            Execute(u"Delete from FOLDER_INFO where F_KIND = 2 and F_ID not in (Select PIC_DATE_ID from PICTURE_INFO)");
        });
        LoadDateNames(u"Select F_ID,F_NAME from FOLDER_INFO where F_KIND = 2 order by F_NAME", {}, 0);
    } catch (const CSQLite3Exception&) {
        // The date caches stay as far as they were filled.
    }
}

void CPictureCatalog::LoadTagNodes()
{
    try {
        DropUnusedNodes([this] { DeleteUnusedTagNodes(); });
        // The rows are collected first, so the editor below is open only while the caches are
        // filled and not during the query.
        std::vector<std::pair<int, std::vector<CString>>> tags;
        for (CSQLite3Cursor rows = QueryText(u"Select F_ID,F_NAME from FOLDER_INFO where F_KIND = 4 order by F_NAME");
             !rows.AtEnd(); rows.Step()) {
            const CString name = rows.FieldString(1);
            if (name.IsEmpty())
                continue;
            std::vector<CString> words;
            SplitKeywords(name, words);
            tags.emplace_back(rows.FieldInt(0), std::move(words));
        }
        CCacheEditor editor;
        for (const auto& [tagId, words] : tags)
            editor.AddTagWords(tagId, words, false);
    } catch (const CSQLite3Exception&) {
        // The tag caches stay as far as they were filled.
    }
}

CString CPictureCatalog::GetTagText(int tagId)
{
    {
        // The block gives the read lock back before the query runs and before the editor below is
        // opened.
        CCacheReadLock lock;
        if (g_tagWordsById.contains(tagId))
            return TagWordsTextOf(tagId);
    }
    CString name;
    std::vector<CString> words;
    // The row is found by id alone, without a look at F_KIND, so the caller must pass the id of a
    // tag node.
    for (CSQLite3Cursor rows = QueryText(u"Select F_ID,F_NAME from FOLDER_INFO where F_ID = ?", {tagId}); !rows.AtEnd();
         rows.Step())
        name = rows.FieldString(1);
    // An unknown id or a nameless node gives an empty text and is not cached, so the next call
    // asks the database again.
    if (name.IsEmpty())
        return name;
    SplitKeywords(name, words);
    CCacheEditor().AddTagWordsWithoutLetters(tagId, words);
    return name;
}

CString CPictureCatalog::GetCachedPlace(int pictureId)
{
    // The text is copied into the result while the lock is held; an uncached picture gives an
    // empty one.
    CCacheReadLock lock;
    const auto cached = g_pictureInfoCache.find(pictureId);
    return cached == g_pictureInfoCache.end() ? CString() : cached->second->place;
}

CString CPictureCatalog::GetCachedDescription(int pictureId)
{
    CCacheReadLock lock;
    const auto cached = g_pictureInfoCache.find(pictureId);
    return cached == g_pictureInfoCache.end() ? CString() : cached->second->description;
}
