#include "CatalogFixture.h"

#include "CatalogPaths.h"
#include "FileSystem.h"
#include "xImage.h"

#include <algorithm>
#include <utility>

namespace {

using Pairs = std::vector<std::pair<int, int>>;

Pairs SortedPairs(const RelationMap& map, bool reversed)
{
    Pairs pairs;
    for (const auto& [key, value] : map)
        pairs.emplace_back(reversed ? value : key, reversed ? key : value);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

void ExpectMirrored(const char* kind, const RelationMap& groupToPictures, const RelationMap& pictureToGroups)
{
    const Pairs forward = SortedPairs(groupToPictures, false);
    EXPECT_EQ(forward, SortedPairs(pictureToGroups, true)) << kind << " pairs are not mirrored";
    EXPECT_EQ(forward.end(), std::adjacent_find(forward.begin(), forward.end())) << kind << " pair held twice";
}

template <typename List, typename Cache, typename IdOf>
void ExpectIdCache(const char* kind, const List& records, const Cache& cache, IdOf idOf)
{
    EXPECT_EQ(records.size(), cache.size()) << kind;
    for (const auto& [id, record] : cache)
        EXPECT_EQ(id, idOf(*record)) << kind;
}

} // namespace

void WritePicture(const CString& path, int width, int height)
{
    const CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    CString extension = PathExtension(path);
    extension.MakeLower();
    BYTE* buffer = nullptr;
    long size = 0;
    ASSERT_TRUE(picture.Encode(buffer, size, extension == u"png" ? kImageTypePng : kImageTypeJpg));
    mlt::test::WriteFileBytes(path, std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size)));
    CxImage::FreeMemory(buffer);
}

void ExpectCacheInvariants()
{
    CCacheReadLock lock;
    ExpectMirrored("folder", g_folderIdToPictureIds, g_pictureIdToFolderIds);
    ExpectMirrored("album", g_albumIdToPictureIds, g_pictureIdToAlbumIds);
    ExpectMirrored("date", g_dateIdToPictureIds, g_pictureIdToDateIds);
    ExpectMirrored("person", g_personIdToPictureIds, g_pictureIdToPersonIds);
    ExpectMirrored("tag", g_tagIdToPictureIds, g_pictureIdToTagIds);

    ExpectIdCache("picture", g_pictureRecords, g_pictureInfoCache, [](const auto& r) { return r.pictureId; });
    ExpectIdCache("folder", g_folderRecords, g_folderInfoCache, [](const auto& r) { return r.folderId; });
    ExpectIdCache("album", g_albumRecords, g_albumInfoCache, [](const auto& r) { return r.albumId; });
    ExpectIdCache("person", g_personRecords, g_personInfoCache, [](const auto& r) { return r.personId; });

    EXPECT_EQ(g_pictureRecords.size(), g_pictureIdByPath.size()) << "one path per cached picture";
    for (const auto& [key, pictureId] : g_pictureIdByPath) {
        const auto picture = g_pictureInfoCache.find(pictureId);
        ASSERT_NE(g_pictureInfoCache.end(), picture) << "path of an uncached picture " << pictureId;
        const auto folder = g_folderInfoCache.find(picture->second->folderId);
        if (folder != g_folderInfoCache.end()) {
            EXPECT_EQ(PicturePathKey(WithOneTrailingSeparator(folder->second->path) + picture->second->fileName), key);
        }
    }
    EXPECT_EQ(g_folderRecords.size(), g_folderIdByPath.size()) << "one path per cached folder";
    for (const FolderRecord& folder : g_folderRecords) {
        const auto byPath = g_folderIdByPath.find(folder.path);
        ASSERT_NE(g_folderIdByPath.end(), byPath) << WideToUtf8(folder.path);
        EXPECT_EQ(folder.folderId, byPath->second);
    }
    EXPECT_EQ(g_dateNames.size(), g_dateIdByName.size());
    for (const auto& [dateId, text] : g_dateNames)
        EXPECT_EQ(dateId, g_dateIdByName.at(text));
}
