/*
 * Keeps a friend's picture page with an index by web id, and keeps the albums apart from each
 * friend's ordered list of ids, so that a refreshed list updates albums in place.
 */
#include "FriendViewOwner.h"

#include <utility>

void FriendPicturePage::Clear()
{
    records.clear();
    index.clear();
    shownTotal = 0;
}

void FriendPicturePage::Fill(std::vector<WebPictureInfo> pictures, int total)
{
    Clear();
    records = std::move(pictures);
    // For a repeated web id emplace keeps the first position, so Find gives the earlier record.
    for (std::size_t i = 0; i < records.size(); ++i)
        index.emplace(records[i].webId, i);
    shownTotal = total;
}

const WebPictureInfo* FriendPicturePage::Find(const CString& webId) const
{
    const auto found = index.find(webId);
    // The pointer leads into records and is dead after the next Fill or Clear.
    return found != index.end() ? &records[found->second] : nullptr;
}

void CFriendAlbumShelf::Take(std::int32_t friendId, std::vector<WebAlbumInfo> albums)
{
    // Even an empty list makes the entry, so IsLoaded tells a friend without albums from one not
    // loaded yet.
    std::vector<CString>& ids = m_albumIdsOf[friendId];
    ids.clear();
    for (WebAlbumInfo& album : albums) {
        ids.push_back(album.id);
        const auto [known, added] = m_albums.try_emplace(album.id, album);
        if (added)
            continue;
        WebAlbumInfo& kept = known->second;
        kept.name = std::move(album.name);
        kept.description = std::move(album.description);
        kept.picCount = album.picCount;
        kept.webIds = std::move(album.webIds);
    }
}

std::vector<WebAlbumInfo*> CFriendAlbumShelf::AlbumsOf(std::int32_t friendId)
{
    std::vector<WebAlbumInfo*> albums;
    const auto ids = m_albumIdsOf.find(friendId);
    if (ids == m_albumIdsOf.end())
        return albums;
    for (const CString& id : ids->second)
        if (const auto album = m_albums.find(id); album != m_albums.end())
            albums.push_back(&album->second);
    return albums;
}
