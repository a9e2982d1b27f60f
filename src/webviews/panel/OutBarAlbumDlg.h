#pragma once
// The album page of the left panel's outlook bar: the signed-in user's web albums as a tree, and the pictures of
// an opened album as a paged thumbnail grid. Every change of an album goes to the service first; the page's
// list and tree change only once the service confirmed it. Albums and pictures leave the page by download,
// dragged onto the main window's folder and album trees or by the download command.

#include "CString.h"
#include "ComboBox.h"
#include "FlatStyleComboBox.h"
#include "FormView.h"
#include "HoverButton.h"
#include "ImageList.h"
#include "LeftPanelAlbumHost.h"
#include "MenuMnemonicTable.h"
#include "SignedOutLook.h"
#include "Sync.h"
#include "WebAlbumDownloads.h"
#include "WebAlbumPageLinks.h"
#include "WebAlbumRecords.h"
#include "WebAlbumTreeCtrl.h"
#include "WebDropTargets.h"
#include "WebServiceCall.h"
#include "WebThumbGrid.h"
#include "WebThumbPager.h"

#include <list>
#include <memory>
#include <vector>

class CWebPicDownloader;

// The target album of the move command, read by the move worker when it starts.
extern CString g_moveTargetAlbumId;

class COutBarAlbumDlg : public CFormView {
    DECLARE_DYNCREATE(COutBarAlbumDlg)

public:
    enum { IDD = 401 };
    enum ViewMode { kTreeMode = 0, kThumbnailMode = 1 };
    // What a web album dialog is asked for, and what it answers.
    enum class AlbumDialogMode { Create = 1, Edit = 2, Choose = 3 };
    struct AlbumDialogRequest {
        AlbumDialogMode mode = AlbumDialogMode::Create;
        UINT captionId = 0;
        const WebAlbumInfo* album = nullptr; // Edit: the album shown
        const std::list<WebAlbumInfo>* albums = nullptr; // Choose: the albums offered
        const WebAlbumInfo* leftOut = nullptr; // Choose: the album not offered
        CString defaultName; // Choose: the name preselected
    };
    struct AlbumDialogAnswer {
        bool ok = false;
        bool changed = false; // Choose: the dialog created the album on the service
        WebAlbumInfo album; // the album as the service now has it
    };

    COutBarAlbumDlg();
    ~COutBarAlbumDlg() override;

    void OnInitialUpdate() override;

    // The left panel by default.
    void SetHost(IWebAlbumPageHost& host) { m_host = &host; }
    // The main window's folders and albums that take dragged albums and pictures; none until set.
    void SetDropTargets(IWebDropTargets* targets) { m_dropTargets = targets; }

    // Empties the page and loads the user's albums from the service (on the caller's thread).
    void LoadAlbums();
    // Asks the service for the albums again, after an upload or a change of an album, on a worker: the albums
    // the tree shows take the answer once it comes. A refresh asked for while one runs replaces it.
    void RefreshAlbums();
    // Stops the page's service calls; their answers are dropped.
    void StopWorkers();
    // Empties the album tree and list.
    void Clear();
    // 0 signed out: the loading picture and animation; 1 signed in: the albums.
    void SetLoginState(int state);

    // The album pictures dropped on the page go to: the open album in the thumbnail mode, else the album under
    // the cursor in the tree; empty when there is none.
    CString GetHoverAlbumId();
    // Lets the user choose (or create) a web album for an upload; the album's id, or empty when cancelled.
    CString ChooseAlbum(const CString& defaultName);

    // Downloads of a whole album (an item of the tree).
    void DownloadAlbumToFolder(HTREEITEM item, const CString& parentFolder);
    void DownloadAlbumToAlbum(HTREEITEM item, const CString& localAlbumName);

    int GetViewMode() const { return m_viewMode; }
    const std::list<WebAlbumInfo>& GetAlbums() const { return m_albums; }
    CWebAlbumTreeCtrl& GetAlbumTree() { return m_albumTree; }
    // The grid and the pager of the thumbnail mode, made with the window.
    CWebThumbGrid& GetGrid() { return *m_grid; }
    const CWebThumbPager& GetPager() const { return *m_pager; }
    const WebAlbumInfo* GetOpenAlbum() const { return m_openAlbum; }
    bool IsRemoveWorkerRunning() const { return m_removeCall.IsRunning(); }
    bool IsMoveWorkerRunning() const { return m_moveCall.IsRunning(); }
    bool IsRefreshRunning() const { return m_refreshCall.IsRunning(); }
    bool IsDeleteRunning() const { return m_deleteCall.IsRunning(); }

