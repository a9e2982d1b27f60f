#pragma once
// The space page of the left panel's outlook bar: every web picture of the signed-in user, one page of
// thumbnails at a time, with a page chooser on top; signed out, a picture and an animation. The list is shared
// with the page's workers and the transfer workers; the window pages a copy of it that it takes on its own thread
// whenever the list changed. Pictures leave the page by the download command or dragged onto the main window's
// folders and albums.

#include "Button.h"
#include "CString.h"
#include "FlatStyleComboBox.h"
#include "FormView.h"
#include "MenuMnemonicTable.h"
#include "SignedOutLook.h"
#include "TransferJobs.h"
#include "WebAlbumRecords.h"
#include "WebPictureDragOut.h"
#include "WebPictureList.h"
#include "WebPictureWorkers.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CMltImageEntity;
class CWebPicDownloader;
class CWebThumbGrid;
class CWebThumbPager;

class COutBarSpaceDlg : public CFormView {
    DECLARE_DYNCREATE(COutBarSpaceDlg)

public:
    enum { IDD = 194 };
    static constexpr int kPageChooserId = 1602;
    static constexpr int kFocusSinkId = 1589;
    static constexpr int kBusyAnimationId = 1788;
    static constexpr int kSignedOutPictureId = 1779;
    static constexpr int kChooserHeight = 16;
    // The first row of cells begins below the chooser.
    static constexpr int kGridTop = 20;
    // What the left panel is told (WM_WEB_CONNECTION_LOST) when a service call got no answer.
    static constexpr LPARAM kServiceUnreachableFlag = -1;

    COutBarSpaceDlg();
    ~COutBarSpaceDlg() override;

    // Loads the user's web pictures from the service; returns once the list is complete (login thread).
    void LoadWebPictures();
    // Ends the page's workers.
    void StopWorkers();
    // Empties the picture list.
    void Clear();
    // Pictures the service accepted in an upload join the front of the page.
    void AddDownloadedPictures(const std::vector<WebPictureInfo>& pictures);
    // Lays the page out again from the list and repaints it; from any thread.
    void Refresh();
    // 0 signed out: the signed-out picture and animation; 1 signed in: the pictures.
    void SetLoginState(int state);
    // The web id of the picture with this id number, when the page lists it; waits while the list loads.
    std::optional<CString> FindItemById(std::int32_t gid) const;
    // The id number of the picture with this web id, when the page lists it.
    std::optional<std::int32_t> FindItemByName(const CString& webId) const;

    // Downloads through the left panel's transfer queue: into a disk folder, into an album of the catalogue (a
    // name that is none does nothing), or into the user's picture folder.
    void DownloadPicturesToFolder(const std::vector<CString>& webIds, const CString& folder);
    void DownloadPicturesToAlbum(const std::vector<CString>& webIds, const CString& albumName);
    void DownloadPictures(const std::vector<CString>& webIds);
    // On the service, by the page's workers; no confirmation is asked.
    void DeletePictures(std::vector<CString> webIds);
    void AddPicturesToAlbum(const CString& albumId, std::vector<CString> webIds);

    // Where the transfer queue is; until set, downloads queue nothing.
    using DownloadQueue = std::function<void(std::vector<DownloadJob> jobs)>;
    static void SetDownloadQueue(DownloadQueue queue);
    // The user's picture folder, and whether it must still be made (the user is then told where it is).
    static void SetDefaultDownloadFolder(const CString& folder, bool missing);
    // That folder for a download: made, and the user told where the pictures go, the first time in a run; empty
    // while none is set. The album page's downloads use it too.
    static CString PrepareDefaultDownloadFolder();

    // The main window's folders and albums that take dragged pictures; none until set.
    void SetDropTargets(IWebDropTargets* targets) { m_dragOut.SetDropTargets(targets); }
    // Copies of the listed records of these web ids, for the album page's open album.
    std::map<CString, WebPictureInfo> PictureRecords(const std::vector<CString>& webIds) const
    {
        return m_list->TableOf(webIds);
    }

    const CWebThumbGrid& Grid() const { return *m_grid; }
    const CWebThumbPager& Pager() const { return *m_pager; }
    // The web ids of the current page.
    std::vector<CString> PageWebIds() const;

protected:
    // The web album the selection is added to, empty when the user cancels: the album page's chooser. Tests
    // answer for the user.
    virtual CString ChooseWebAlbum();
    // Opens a photo page in the desktop's browser.
    virtual void OpenInBrowser(const CString& address);

    void DoDataExchange(CDataExchange* dx) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);
    void OnPageChosen();
    void OnPageChooserClosed();
    void OnDownload();
    void OnDelete();
    void OnOpenSelectedInBrowser();
    void OnCopyLink();
    void OnAddToAlbum();
    LRESULT OnPageCount(WPARAM, LPARAM pageCount);
    LRESULT OnThumbnailDone(WPARAM, LPARAM);
    LRESULT OnListChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<CString> SelectedWebIds() const;
    void RunCommand(UINT command);
    void LayOut();
    void PlacePageChooser();
    void ScrollKeepingChooser(int y);
    // The photo page of the first selected picture, empty when there is none.
    CString SelectedPhotoPage() const;
    CString PhotoPageAt(int cell) const;
    void DropSelection(const WebDropTarget& target);
    WebPictureWorkerEvents WorkerEvents();

    // Where the workers post: this page and the left panel (the outlook bar's parent).
    struct WorkerTargets {
        std::atomic<HWND> page{};
        std::atomic<HWND> leftPanel{};
    };

    const std::shared_ptr<CWebPictureList> m_list;
    const std::shared_ptr<WorkerTargets> m_targets;
    CWebPictureWorkers m_workers;
    // The copy of the list that the pager pages; user-interface thread.
    std::vector<WebPictureInfo> m_shownPictures;
    std::unique_ptr<CWebPicDownloader> m_downloader;
    // Drawn for a thumbnail not downloaded yet; invalid when the program folder has none.
    const std::unique_ptr<CMltImageEntity> m_placeholder;
    std::unique_ptr<CWebThumbPager> m_pager;
    std::unique_ptr<CWebThumbGrid> m_grid;
    CFlatStyleComboBox m_pageChooser;
    CButton m_focusSink;
    CSignedOutLook m_signedOutLook;
    CMenuMnemonicTable m_menuKeys;
    CWebPictureDragOut m_dragOut;
    int m_loginState = 0;
};
