#pragma once
// The program's main window: the painted frame with every pane, bar, button and pop-up of the browse window as
// a member object. The constructor builds them, OnCreate turns them into windows, the frame places them, paints
// the browse area between them and dispatches the commands and private messages that the panes, the workers and
// the other windows send it: first to its command families (src/app/commands, each asking the frame through a host
// interface of its own) and the single-picture view (src/app/views), then to its own message map. Its own methods
// are spread over topic files (MainFrame<Topic>.cpp).

#include "AlbumCommands.h"
#include "BitmapSlider.h"
#include "BottomBar.h"
#include "BrowseCommands.h"
#include "ClipboardCommands.h"
#include "ContextMenus.h"
#include "DateTagPages.h"
#include "DateTagPanes.h"
#include "DragCommands.h"
#include "DiskChangeFollower.h"
#include "DriveArrivals.h"
#include "EditToolPanel.h"
#include "EditorCommands.h"
#include "ExportCommands.h"
#include "FaceActionPopupDlg.h"
#include "FaceCommands.h"
#include "FaceNameBoxDlg.h"
#include "FaceNameCommands.h"
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "FolderCommands.h"
#include "FolderTreePane.h"
#include "FrameClosing.h"
#include "GifAnimStatic.h"
#include "HistoryCommands.h"
#include "HoverButton.h"
#include "ImageList.h"
#include "InfoBarCommands.h"
#include "LeftPanelDlg.h"
#include "MainFrameView.h"
#include "MainWindowLinks.h"
#include "MenuEx.h"
#include "MltClientFrame.h"
#include "MltImageEntity.h"
#include "NodeTreePanes.h"
#include "PaneTabCtrl.h"
#include "PictureEditor.h"
#include "PictureInfoBar.h"
#include "PropertiesDlg.h"
#include "RenameCommands.h"
#include "ScanCommands.h"
#include "ScrollBar.h"
#include "SearchPane.h"
#include "SearchResultCommands.h"
#include "SecretStore.h"
#include "SelectionKind.h"
#include "ShareCommands.h"
#include "SideSplitter.h"
#include "SinglePictureView.h"
#include "SlideShowWnd.h"
#include "SortCommands.h"
#include "StarSearchCommand.h"
#include "Sync.h"
#include "TestControlItems.h"
#include "ThumbAreaPainter.h"
#include "ThumbnailPanel.h"
#include "ToolbarForm.h"
#include "TurnCommands.h"
#include "WebCommands.h"
#include "WorkerThread.h"

// 0 from the start of a view reload until its list is loaded, else 1; the browse area shows the loading
// animation meanwhile.
extern std::atomic<int> g_viewLoaded;

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CCmdUI;
class CTreeCtrl;

// The main window's private messages that no lower library names; the others live with their senders (the pane
// trees' in PaneTreeCtrl.h, the path box's in FlatStyleComboBox.h, the thumbnail panel's in ThumbnailPanel.h,
// the catalogue's in CatalogWindows.h, the message box request in MessageDlg.h, the editor's in EditTool.h, the
// turns in TurnMessages.h, the information bar's in PictureInfoBar.h, the face windows' in FaceActionPopupDlg.h
// and FaceNameBoxDlg.h, the transfers' in TransferManager.h, the advertisement task's in AdsTask.h, the zoom's in
// SinglePictureView.h).
enum MainFrameMessage : UINT {
    WM_FOLDER_CONTENT_CHANGED = WM_USER + 201,
    WM_SCROLL_GRID_TO = WM_USER + 205,
    WM_UNUSED_NOTICE = WM_USER + 209,
    // Nobody sends it; it shares the empty handler of WM_UNUSED_NOTICE.
    WM_UNUSED_NOTICE_2 = WM_USER + 1024,
};

// The ids of the main window's children that its message map names.
inline constexpr UINT kLeftTabId = 101;

