#pragma once
// The friend page of the left panel's outlook bar: the signed-in user's friends in a grid, one row each with the
// friend's picture, name and three action icons (send a message, the friend's albums, the friend's space).
// Hovering a cell highlights it and shows a tooltip; a click on the picture opens the friend's personal site; the
// message icon joins the selection and, on release, opens the send-message dialog for every selected friend.
//
// The friends' pictures come through a picture downloader on a worker of its own, which tells the grid after each
// one (and once at the end of a run); the grid never waits on the network for them.

#include "FriendRecords.h"
#include "FriendViewOwner.h"
#include "Gdi.h"
#include "GridCtrl.h"
#include "TestControlItems.h"
#include "xImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CFrdAlbumView;
class CFrdSpaceView;
class CToolTipCtrl;
class CWebPicDownloader;
class CWebThumbPager;

class CFriendListCtrl : public CGridCtrl, public ITestControlItems, private IFriendViewOwner {
public:
    // The columns of a friend's row.
    enum Column { kPictureColumn = 0, kNameColumn, kMessageColumn, kAlbumColumn, kSpaceColumn, kEndColumn };
    static constexpr int kRowHeight = 30;
    // State bit of the hovered cell.
    static constexpr UINT kStateHover = 0x100;
    // The friend views' child ids.
    static constexpr UINT kAlbumViewId = 59651;
    static constexpr UINT kSpaceViewId = 59652;

    CFriendListCtrl(int rows, int columns, int fixedRows, int fixedColumns);
    ~CFriendListCtrl() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    // Sets up the columns and pictures.
    BOOL SetupGrid();
    // Loads the friends from the service on the caller's thread (the login thread), then shows them and queues
    // their pictures on the grid's thread. A failed call adds nothing and shows nothing.
    void LoadFriends();
    // Removes every friend and stops the picture downloads.
    void Clear();
    // Stops the grid's picture worker; it ends soon after, on its own.
    void StopWorker();

    // The main window's drop targets for the friend views' drags; none until set.
    void SetDropTargets(IWebDropTargets* targets) { m_dropTargets = targets; }

    const std::vector<FriendInfo>& GetFriends() const { return m_friends; }
    // Whether the friend's row shows a picture.
    bool HasFriendIcon(std::int32_t friendId) const { return m_friendIcons.contains(friendId); }
    // The tooltip's text for the hovered cell.
    const CString& GetTipText() const { return m_tipText; }

    // --- The friend views: a friend's albums and a friend's space cover the list while one is shown.
    // Where the views' downloads go; by default the left panel's queue.
    void SetDownloadQueue(std::function<int(std::vector<DownloadJob>)> queue) { m_downloadQueue = std::move(queue); }
    int GetViewMode() const { return m_viewMode; }
    const FriendPicturePage& GetPicturePage() const { return m_picturePage; }
    CFrdAlbumView* GetAlbumView() const { return m_albumView; }
    CFrdSpaceView* GetSpaceView() const { return m_spaceView; }

    // ITestControlItems: each friend's cells that answer a click, by what the user is shown for them (the name,
    // and the tooltips of the picture and the three icons), selected with their row. No place while a friend
    // view covers the list or the row lies outside the window.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;

protected:
    void DrawCell(CDC* dc, int row, int col, const CRect& rect) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    int OnCreate(LPCREATESTRUCT createStruct);
    void OnTimer(UINT_PTR id);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);
    void OnSendMessage();
    LRESULT OnIconDownloaded(WPARAM friendId, LPARAM);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnThumbnailDownloaded(WPARAM, LPARAM);
    LRESULT OnPageCount(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // On the grid's thread: the friends become rows and their pictures are queued.
    void ShowFriends(std::vector<FriendInfo> friends);
    void SetFriendIcon(std::int32_t friendId);
    const FriendInfo* FriendOfRow(int row) const;
    // The tooltip of a cell in the picture or icon columns.
    CString TipTextOf(int row, int col) const;
    void SetHover(int row, int col, bool hover);
    void OpenPersonalSite(int row) const;
    // The window told when a message finds the service without answer: the panel that holds the grid's page (the
    // grid's grandparent).
    HWND ConnectionLostWindow() override;
    IWebDropTargets* DropTargets() override { return m_dropTargets; }

    // --- The friend views.
    // Creates both views hidden, sharing the pager and the thumbnail downloader.
    void CreateFriendViews();
    // The mode's view (or the list) lays itself out over the grid.
    void EnterViewMode(int mode);
    void ShowAlbumView(int row);
    void ShowSpaceView(int row);
    // IFriendViewOwner
    FriendPicturePage& PicturePage() override { return m_picturePage; }
    CFriendAlbumShelf& AlbumShelf() override { return m_albumShelf; }
    void SetViewMode(int mode) override { m_viewMode = mode; }
    void ShowFriendList() override;
    int QueueDownloads(std::vector<DownloadJob> jobs) override;

    CString m_tipText;
    CCellID m_hoverCell;
    std::unique_ptr<CToolTipCtrl> m_toolTip;
    std::unique_ptr<CWebPicDownloader> m_iconDownloader;
    std::vector<std::pair<char16_t, UINT>> m_menuKeys;
    std::vector<FriendInfo> m_friends; // a row's data is its friend's index here
    std::array<CBitmap, 3> m_columnBitmaps; // the message, album and space icons
    std::map<std::int32_t, std::shared_ptr<const CxImage>> m_friendIcons; // reduced to the drawn size
    // The friends whose pictures were asked for again past the cache; each is asked once more at most, so a
    // picture the service does not have ends the runs.
    std::set<std::int32_t> m_refreshedIcons;
    HCURSOR m_handCursor = nullptr;
    IWebDropTargets* m_dropTargets = nullptr;

    // --- The friend views' shared state; the views delete themselves with their windows.
    std::unique_ptr<CWebPicDownloader> m_viewDownloader;
    std::unique_ptr<CWebThumbPager> m_pager;
    FriendPicturePage m_picturePage;
    CFriendAlbumShelf m_albumShelf;
    int m_viewMode = kListMode;
    CFrdAlbumView* m_albumView = nullptr;
    CFrdSpaceView* m_spaceView = nullptr;
    std::function<int(std::vector<DownloadJob>)> m_downloadQueue;
};
