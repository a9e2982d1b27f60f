#pragma once
// What the friend album view and the friend space view share: one service page of a friend's pictures as a grid
// of thumbnails below an 18-pixel header of links ("好友" back to the friend list first) and a page chooser; the
// photo page commands, the two-item context menu, the keys, and dragging the selection onto the main window's
// folders and albums, which queues their downloads. The grid itself is CWebThumbGrid; the page, the pager and
// the downloader are the friend list's (IFriendViewOwner). Service calls run on a worker (CWebServiceCall):
// the window never waits for the network.

#include "Button.h"
#include "FlatStyleComboBox.h"
#include "FormView.h"
#include "FriendRecords.h"
#include "MenuMnemonicTable.h"
#include "WebAlbumDownloads.h"
#include "WebDropTargets.h"
#include "WebServiceCall.h"
#include "WebThumbGrid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CWebPicDownloader;
class CWebThumbPager;
class IFriendViewOwner;

class CFriendPictureView : public CFormView {
    DECLARE_DYNAMIC(CFriendPictureView)

public:
    static constexpr int kHeaderHeight = 18;
    static constexpr int kChooserHeight = 16;
    // Where the first row of cells begins, at scroll position 0.
    static constexpr int kGridTop = 20;
    // The pages the chooser offers at most: the service's total is its word only, and far more than any friend
    // shares.
    static constexpr int kMostChooserPages = 10000;

    // The friend list's pager and thumbnail downloader, which the views share.
    void AttachPager(CWebPicDownloader& downloader, CWebThumbPager& pager);
    void AttachOwner(IFriendViewOwner& owner) { m_owner = &owner; }
    // A thumbnail arrived or the page changed: the grid is laid out and painted again.
    void Relayout();
    // Row 0 the pictures that may be viewed, then one row per service page.
    void RebuildPageChooser(int shownTotal);

    // For tests and the owner.
    CWebThumbGrid* GetGrid() const { return m_grid.get(); }
    CComboBox& GetPageChooser() { return m_pageCombo; }
    bool IsLoading() const { return m_call.IsRunning(); }

protected:
    CFriendPictureView(UINT templateId, UINT comboId, UINT focusButtonId);

    // Whether the grid is shown (the album view shows its album list otherwise).
    virtual bool ShowsPictures() const { return true; }
    virtual void DrawHeader(CDC& dc) = 0;
    // How the service is asked for a page of the view's pictures, on the call's worker: kCallDone with the
    // pictures and the total. Made on the view's thread, so it holds copies of what it needs.
    using PageFetch = std::function<int(
        CWebServiceClient& client, int page, std::vector<WebPictureInfo>& pictures, std::int32_t& total)>;
    virtual PageFetch MakePageFetch() const = 0;
    // The press and the release of the left button outside the grid's own handling; true when the view took it.
    virtual bool OnHeaderPress(CPoint point) = 0;
    virtual void OnHeaderRelease(CPoint point) = 0;
    // The drag ended over a target: the selection's downloads by default.
    virtual void DropOn(const WebDropTarget& target);

    // Clears the owner's page, then loads the service page on the worker; afterSelect runs once it is shown.
    void LoadPage(int page, std::function<void()> afterLoad = {});
    // The view hides itself and the friend list takes the page again.
    void LeaveToFriendList();
    void PlacePageChooser();
    void FocusGrid();
    // The header's strip, the first link ("好友") and the arrow after it; text after it starts at x 54.
    void DrawHeaderStart(CDC& dc, int width, bool hoverFriends) const;
    void DrawArrow(CDC& dc, int x) const;
    bool InFriendsCrumb(CPoint point) const;
    // A friend's pictures, titled from the table, into the folder or the local album.
    void QueueDownloads(const std::vector<CString>& webIds, const std::map<CString, WebPictureInfo>& pictures,
        const DownloadDestination& destination);
    void ReportCallResult(int result);
    // The text's width in the header font.
    int HeaderTextWidth(const CString& text);

    void DoDataExchange(CDataExchange* dx) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnScrollBy(CSize scroll, BOOL doScroll = TRUE) override;
    void PostNcDestroy() override;

    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);
    void OnPageSelChange();
    void OnPageCloseUp();
    void OnOpenPhotoPage();
    void OnCopyPhotoLink();
    DECLARE_MESSAGE_MAP()

    IFriendViewOwner* m_owner = nullptr;
    CWebThumbPager* m_pager = nullptr;
    CWebPicDownloader* m_downloader = nullptr;
    std::unique_ptr<CWebThumbGrid> m_grid;
    CFlatStyleComboBox m_pageCombo;
    FriendInfo m_friend; // a copy: the friend list may be emptied while the view shows
    CWebServiceCall m_call;
    bool m_hoverFriendsCrumb = false;
    bool m_dragArmed = false;
    bool m_dragging = false; // the mouse moved with the button held since the press
    CPoint m_pressPoint{-1, -1};

private:
    // Tracks a drag: the cursor and the target under the screen point.
    void TrackDrag(CPoint client);
    // The release point: a drop outside the view goes to the main window's target there.
    void EndDrag(bool drop, CPoint client);
    IWebDropTargets* DropTargets() const;
    void ShowContextMenu(CPoint client);
    // The web ids of the page's cells, from the owner's page.
    std::vector<CString> PageWebIds() const;
    std::vector<CString> SelectedWebIds() const;
    // The address of the photo page of the first selected picture; empty when there is none.
    CString SelectedPhotoPageAddress() const;
    void SetCursorResource(UINT id);

    const UINT m_comboId;
    const UINT m_focusButtonId;
    CButton m_focusButton;
    CMenuMnemonicTable m_menuKeys;
};