class CMainFrame : public CMltClientFrame,
                   public ICaptionEdges,
                   public ISelectedPictureCount,
                   public IThumbnailPanelHost,
                   public IToolbarFormOwner,
                   public ITestControlItems,
                   public IInfoBarMenuHost,
                   public ITurnCommandsHost,
                   public IWebCommandsHost,
                   public IEditorCommandsHost,
                   public IFileCommandsHost,
                   public IRenameCommandsHost,
                   public ISortCommandsHost,
                   public IDragCommandsHost,
                   public IFaceCommandsHost,
                   public IFaceNameCommandsHost,
                   public IAlbumCommandsHost,
                   public ISearchResultCommandsHost,
                   public ISinglePictureViewHost,
                   public IHistoryCommandsHost,
                   public IBrowseCommandsHost,
                   public IDiskChangeFollowerHost,
                   public IContextMenusHost,
                   public IInfoBarCommandsHost,
                   public IFrameClosingHost,
                   public IDateTagPagesHost {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    // Nothing is routed while the full-screen viewer's window exists.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;
    // The command families take the private messages their maps name before the frame's own map.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // A press anywhere in the window first ends an open in-place rename and hides the face action pop-up; keys
    // typed into one of the program's input fields reach it before the accelerators, Tab, Enter and Escape
    // excepted.
    BOOL PreTranslateMessage(MSG* msg) override;

    // --- Sorting and reloading the shown list.
    // Refills the thumbnail panel for the list it shows, in the current sort order; on the sort worker or the
    // view reload thread.
    void ReloadByListKind() override;
    // IThumbnailPanelHost: the view switches of the thumbnail panel call them.
    void ResetSortMode() override;
    // Stops any list load that runs.
    void ResetSortDirection() override;
    // The folder tree follows a folder the panel moved (DiskChangeFollower.h).
    void OnFolderMoved(const CString& from, const CString& to) override;
    // Stops the view reload thread and waits for it; the window keeps answering meanwhile. 0 when none ran.
    int StopViewReload() override;

    // --- Rectangles of the browse area, client coordinates.
    RECT* GetThumbnailRect(RECT* out) const override;
    RECT* GetScrollBarRect(RECT* out) override;
    RECT* GetStripRect(RECT* out) override;
    RECT* GetViewRect(RECT* out) const override;
    void DrawStrip(CDC* dc) override;

    // ICaptionEdges: the inner edges of the side splitters, screen coordinates.
    int GetCaptionEdge(int which) override;
    // ISelectedPictureCount.
    int GetSelectedPictureCount() override;

    // --- View modes, the reload of the shown list and the information bar.
    // Shows and hides the children for m_viewMode.
    void ApplyViewMode();
    // Stops a running reload, clears the panel and reloads the list of the left page on a thread of its own.
    void StartViewReload() override;
    int UpdateInfoBar() override { return m_infoBarCommands.UpdateInfoBar(); }
    // Selects the chosen favourite's folder in the shell tree; FALSE when no favourite is chosen.
    BOOL SelectFavouriteFolder();
    // FALSE when the user cancelled leaving an edited picture.
    BOOL QuerySaveEditedPicture() override;
    // Before the selection is deleted: the editor family ends an edit of a picture in it, asking first.
    BOOL QueryEndEditOfSelection() override { return m_editorCommands.QueryEndEditOfSelection(); }

    // --- Commands and queries other windows use.
    // IToolbarFormOwner: whether an edit tool is in progress (its cancel button shows), and the pending search
    // results in the grid.
    BOOL IsEditToolActive() override;
    void ShowSearchResults() override;
    // IToolbarFormOwner: the face button's click opens or hides the face action pop-up.
    void ToggleFaceActionPopup(CPoint topLeft) override;
    // What the selection holds, by the kinds of SelectionKind.
    int GetSelectionKind() const override;

    // IEditorCommandsHost (MainFrameViews.cpp).
    void LockZoom(BOOL lock) override;
    void ShowSavedPictureDetails() override;

    int GetViewMode() const override { return m_viewMode; }

    // ITurnCommandsHost (MainFrameFiles.cpp).
    BOOL TurnEditorPreview(CPictureEditor::Turn turn) override;
    void ShowTurnedPicture(const CString& path, int pictureId) override;
    void ShowTurnedSelection() override;

    // IFileCommandsHost (MainFrameFiles.cpp), with the frame's methods of the same names; the first three answer
    // IWebCommandsHost too.
    int LeftPage() const override { return m_leftPage; }
    CFolderTreePane& FolderPane() override { return m_folderPane; }
    CString ViewKey() override;
    void SetViewKey(const CString& key) override;
    int ViewNodeId() const override { return m_viewNodeId; }
    void SetViewNodeId(int nodeId) override { m_viewNodeId = nodeId; }
    void FolderCatalogued() override;
    void FolderRemoved(const CString& path) override { m_diskChanges.OnFolderRemoved(path); }

    // IDragCommandsHost, with the methods of the same names above and below (MainFrameDrag.cpp).
    void UploadDroppedSelection(bool intoAlbumUnderPointer) override;
    void EndDrop() override { m_webCommands.DropSites().EndDrop(); }
    IWebUploads& WebUploads() override { return m_webCommands.WebUploads(); }
    void AddFavouriteFolder(const CString& path) override { m_folderCommands.AddFavouriteFolder(path); }

    // ISinglePictureViewHost; the frame's own GetViewRect, DrawStrip and StepCurrentItem answer the rest of it.
    CMltImageEntity& ShownPicture() override { return m_pictureEntity; }
    CBitmapSlider& ZoomSlider() override { return m_thumbSlider; }
    const CRect* FaceMark() const override
    {
        return m_faceNameCommands.IsMarkingFace() ? &m_faceNameCommands.FaceMark() : nullptr;
    }
    void HideFaceNameBox() override { m_faceNameCommands.HideFaceNameBox(); }

    // IInfoBarMenuHost and the drop onto the album tree (MainFrameDrag.cpp). kSelectionToAlbum adds the selected
    // pictures to the album named by the target, kMosaicToAlbum the mosaic's; kMosaicToFolder moves the mosaic's
    // files into the folder. Each addition is one catalogue transaction; the trees and the grid follow it.
    void StartMovePictures(const CString& target, int mode) override;
    // The mosaic's files copied into the folder behind the progress popup.
    void StartCopyPictures(const CString& folder) override;
    bool IsSignedInToWebSpace() const override { return m_leftPanel.IsSignedIn(); }
    void UploadMosaicToWebSpace() override { m_webCommands.UploadMosaicToWebSpace(); }

    // IWebCommandsHost: the panes and the state of the window the web side works on.
    CWnd& FrameWindow() override { return *this; }
    CLeftPanelDlg& LeftPanel() override { return m_leftPanel; }
    CAlbumTreePane& AlbumPane() override { return m_albumPane; }
    CPersonTreePane& PersonPane() override { return m_personPane; }
    const std::vector<CString>& RemovableDrives() const override { return m_driveArrivals.RemovableDrives(); }
    // IHistoryCommandsHost: the path box above the browse area.
    CSearchComboBox& PathBox() override { return m_pathCombo; }
    // IBrowseCommandsHost: the bars that folding the side panes moves, and the toolbar row.
    FrameBars Bars() override { return {m_leftSplitter, m_rightSplitter, m_bottomBar}; }
    CWnd& Toolbar() override { return m_toolbarForm; }
    // The catalogue's folder of the favourite's item; empty for an item without a favourite (MainFrameViews.cpp).
    CString FavouriteFolderOf(HTREEITEM item) override;

    // The web side, which follows the left panel's sign-in for the main window's links.
    CWebCommands& WebCommands() { return m_webCommands; }

    // Changes on disk and in the catalogue, on the user-interface thread: the links of MainWindowLinks.h carry the
    // folder monitor's and the catalogue's reports to the follower (MainFrameDiskChanges.cpp).
    CDiskChangeFollower& DiskChanges() { return m_diskChanges; }
    void RenameShownFolderInPathBox(const CString& oldFolder, const CString& newFolder) override
    {
        m_historyCommands.FollowRenamedFolder(oldFolder, newFolder);
    }

    // ITestControlItems: the cells of the shown list with their file names, the shown ones with their place in
    // the grid; in the single-picture view only the shown picture has a place, where it is drawn.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;
    CPropertiesDlg& GetPropertiesWindow() { return m_folderCommands.PropertiesWindow(); }
    // A hook for benchmarks that start the program: called once, from the first paint of the grid after which
    // every cell of its shown page shows its own picture.
    void SetThumbnailPageReport(std::function<void()> report) { m_thumbnailPageReport = std::move(report); }
    // The date and tag panes follow the catalogue's reports of dates and tags come and gone; IDateTagPagesHost.
    CDateTreePane& GetDatePane() override { return m_datePane; }
    CTagTreePane& GetTagPane() override { return m_tagPane; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // --- Construction and painting.
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnPaint();

    // --- Layout, background, cursor, size limits.
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnGetMinMaxInfo(MINMAXINFO* info);

    // --- Mouse and keys of the browse area.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnTimer(UINT_PTR id);
    LRESULT OnMenuChar(UINT character, UINT flags, CMenu* menu);
    // The update handlers first, then what the shown context menu greys of its own.
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);

    // --- Other system messages.
    LRESULT OnKillFocus(WPARAM gaining, LPARAM);
    LRESULT OnShowWindow(WPARAM, LPARAM);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    void OnClose();
    void OnSysCommand(UINT id, LPARAM lParam);
    LRESULT OnDeviceChange(WPARAM wParam, LPARAM lParam);

    // --- Control notifications.
    void OnLeftPageChanged(NMHDR* header, LRESULT* result);

    // --- Panes and trees.
    LRESULT OnTreeSelectionChanged(WPARAM controlId, LPARAM);

    // --- Thumbnail panel and catalogue.
    LRESULT OnFillFavourites(WPARAM, LPARAM);
    LRESULT OnFolderContentChanged(WPARAM folderRecord, LPARAM);
    LRESULT OnSelectionChanged(WPARAM, LPARAM);
    LRESULT OnScrollGridTo(WPARAM position, LPARAM);
    LRESULT OnSelectCurrentTreeItem(WPARAM, LPARAM);
    LRESULT OnUnusedNotice(WPARAM, LPARAM);
    LRESULT OnRepaintCell(WPARAM x, LPARAM y);

    // --- Scanning, searching and faces.

    // --- Information bar, zoom and rotation.
    LRESULT OnZoomChanged(WPARAM, LPARAM);
    LRESULT OnShowMosaicPicture(WPARAM, LPARAM);

    // --- Web and transfers.
    // A worker's message box, shown on this thread; the pressed button's code.
    LRESULT OnShowMessageBox(WPARAM text, LPARAM kind);

    // --- Menu "文件(&F)".
    void OnSearchPictures();

    // --- Menus "制作(&Z)", "人脸识别(&R)", "分享(&X)", "我的Web(&W)", "帮助(&H)".

    // --- Commands of the context menus.
    void SaveSelectedPictureAs() override { m_exportCommands.SaveSelectedPictureAs(); }
    void CopySelectionIntoChosenFolder() override { m_exportCommands.CopySelectionIntoChosenFolder(); }

    // --- Buttons and commands without a menu item.
    void OnEditPicture() override;
    void OnReturnToPreviousView() override;
    void OnShowThumbnails() override;
    void OnShowSinglePicture() override;
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    // The sort button: the sort pop-up menu under it.
    void OnSortButton();

    DECLARE_MESSAGE_MAP()

private:
    // OnCreate's steps; FALSE ends the window's creation (panes) or skips the remaining controls (controls).
    BOOL CreatePanesAndBars();
    BOOL CreateLeftPages();
    BOOL CreateHistoryControls();
    BOOL CreateViewButtons();
    BOOL CreateThumbnailControls();
    // An empty stand-in window for a pane whose own class is not written yet.
    BOOL CreatePendingWindow(CWnd& window, LPCTSTR className, UINT id, DWORD style, CWnd* parent);

    // Painting of the browse area, one branch per view; each draws off-screen and copies in one block.
    void PaintLoading(CDC& dc);
    void PaintThumbnailView(CDC& dc, const CRect& update);
    // Calls the report hook once the grid's shown page has all its pictures.
    void ReportThumbnailPageWhenLoaded();
    void PaintEditorView(CDC& dc);
    // The height of the menu bar at the top of the client area.
    int MenuBarHeight() const;
    // What bounds the browse area: the two splitters, the bottom bar (client rectangles) and the menu bar's
    // height; none before those windows exist.
    struct BrowseAreaEdges {
        CRect left;
        CRect right;
        CRect bottom;
        int menuBar;
    };
    std::optional<BrowseAreaEdges> GetBrowseAreaEdges() const;
    // Brings the grid's scroll bar in step with the panel's pages after a layout; TRUE when it was shown or
    // hidden, so the thumbnail rectangle changed.
    BOOL SyncThumbScrollBar();

    // Layout steps and view switches (MainFrameLayout.cpp, MainFrameViews.cpp).
    void PlaceBrowseControls(const CRect& left, const CRect& right, const CRect& bottom);
    void PlacePictureButtons();
    void ShowCurrentItemTitle() override;
    void StepCurrentItem(int step, BOOL byRow) override;
    void ScrollGridToSelection() override;
    DWORD ViewReloadThreadProc(int page, const CWorkerThread* reload);
    void LoadFolderList(const CWorkerThread* reload);
    // The reload's folder shown and its list loaded, as far as the folder is catalogued.
    void ShowScannedFolder(const CWorkerThread* reload, const CString& path);
    void FinishListReload() override;
    // IHistoryCommandsHost: the disk page brought up from another one, as a click on its tab brings it up.
    void ShowDiskPage() override;

    // Mouse, keys, scrolling and selection of the browse area (MainFrameMouse.cpp, MainFrameKeys.cpp,
    // MainFrameScroll.cpp, MainFrameSelection.cpp).
    // A left press on the grid or the strip, whose rectangle is given.
    void PressOnCells(UINT flags, CPoint point, const CRect& cells);
    // A left press on the single picture or the editor's canvas, relative to the view rectangle.
    void PressOnPicture(CPoint point);
    void DoubleClickOnGrid(CPoint point, const CRect& grid);
    // Ends whatever a left press began, without acting on it.
    void AbandonMouseDrags() override;
    // Steps the current item to the index, clamped to the list, as the arrow keys step.
    void StepCurrentItemTo(int index);
    void DeleteWithKey();
    void ScrollGridTo(int position) override;
    void RepaintSelection();

    // File operations (MainFrameFiles.cpp).
    // Invalidates the thumbnail rectangle (erasing) when changed is set; returns changed.
    BOOL InvalidateThumbnailsIf(BOOL changed) override;
    CTreeCtrl* LeftPageTree() override { return m_albumCommands.LeftPageTree(); }
    // Whether the picture search pane is shown; it lies over the left tab's pages and their trees.
    bool IsSearchPaneShown() const override;

protected:
    // --- Member objects, in the order they are built and created.
    // Each CWnd member below marked "pending" is an empty window standing in for a pane whose class waits for its
    // own issue; it carries the pane's window class and id so the frame's layout and lookups already hold.
    CToolbarForm m_toolbarForm;
    CPictureInfoBar m_infoBar;
    CEditToolPanel m_editToolPanel;
    // The web side: the sign-in, the outlook bar's pages and the transfer manager.
    CLeftPanelDlg m_leftPanel{this, GetSecretStore()};
    CFaceNameBoxDlg m_faceNameBox;
    CFolderTreePane m_folderPane;
    CSearchPane m_searchPane;
    CAlbumTreePane m_albumPane;
    CPersonTreePane m_personPane;
    CFaceActionPopupDlg m_faceActionPopup;
    CSideSplitter m_leftSplitter{*this};
    CSideSplitter m_rightSplitter{*this};
    CBottomBar m_bottomBar{*this};
    CPaneTabCtrl m_leftTab;
    CImageList m_paneImages;
    CHoverButton m_upButton;
    CHoverButton m_backButton;
    CHoverButton m_forwardButton;
    CHoverButton m_thumbViewButton;
    CHoverButton m_singleViewButton;
    CHoverButton m_editButton;
    CHoverButton m_previousButton;
    CHoverButton m_nextButton;
    CHoverButton m_actualSizeButton;
    CHoverButton m_fitButton;
    CHoverButton m_openFolderButton;
    CHoverButton m_sortButton;
    CSearchComboBox m_pathCombo;
    CBitmapSlider m_thumbSlider;
    CHoverButton m_zoomInButton;
    CHoverButton m_zoomOutButton;
    CScrollBar m_thumbScrollBar;
    CThumbAreaPainter m_thumbAreaPainter;
    CGifAnimStatic m_loadingAnimation;
    CSlideShowWnd m_slideShow;
    CMltImageEntity m_pictureEntity{FALSE};
    CCriticalSection m_viewSelectionLock;
    CDateTreePane m_datePane;
    CTagTreePane m_tagPane;

    // --- State of the frame; the view switches, the editor and the file workers keep theirs here too.
    std::shared_ptr<CEvent> m_copyDeleteExportEvent;
    std::shared_ptr<CEvent> m_canEnterThreadEvent;
    BOOL m_tabsReady = FALSE;
    int m_rightPaneWidth = 200;
    int m_rightPaneRestoreWidth = 200;
    int m_bottomBarOffset = 101;
    // Read by the reload workers as well.
    std::atomic<int> m_viewMode{kThumbnailView};
    // Read by the reload workers through the rectangles.
    std::atomic<BOOL> m_scrollBarShown{FALSE};
    // What the view shows: the folder path (guarded by m_viewSelectionLock, the reload reads it on its
    // thread), and the album or person id.
    CString m_viewKey;
    std::atomic<int> m_viewNodeId{-1};
    // The mnemonics of the owner-drawn pop-up menu that shows, for WM_MENUCHAR.
    CMenuEx::MnemonicList m_popupMnemonics;

    // --- Layout and view modes (MainFrameLayout.cpp, MainFrameViews.cpp).
    int m_menuBarHeight = 0;
    // Where the right splitter stood when the editor was entered, and the client height then.
    CRect m_savedRightSplitterRect;
    int m_savedClientHeight = 0;
    std::function<void()> m_thumbnailPageReport;
    int m_previousViewMode = kThumbnailView;
    int m_leftPage = 0;
    // Counts the reload requests, so that a request made while an older one waits for a stop takes over.
    int m_reloadRequest = 0;
    // Set once the close stops the workers: a reload asked for after that (an album changed by a move that ended
    // meanwhile) would refill a window on its way out, and could outlive it.
    bool m_reloadsEnded = false;
    // Set from the first WM_CLOSE on: a second one (the close button again, a termination signal) waits for it.
    BOOL m_closing = FALSE;
    // Tells the window of removable drives mounted and gone (MainFrameDevices.cpp).
    CDriveArrivals m_driveArrivals;

    // --- Mouse state of the browse area (MainFrameMouse.cpp).
    // A press on a cell, which holds the mouse until its release, and the drag it may become.
    CDragCommands m_dragCommands{*this, *this, {m_infoBar, m_folderPane, m_albumPane, m_leftTab}};
    // Where the rubber band started, relative to the thumbnail rectangle; the painter holds the band itself.
    CPoint m_rubberBandStart;
    // A right press met a cell or the shown picture: its release shows the item menu.
    BOOL m_contextMenuPending = FALSE;
    // The editor canvas's menu a right press chose, shown at the release.
    CPictureEditor::CanvasMenu m_canvasMenu = CPictureEditor::CanvasMenu::None;

    // --- The command families (src/app/commands), asked in this order before the frame's own map.
    CTurnCommands m_turnCommands{*this};
    CWebCommands m_webCommands{*this, m_rightSplitter};
    // Owns the editor, which edits the shown picture.
    CEditorCommands m_editorCommands{*this, *this, m_pictureEntity, m_editToolPanel, CEditHistory::DefaultFolder()};
    CClipboardCommands m_clipboardCommands{*this, *this};
    CFolderCommands m_folderCommands{*this, *this};
    CExportCommands m_exportCommands{*this, *this};
    CShareCommands m_shareCommands;
    CRenameCommands m_renameCommands{*this, *this, m_folderPane};
    CScanCommands m_scanCommands{*this, m_folderPane};
    CSortCommands m_sortCommands{*this};
    CFaceCommands m_faceCommands{*this, *this, m_leftPanel};
    CFaceNameCommands m_faceNameCommands{*this, *this, m_faceNameBox, m_faceActionPopup, m_pictureEntity};
    CStarSearchCommand m_starSearchCommand{m_canEnterThreadEvent};
    CAlbumCommands m_albumCommands{
        *this, *this, {m_folderPane.GetFavouritesTree(), m_albumPane.GetTree(), m_personPane.GetTree(), m_infoBar}};
    CSearchResultCommands m_searchResultCommands{*this, *this, m_searchPane, m_thumbScrollBar};
    CHistoryCommands m_historyCommands{*this};
    CDateTagPages m_dateTagPages{
        *this, m_thumbScrollBar, [](const CString& date) { MainWindowLinks().SetShownDate(date); }};
    CBrowseCommands m_browseCommands{*this};
    // The single-picture view, asked for its commands as a family is.
    CSinglePictureView m_singlePictureView{*this, m_slideShow};
    CDiskChangeFollower m_diskChanges{*this};
    CContextMenus m_contextMenus{*this, m_editToolPanel, m_popupMnemonics};
    CInfoBarCommands m_infoBarCommands{*this, m_infoBar, m_folderCommands.PropertiesWindow()};
    const std::vector<CCmdTarget*> m_commandFamilies{&m_turnCommands, &m_webCommands, &m_editorCommands,
        &m_clipboardCommands, &m_folderCommands, &m_exportCommands, &m_shareCommands, &m_renameCommands,
        &m_scanCommands, &m_sortCommands, &m_faceCommands, &m_faceNameCommands, &m_starSearchCommand,
        &m_albumCommands, &m_searchResultCommands, &m_singlePictureView, &m_historyCommands, &m_browseCommands,
        &m_contextMenus, &m_infoBarCommands, &m_dateTagPages};

    // --- Worker threads; last, so that they are gone before the members they touch.
    CWorkerThread m_editWorkerThread;
    // Holds the compaction's worker.
    CFrameClosing m_frameClosing{
        *this, m_canEnterThreadEvent, {m_sortCommands, m_editWorkerThread, m_starSearchCommand, m_scanCommands}};
    // The view reload that the view switches start. Shared, so that a stop that runs while another one waits
    // for it waits for the same thread.
    std::shared_ptr<CWorkerThread> m_viewReloadThread;
};
