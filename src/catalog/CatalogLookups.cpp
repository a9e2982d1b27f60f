/*
 * Answers id lookups from the in-memory caches, each under a read lock, and returns text by value
 * so that no caller keeps a reference into a cache. An unknown date or folder id gives an empty
 * string.
 */
#include "CatalogLookups.h"

#include "CacheEditor.h"
#include "CatalogCaches.h"
#include "CatalogPaths.h"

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
    return folder == g_folderInfoCache.end() ? CString() : WithOneTrailingSeparator(folder->second->path);
}
