/*
 * Answers each question under one shared hold of the cache lock and returns copies, which stay
 * valid after the lock is released. The work inside goes through CachedPicturePathOf and
 * TagWordsTextOf, since calling the locking functions here would lock the shared mutex twice on
 * one thread.
 */
#include "CatalogLookups.h"

#include "CacheEditor.h"
#include "CatalogCaches.h"
#include "CatalogPaths.h"
#include "FileSystem.h"

CString GetDateName(int dateId)
{
    CCacheReadLock lock;
    const auto name = g_dateNames.find(dateId);
    return name == g_dateNames.end() ? CString() : name->second;
}

CString GetPictureTagsText(int tagId)
{
    CCacheReadLock lock;
    return TagWordsTextOf(tagId);
}

CString GetPicturePath(int pictureId)
{
    CCacheReadLock lock;
    return CachedPicturePathOf(pictureId);
}

CString GetFolderPath(int folderId)
{
    CCacheReadLock lock;
    const auto folder = g_folderInfoCache.find(folderId);
    return folder == g_folderInfoCache.end() ? CString() : PathWithTrailingSeparator(folder->second->path);
}

int FindTagNodeByText(const CString& text)
{
    CCacheReadLock lock;
    // Only tags containing the first word are compared in full: for "red car" the candidates are
    // the tags with "red", and one reading "red old car" is passed over. The first match wins.
    const int firstBlank = text.Find(u' ');
    const CString firstWord = firstBlank < 0 ? text : text.Left(firstBlank);
    const auto [first, last] = g_tagIdByWord.equal_range(firstWord);
    for (auto entry = first; entry != last; ++entry) {
        if (TagWordsTextOf(entry->second) == text)
            return entry->second;
    }
    return 0;
}

std::vector<CString> GetNodePicturePaths(const RelationMap& nodeToPictures, int nodeId)
{
    CCacheReadLock lock;
    std::vector<CString> paths;
    const auto [first, last] = nodeToPictures.equal_range(nodeId);
    for (auto pair = first; pair != last; ++pair) {
        if (CString path = CachedPicturePathOf(pair->second); !path.IsEmpty())
            paths.push_back(std::move(path));
    }
    return paths;
}
