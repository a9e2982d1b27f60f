#pragma once
// What the friend album view and the friend space view share with the friend list that holds them: the page of
// pictures the shown view lists, the friends' albums loaded so far, and the way back to the list.

#include "CString.h"
#include "TransferJobs.h"
#include "WebAlbumRecords.h"
#include "WebDropTargets.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// One service page of a friend's pictures (at most 50), as the shown view loaded it.
struct FriendPicturePage {
    std::vector<WebPictureInfo> records;
    std::map<CString, std::size_t> index; // web id -> element of records
    int shownTotal = 0; // the service's count of the whole album or space

    void Clear();
    void Fill(std::vector<WebPictureInfo> pictures, int total);
    const WebPictureInfo* Find(const CString& webId) const;
};

// The albums of the friends whose album lists were opened; an album is kept once, by its id.
class CFriendAlbumShelf {
public:
    bool IsLoaded(std::int32_t friendId) const { return m_albumIdsOf.contains(friendId); }
    // The friend's albums as the service listed them. An album known already takes the new texts, count and
    // picture ids and keeps the pictures fetched for it.
    void Take(std::int32_t friendId, std::vector<WebAlbumInfo> albums);
    // In the service's order; the records stay where they are while the shelf lives.
    std::vector<WebAlbumInfo*> AlbumsOf(std::int32_t friendId);

private:
    std::map<CString, WebAlbumInfo> m_albums;
    std::map<std::int32_t, std::vector<CString>> m_albumIdsOf;
};

class IFriendViewOwner {
public:
    // The view modes: which of the three fills the friend page.
    enum ViewMode { kListMode = 0, kAlbumViewMode = 1, kSpaceViewMode = 2 };

    virtual FriendPicturePage& PicturePage() = 0;
    virtual CFriendAlbumShelf& AlbumShelf() = 0;
    virtual void SetViewMode(int mode) = 0;
    // The shown view hid itself: the friend list takes the page again.
    virtual void ShowFriendList() = 0;
    // Queues the downloads while the user is signed in: 1 then, 0 (nothing queued) otherwise.
    virtual int QueueDownloads(std::vector<DownloadJob> jobs) = 0;
    // Told (WM_WEB_CONNECTION_LOST, lParam -1) when a call finds the service without answer.
    virtual HWND ConnectionLostWindow() = 0;
    // The main window's folders and albums that take dragged pictures; null while there are none.
    virtual IWebDropTargets* DropTargets() = 0;

protected:
    ~IFriendViewOwner() = default;
};
