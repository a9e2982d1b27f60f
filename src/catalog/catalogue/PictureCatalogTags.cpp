#include "CacheEditor.h"
#include "CatalogText.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "DateText.h"
#include "IdListParam.h"
#include "PictureCatalog.h"

#include <map>

namespace {

// The tag id of a cached picture; nothing when it is not cached.
std::optional<int> CachedTagOf(int pictureId)
{
    CCacheReadLock lock;
    const auto cached = g_pictureInfoCache.find(pictureId);
    if (cached == g_pictureInfoCache.end())
        return std::nullopt;
    return cached->second->tagId;
}

// The given text added to a picture's tag text.
CString ExtendedTagText(const CString& current, const CString& added)
{
    CString text = current.IsEmpty() ? added : current == added ? current : current + u" " + added;
    text.Trim(u' ');
    return text;
}

} // namespace

// Each picture moves to the node of its own extended text, one node look-up per distinct text; a picture leaves
// its former node in the caches too, since its row names only the new one.
int CPictureCatalog::SetPicturesTag(const std::vector<int>& pictureIds, const CString& tagText)
{
    struct Move {
        int pictureId;
        std::optional<int> cachedTag;
        int newTag;
    };
    try {
        CCatalogTransaction transaction(*this);
        std::map<CString, int> nodeOfText;
        std::vector<int> nodes;
        std::map<int, std::vector<int>> picturesOfNode;
        std::vector<Move> moves;
        moves.reserve(pictureIds.size());
        for (int pictureId : pictureIds) {
            const std::optional<int> cachedTag = CachedTagOf(pictureId);
            const CString current = cachedTag
                ? GetTagText(*cachedTag)
                : TableText(
                    u"Select f_name FROM PICTURE_INFO, folder_info WHERE  PIC_ID=? and pic_tag_id = f_id", {pictureId});
            const CString text = ExtendedTagText(current, tagText);
            auto node = nodeOfText.find(text);
            if (node == nodeOfText.end()) {
                int tagId = 0;
                try {
                    tagId = GetOrCreateTagNode(text);
                } catch (const CSQLite3Exception&) {
                    // Without its node nothing is written: the transaction rolls back.
                    return 0;
                }
                node = nodeOfText.emplace(text, tagId).first;
            }
            if (!picturesOfNode.contains(node->second))
                nodes.push_back(node->second);
            picturesOfNode[node->second].push_back(pictureId);
            moves.push_back({pictureId, cachedTag, node->second});
        }
        for (int tagId : nodes)
            Execute(u"Update PICTURE_INFO set PIC_TAG_ID = ?  where PIC_ID in (select value from json_each(?))",
                {tagId, IdListParam(picturesOfNode[tagId])});
        Execute(u"Update WEB_PICTURE_INFO set PIC_TAG_UPDATETIME =?  where PIC_ID in (select value from json_each(?))",
            {static_cast<long long>(DateTextToTime(GetTodayText())), IdListParam(pictureIds)});
        AfterCommit([moves = std::move(moves)] {
            {
                CCacheEditor editor;
                for (const Move& move : moves) {
                    const int oldTag
                        = move.cachedTag.value_or(FirstRelationValueOf(g_pictureIdToTagIds, move.pictureId));
                    if (oldTag != move.newTag) {
                        editor.RemoveFirstPair(g_tagIdToPictureIds, g_pictureIdToTagIds, oldTag, move.pictureId);
                        editor.ForgetEmptyTagNode(oldTag);
                    }
                    editor.AddPair(g_tagIdToPictureIds, g_pictureIdToTagIds, move.newTag, move.pictureId);
                    editor.SetPictureTag(move.pictureId, move.newTag);
                }
            }
            ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel();
            for (const Move& move : moves)
                if (panel && move.cachedTag)
                    panel->RefreshPictureTexts(move.pictureId);
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// A picture without a tag empties the text; pictures that are not cached are passed over.
CString CPictureCatalog::BuildTagText(const std::vector<int>& pictureIds, int* sameTag)
{
    *sameTag = 0;
    std::vector<int> tags;
    bool mixed = false;
    for (int pictureId : pictureIds) {
        const std::optional<int> tagId = CachedTagOf(pictureId);
        if (!tagId)
            continue;
        if (*tagId == 0)
            return {};
        mixed = mixed || (!tags.empty() && tags.front() != *tagId);
        tags.push_back(*tagId);
    }
    if (!mixed) {
        *sameTag = 1;
        return tags.empty() ? CString() : GetTagText(tags.front());
    }
    std::map<int, CString> textOfTag;
    for (int tagId : tags)
        if (!textOfTag.contains(tagId))
            textOfTag.emplace(tagId, GetTagText(tagId));
    std::vector<CString> texts;
    texts.reserve(textOfTag.size());
    for (const auto& [tagId, text] : textOfTag)
        texts.push_back(text);
    return CommonTagWords(texts);
}

void CPictureCatalog::DeleteUnusedTagNodes()
{
    // Tag nodes have ids from 1: the condition lets the tag's index, which holds tagged pictures only, answer. One
    // look into that index per tag node; a list of every tagged picture's tag would first copy the whole index.
    Execute(u"Delete from FOLDER_INFO where F_KIND = 4 and not exists (Select 1 from PICTURE_INFO where "
            u"PIC_TAG_ID = FOLDER_INFO.F_ID and PIC_TAG_ID > 0)");
}
