#pragma once
// A friend's web albums: the album list (a tree below the links "好友" and the friend's name with "的相册"), and
// the pictures of the chosen album, one service page at a time, with the album's name as a third header part.
// A whole album dragged out of the list is downloaded into the folder or local album it is dropped on; a
// selection of pictures as in the space view. The friend list creates it hidden and shows it for a friend's
// album icon.

#include "FriendPictureView.h"
#include "TreeCtrl.h"

class CFrdAlbumView : public CFriendPictureView {
    DECLARE_DYNCREATE(CFrdAlbumView)

public:
    enum { IDD = 72 };
    static constexpr UINT kAlbumTreeId = 1429;
    static constexpr UINT kPageComboId = 1614;
    static constexpr UINT kFocusButtonId = 1431;
    enum Mode { kAlbumListMode = 0, kPictureMode = 1 };

    CFrdAlbumView();
    void OnInitialUpdate() override;

    void SetFriend(const FriendInfo& friendInfo) { m_friend = friendInfo; }
    // Shows the friend's album list, loading it from the service (on the view's worker) the first time.
    void ShowAlbumList();
    void FillAlbumTree();
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // Picture mode for the album: page 1 of its pictures, loaded on the view's worker.
    void OpenAlbum(WebAlbumInfo& album);
    // The album's pictures go into a new folder named after it under the folder, or into the local album. The
    // titles are fetched on a worker the first time, under the wait cursor.
    void DownloadAlbumToFolder(WebAlbumInfo& album, const CString& folder);
    void DownloadAlbumToLocalAlbum(WebAlbumInfo& album, const CString& albumName);
    bool IsPreparingDownload() const { return m_titlesCall.IsRunning(); }

    CTreeCtrl& GetAlbumTree() { return m_albumTree; }
    const WebAlbumInfo* GetAlbum() const { return m_album; }

protected:
    bool ShowsPictures() const override { return m_mode == kPictureMode; }
    void DrawHeader(CDC& dc) override;
    PageFetch MakePageFetch() const override;
    bool OnHeaderPress(CPoint) override { return false; }
    void OnHeaderRelease(CPoint point) override;
    void DropOn(const WebDropTarget& target) override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnSize(UINT type, int cx, int cy);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnAlbumClick(NMHDR* header, LRESULT* result);
    void OnAlbumBeginDrag(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void ShowAlbumListMode();
    void PlaceAlbumTree();
    // The second link's area: from the first link's arrow to the arrow after the friend's albums.
    bool InAlbumsCrumb(CPoint point);
    CString AlbumsCrumbText() const;
    WebAlbumInfo* SelectedAlbum() const;
    // Queues the album's pictures once their titles are known, fetching them the first time.
    void QueueAlbum(WebAlbumInfo& album, const DownloadDestination& destination);

    CTreeCtrl m_albumTree;
    int m_mode = kAlbumListMode;
    WebAlbumInfo* m_album = nullptr; // the owner's record of the opened album
    // A whole album's titles, fetched for its download; it goes on while the user browses.
    CWebServiceCall m_titlesCall;
};