    // Album commands.
    void OnNewAlbum();
    void OnEditAlbum();
    void OnDeleteAlbum();
    void OnDownloadAlbum();
    // Picture commands of an open album.
    void OnDownloadPictures();
    void OnDeletePictures();
    void OnAddToAlbum();
    void OnOpenInBrowser();
    void OnCopyLink();
    void OnMoveToAlbum();
    void OnRemoveFromAlbum();

    // Opens the album of the tree item in the thumbnail mode; leaves it again.
    void OpenAlbum(HTREEITEM item);
    void LeaveAlbum();

protected:
    // The web album dialog; a virtual so that tests answer for the user.
    virtual AlbumDialogAnswer RunAlbumDialog(const AlbumDialogRequest& request);
    // A yes-or-no question to the user: true for yes.
    virtual bool AskYesNo(const CString& question);

    void DoDataExchange(CDataExchange* dx) override;
    void OnDraw(CDC* dc) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);
    LRESULT OnThumbnailDownloaded(WPARAM, LPARAM);
    LRESULT OnPageCountChanged(WPARAM, LPARAM pageCount);
    void OnPageSelected();
    DECLARE_MESSAGE_MAP()

private:
    // The album records the tree items point at.
    WebAlbumInfo* AlbumOf(HTREEITEM item) const;
    HTREEITEM FindAlbumItem(const WebAlbumInfo* album) const;
    WebAlbumInfo* AlbumWithId(const CString& albumId);
    // The tree item under a point of the page.
    HTREEITEM TreeItemAt(CPoint client) const;
    void AddAlbumItem(WebAlbumInfo& album);
    void LabelAlbumItem(HTREEITEM item, const WebAlbumInfo& album);
    // Appends an album the service has just created, and its tree item.
    void AppendCreatedAlbum(WebAlbumInfo album);
    // The service's answer to a refresh reaches the albums the tree shows.
    void UpdateShownAlbums(const std::vector<WebAlbumInfo>& fresh);
    // The service deleted the album: it leaves the tree and the list, and the thumbnail mode when it is open.
    void RemoveDeletedAlbum(const CString& albumId);
    CString ChooseTargetAlbum(const WebAlbumInfo* leftOut, const CString& defaultName);
    void ReportCallResult(int result);

    void LayOut();

    // Thumbnail mode.
    void BindAlbumPager();
    void RefreshPage();
    void UpdateScrollSizes(int roomBelow = 45);
    void PlacePageChooser(bool show);
    void ScrollKeepingChooser(int y);
    void CollectSelectedPictures();
    std::vector<CString> PageWebIds() const;
    bool IsInBackTab(CPoint point) const;
    void DrawHeaderStrip(CDC& dc, int width);
    void ShowContextMenu(int popup, CPoint client);
    // What the remove worker removed on the service leaves the album here.
    void ApplyRemovedPictures(const CString& albumId, const std::vector<CString>& webIds);

    // Drags out of the page.
    void TrackDrag(CPoint client);
    void Drop(CPoint client);
    void DownloadPictures(const std::vector<CString>& webIds, const DownloadDestination& destination);
    bool IsOverPageOrTree(CPoint screen) const;
    void ShowCursor(UINT cursorId) const;
    void ResetPoints();

    CLeftPanelAlbumHost m_leftPanelHost;
    IWebAlbumPageHost* m_host = &m_leftPanelHost;
    IWebDropTargets* m_dropTargets = nullptr;

    CSignedOutLook m_signedOutLook;
    CHoverButton m_newAlbumButton;
    CFlatStyleComboBox m_pageChooser;
    CWebAlbumTreeCtrl m_albumTree;
    CButton m_focusSink;
    CString m_openAlbumName;
    CString m_openAlbumId;
    bool m_treePressed = false;
    bool m_cellPressed = false;
    bool m_backTabHovered = false;
    int m_viewMode = kTreeMode;
    CImageList m_treeImages;
    std::list<WebAlbumInfo> m_albums; // a list: the tree items keep the records' addresses
    // The open album's pictures as the web pictures page held them when the album was bound; the pager reads it.
    std::map<CString, WebPictureInfo> m_pictureTable;
    CPoint m_pressPoint{-1, -1};
    CPoint m_dragOrigin{-1, -1};
    CRgn m_backTabRegion;
    CMenuMnemonicTable m_mnemonics;
    int m_loginState = 0;
    CWebServiceCall m_removeCall;
    CWebServiceCall m_moveCall;
    CWebServiceCall m_refreshCall;
    CWebServiceCall m_deleteCall;
    WebAlbumInfo* m_openAlbum = nullptr;
    std::unique_ptr<CWebThumbPager> m_pager;
    std::unique_ptr<CWebThumbGrid> m_grid;
    std::unique_ptr<CWebPicDownloader> m_downloader;
    CCriticalSection m_albumListLock;
    std::vector<CString> m_selectedPictures;
};
