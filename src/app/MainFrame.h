#pragma once
// The program's main window: the painted frame with every pane, bar, button and pop-up of the browse window as
// a member object. The constructor builds them, OnCreate turns them into windows, the frame places them, paints
// the browse area between them and carries out the commands and private messages that the panes, the workers
// and the other windows send it. Its methods are spread over topic files (MainFrame<Topic>.cpp), one class
// still.

#include "BitmapSlider.h"
#include "BottomBar.h"
#include "BrowseCommands.h"
#include "BrowseContextMenus.h"
#include "BusyPopupDlg.h"
#include "DateTagPanes.h"
#include "DriveArrivals.h"
#include "DrivePictureSearch.h"
#include "EditToolPanel.h"
#include "FaceActionPopupDlg.h"
#include "FaceNameBoxDlg.h"
#include "FileLocator.h"
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "FolderTreePane.h"
#include "GifAnimStatic.h"
#include "HistoryCommands.h"
#include "HoverButton.h"
#include "ImageList.h"
#include "LeftPanelDlg.h"
#include "MainFrameView.h"
#include "MenuEx.h"
#include "MltClientFrame.h"
#include "MltImageEntity.h"
#include "NodeTreePanes.h"
#include "PaneTabCtrl.h"
#include "PictureEditor.h"
#include "PictureInfoBar.h"
#include "PropertiesDlg.h"
#include "RecognitionRequestPacing.h"
#include "ScrollBar.h"
#include "SearchPane.h"
#include "SecretStore.h"
#include "SideSplitter.h"
#include "SlideShowWnd.h"
#include "StarSearch.h"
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
struct ExportSettings;
class IDeviceImportDialog;

// The main window's private messages that no lower library names; the others live with their senders (the pane
// trees' in PaneTreeCtrl.h, the path box's in FlatStyleComboBox.h, the thumbnail panel's in ThumbnailPanel.h,
// the catalogue's in CatalogWindows.h, the message box request in MessageDlg.h, the editor's in EditTool.h, the
// turns in TurnMessages.h, the information bar's in PictureInfoBar.h, the face windows' in FaceActionPopupDlg.h
// and FaceNameBoxDlg.h, the transfers' in TransferManager.h, the advertisement task's in AdsTask.h).
enum MainFrameMessage : UINT {
    WM_FOLDER_CONTENT_CHANGED = WM_USER + 201,
    WM_SCROLL_GRID_TO = WM_USER + 205,
    WM_UNUSED_NOTICE = WM_USER + 209,
    WM_SHOW_SCAN_PROGRESS = WM_USER + 300,
    WM_ZOOM_CHANGED = WM_USER + 400,
    WM_QUEUE_SELECTION_UPLOAD = WM_USER + 533,
    // Posted by the search of an arrived drive's pictures once it found some (MainFrameDevices.cpp).
    WM_DRIVE_PICTURES_FOUND = WM_USER + 540,
    WM_SHOW_DATE = WM_USER + 604,
    // Nobody sends it; it shares the empty handler of WM_UNUSED_NOTICE.
    WM_UNUSED_NOTICE_2 = WM_USER + 1024,
};

// The ids of the main window's children that its message map names.
inline constexpr UINT kLeftTabId = 101;
inline constexpr UINT kRenameEditId = 1;

// The sort codes of the thumbnail grid (g_sortMode).
enum SortMode : int {
    kSortCustom = 0,
    kSortByName = 1,
    kSortBySize = 2,
    kSortByType = 3,
    kSortByModified = 4,
    kSortByTag = 5,
    kSortByDescription = 6,
    kSortByPerson = 7,
    kSortByPlace = 8,
};

// What is selected in the thumbnail panel (CMainFrame::GetSelectionKind).
enum SelectionKind : int {
    kNothingSelected = -1,
    kOnePicture = 0,
    kSeveralPictures = 1,
    kPicturesAndFolders = 2,
    kOneFolder = 3,
    kSeveralFolders = 4,
};

class CMainFrame : public CMltClientFrame,
                   public ICaptionEdges,
                   public ISelectedPictureCount,
                   public IThumbnailPanelHost,
                   public IToolbarFormOwner,
                   public ITestControlItems,
                   public IPictureEditorHost,
                   public IInfoBarMenuHost,
                   public ITurnCommandsHost,
                   public IWebCommandsHost,
                   public IHistoryCommandsHost,
                   public IBrowseCommandsHost {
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
    void ReloadByListKind();
    // IThumbnailPanelHost: the view switches of the thumbnail panel call them.
    void ResetSortMode() override;
    // Stops any list load that runs.
    void ResetSortDirection() override;
    // The folder tree follows a folder the panel moved (MainFrameDiskChanges.cpp).
    void OnFolderMoved(const CString& from, const CString& to) override;
    // Stops the view reload thread and waits for it; the window keeps answering meanwhile. 0 when none ran.
    int StopViewReload();

    // --- Rectangles of the browse area, client coordinates.
    RECT* GetThumbnailRect(RECT* out) const override;
    RECT* GetScrollBarRect(RECT* out);
    RECT* GetStripRect(RECT* out);
    RECT* GetViewRect(RECT* out) const override;
    void DrawStrip(CDC* dc);

    // ICaptionEdges: the inner edges of the side splitters, screen coordinates.
    int GetCaptionEdge(int which) override;
    // ISelectedPictureCount.
    int GetSelectedPictureCount() override;

    // --- View modes, the reload of the shown list and the information bar.
    // Shows and hides the children for m_viewMode.
    void ApplyViewMode();
    // Stops a running reload, clears the panel and reloads the list of the left page on a thread of its own.
    void StartViewReload();
    int UpdateInfoBar() override;
    void MoveSelectionUp();
    void MoveSelectionDown();
    // Selects the chosen favourite's folder in the shell tree; FALSE when no favourite is chosen.
    BOOL SelectFavouriteFolder();
    // FALSE when the user cancelled leaving an edited picture.
    BOOL QuerySaveEditedPicture();
    // Before the selection is deleted: when it holds the edited picture, its edit ends first, asking as leaving the
    // editor does; FALSE when the user cancelled (MainFrameEditor.cpp).
    BOOL QueryEndEditOfSelection();

    // --- Commands and queries other windows use.
    // IToolbarFormOwner: whether an edit tool is in progress (its cancel button shows), and the pending search
    // results in the grid.
    BOOL IsEditToolActive() override;
    void ShowSearchResults() override;
    // IToolbarFormOwner: the face button's click (MainFrameFaceNames.cpp). The pop-up offers naming only when
    // the catalogue holds faces, and confirming only when it holds recognised faces or unnamed faces to train.
    void ToggleFaceActionPopup(CPoint topLeft) override;
    // What the selection holds, by the kinds of SelectionKind.
    int GetSelectionKind() const;
    // Whether the window is the in-place rename's edit while it is in charge of the name: open, or opened again
    // after a rename that failed. A click that only took the focus from it is not acted on.
    BOOL IsRenameEdit(CWnd* wnd) const;

    // IPictureEditorHost (MainFrameEditor.cpp).
    CRect EditorViewRect() override;
    void RedrawEditorView() override;
    void LockZoom(BOOL lock) override;
    void EditedPictureSaved(const CString& path) override;
    void RunOutlineTimer(BOOL run) override;
    void OfferFacesForImport() override;

    int GetViewMode() const override { return m_viewMode; }

    // ITurnCommandsHost (MainFrameFiles.cpp).
    BOOL TurnEditorPreview(CPictureEditor::Turn turn) override;
    void ShowTurnedPicture(const CString& path, int pictureId) override;
    void ShowTurnedSelection() override;

    // IInfoBarMenuHost and the drop onto the album tree (MainFrameDrag.cpp). kSelectionToAlbum adds the selected
    // pictures to the album named by the target, kMosaicToAlbum the mosaic's; kMosaicToFolder moves the mosaic's
    // files into the folder. Each addition is one catalogue transaction; the trees and the grid follow it.
    static constexpr int kSelectionToAlbum = 1;
    void StartMovePictures(const CString& target, int mode) override;
    // The mosaic's files copied into the folder behind the progress popup.
    void StartCopyPictures(const CString& folder) override;
    bool IsSignedInToWebSpace() const override;
    void UploadMosaicToWebSpace() override { m_webCommands.UploadMosaicToWebSpace(); }

    // IWebCommandsHost: the panes and the state of the window the web side works on.
    CWnd& FrameWindow() override { return *this; }
    CLeftPanelDlg& LeftPanel() override { return m_leftPanel; }
    CFolderTreePane& FolderPane() override { return m_folderPane; }
    CAlbumTreePane& AlbumPane() override { return m_albumPane; }
    CPersonTreePane& PersonPane() override { return m_personPane; }
    int LeftPage() const override { return m_leftPage; }
    CString ViewKey() override;
    const std::vector<CString>& RemovableDrives() const override { return m_driveArrivals.RemovableDrives(); }
    // IHistoryCommandsHost: the path box above the browse area.
    CSearchComboBox& PathBox() override { return m_pathCombo; }
    // IBrowseCommandsHost: the bars that folding the side panes moves, and the toolbar row.
    FrameBars Bars() override { return {m_leftSplitter, m_rightSplitter, m_bottomBar}; }
    CWnd& Toolbar() override { return m_toolbarForm; }
    // The catalogue's folder of the favourite's item; empty for an item without a favourite (MainFrameViews.cpp).
    CString FavouriteFolderOf(HTREEITEM item) override;

    // The left panel's sign-in (MainFrameSignIn.cpp): the side splitter a signed-in user may move, and the
    // main window's links, which answer the catalogue and the face windows whether the user is signed in.
    void FollowSignIn(bool signedIn);
    // While signed in, the left panel's face data job tells the service that the person of this web id is gone.
    void ForgetPersonOnService(int personWebId);

    // --- Changes on disk and in the catalogue (MainFrameDiskChanges.cpp), on the user-interface thread: the
    // links of MainWindowLinks.h carry the folder monitor's and the catalogue's reports here. Each hands the
    // change to the panes that show it and repaints what changed.
    void OnFolderRenamed(const CString& oldPath, const CString& newPath);
    void OnFolderRemoved(const CString& path);
    void OnFolderAdded(const CString& path);
    void OnFileRenamed(const CString& oldPath, const CString& newPath);
    void OnFileRemoved(const CString& path);
    void OnFileAdded(const CString& path);
    // The picture's cells take its new path; the catalogue removed it; the catalogue added it.
    void RefreshPicturePath(int pictureId);
    void RefreshPictureCell(int pictureId);
    void RefreshPictureWebState(int pictureId);

    // --- Files on the clipboard (MainFrameClipboard.cpp), as the desktop's file managers read and write them.
    // The files to be copied (or, without copy, moved) where they are pasted; FALSE when the clipboard could not
    // take them.
    BOOL PutFilesOnClipboard(const std::vector<CString>& paths, BOOL copy);
    // The catalogued pictures copied on the clipboard join the album; FALSE when it holds no files.
    BOOL PasteIntoAlbum(int albumId);
    // Tells the user and answers TRUE while the picture-scan progress window shows: moves and copies wait for the
    // scan.
    BOOL RefusedWhilePictureScanRuns() const;
    // The files on the clipboard copied or moved into the folder behind the progress popup, then the shown
    // folder brought up to date; FALSE when it holds no files or a scan runs.
    BOOL PasteIntoFolder(const CString& target);
    // ITestControlItems: the cells of the shown list with their file names, the shown ones with their place in
    // the grid; in the single-picture view only the shown picture has a place, where it is drawn.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;
    CPropertiesDlg& GetPropertiesWindow() { return m_propertiesDlg; }
    // A hook for benchmarks that start the program: called once, from the first paint of the grid after which
    // every cell of its shown page shows its own picture.
    void SetThumbnailPageReport(std::function<void()> report) { m_thumbnailPageReport = std::move(report); }
    CWnd& GetSlideShow() { return m_slideShow; }
    // The date and tag panes follow the catalogue's reports of dates and tags come and gone
    // (MainFrameDatesTags.cpp).
    CDateTreePane& GetDatePane() { return m_datePane; }
    CTagTreePane& GetTagPane() { return m_tagPane; }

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
    // Enter and Escape in the editor view: Apply or Redo, Cancel or Undo or back to the previous view; TRUE when
    // the key was the editor's.
    BOOL HandleEditorKey(UINT key);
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
    LRESULT OnDrivePicturesFound(WPARAM, LPARAM);

    // --- Control notifications.
    void OnLeftPageChanged(NMHDR* header, LRESULT* result);
    void OnRenameEditKillFocus();

    // --- Panes and trees.
    LRESULT OnTreeSelectionChanged(WPARAM controlId, LPARAM);
    LRESULT OnTreeDoubleClick(WPARAM controlId, LPARAM);
    LRESULT OnTreeContextMenu(WPARAM controlId, LPARAM);
    LRESULT OnDeleteFaceAtNameBox(WPARAM, LPARAM);

    // --- Thumbnail panel and catalogue.
    LRESULT OnFillFavourites(WPARAM, LPARAM);
    LRESULT OnFolderContentChanged(WPARAM folderRecord, LPARAM);
    LRESULT OnSelectionChanged(WPARAM, LPARAM);
    LRESULT OnAlbumAdded(WPARAM albumRecord, LPARAM);
    LRESULT OnPersonAdded(WPARAM personId, LPARAM);
    LRESULT OnScrollGridTo(WPARAM position, LPARAM);
    LRESULT OnPersonChanged(WPARAM personId, LPARAM);
    LRESULT OnAlbumChanged(WPARAM albumId, LPARAM);
    LRESULT OnSelectCurrentTreeItem(WPARAM, LPARAM);
    LRESULT OnUnusedNotice(WPARAM, LPARAM);
    LRESULT OnRepaintCell(WPARAM x, LPARAM y);
    LRESULT OnPersonRemoved(WPARAM personId, LPARAM);

    // --- Scanning, searching and faces.
    LRESULT OnShowScanProgress(WPARAM, LPARAM);
    LRESULT OnCatalogPicturesChanged(WPARAM, LPARAM);
    LRESULT OnSearchFoldersChanged(WPARAM, LPARAM);
    LRESULT OnSearchFinished(WPARAM, LPARAM);
    // The face search's progress window and the recognition popup (MainFrameFaceProgress.cpp).
    void CreateFaceProgressWindows();
    LRESULT OnFaceSearchStarted(WPARAM, LPARAM);
    LRESULT OnFaceSearchEnded(WPARAM, LPARAM);
    // Starts the face search of what the face commands queued, or tells the user that nothing was (MainFrameFaces.cpp).
    void StartQueuedFaceSearch();

    // --- Information bar, zoom and rotation.
    LRESULT OnZoomChanged(WPARAM, LPARAM);
    LRESULT OnShowMosaicPicture(WPARAM, LPARAM);
    LRESULT OnSaveInfoBarEdits(WPARAM, LPARAM);
    // The bar was edited: its fields go to the selected pictures, once the user agrees to one tag for all.
    void SaveInfoBarFields();

    // --- Web, transfers and face naming.
    LRESULT OnGetRecognitionResults(WPARAM, LPARAM);
    LRESULT OnNameFaces(WPARAM, LPARAM);
    // A worker's message box, shown on this thread; the pressed button's code.
    LRESULT OnShowMessageBox(WPARAM text, LPARAM kind);
    LRESULT OnShowDate(WPARAM dateKey, LPARAM);

    // --- Picture editor messages.
    LRESULT OnEditTool(WPARAM tool, LPARAM);
    LRESULT OnFinishEditTool(WPARAM apply, LPARAM);
    LRESULT OnEditToolParameter(WPARAM parameter, LPARAM);
    LRESULT OnEditFrameChosen(WPARAM, LPARAM);
    LRESULT OnEditParameterA(WPARAM parameter, LPARAM);
    LRESULT OnEditParameterB(WPARAM parameter, LPARAM);
    LRESULT OnBackgroundChosen(WPARAM path, LPARAM);
    void OnCancelRectangle();

    // --- Menu "文件(&F)".
    void OnDeviceImport();
    void OnSearchPictures();
    void OnCutPictures();
    void OnCopyPictures();
    void OnPastePictures();
    void OnLocateOnDisk();
    void OnDeleteFromDisk();
    void OnSaveEditedPicture();
    void OnSaveAs();
    void OnFileMenuSaveAs();
    void OnUpdateCutPictures(CCmdUI* ui);
    void OnUpdateCopyPictures(CCmdUI* ui);
    void OnUpdatePastePictures(CCmdUI* ui);
    void OnUpdateLocateOnDisk(CCmdUI* ui);
    void OnUpdateDeleteFromDisk(CCmdUI* ui);
    void OnUpdateSaveEditedPicture(CCmdUI* ui);
    void OnUpdateSaveAs(CCmdUI* ui);
    void OnUpdateFileMenuSaveAs(CCmdUI* ui);

    // --- Menu "相册(&A)" and the trees' menus.
    void OnNewAlbum();
    void OnNewTreeItem();
    void OnDeleteTreeItem();
    void OnTreeItemProperties();
    void OnUpdateDeleteTreeItem(CCmdUI* ui);
    void OnUpdateTreeItemProperties(CCmdUI* ui);

    // --- Menu "视图(&V)".
    void OnFullScreen();
    void OnActualSize();
    void OnFitToView();
    void OnRefreshView();
    void OnUpdateActualSize(CCmdUI* ui);
    void OnUpdateFitToView(CCmdUI* ui);
    void OnUpdateRefreshView(CCmdUI* ui);
    // The nine sort commands and their check marks.
    void OnSortCommand(UINT id);
    void OnUpdateSortCommand(CCmdUI* ui);

    // --- Menu "编辑(&E)": turning, flipping and the editor's tools.
    // The editor's tools of the menu: the editor opens with the command's tool.
    void OnToolCommand(UINT command);
    void OnCancelTool();
    void OnApplyTool();
    void OnUndoAllEffects();
    void OnUpdateEditTool(CCmdUI* ui);
    void OnUpdateCancelTool(CCmdUI* ui);
    void OnUpdateApplyTool(CCmdUI* ui);

    // --- Menus "制作(&Z)", "人脸识别(&R)", "分享(&X)", "我的Web(&W)", "帮助(&H)".
    void OnMakeScreenSaver();
    void OnWebcamCapture();
    void OnFindFacesInFolder();
    void OnNameFacesCommand();
    void OnGetRecognitionResultsCommand();
    void OnStarSearch();
    void OnToggleHandDrawnFaces();
    void OnSendByEmail();
    void OnUpdateMakeScreenSaver(CCmdUI* ui);
    void OnUpdateNameFaces(CCmdUI* ui);
    void OnUpdateGetRecognitionResults(CCmdUI* ui);
    void OnUpdateHandDrawnFaces(CCmdUI* ui);

    // --- Commands of the context menus.
    void OnNewFolder();
    void OnAddFolderToFavourites();
    void OnCutFolder();
    void OnCopyFolder();
    void OnRenameFolder();
    void OnDeleteFolder();
    void OnFindFacesInFolderCell();
    void OnLocateFolderOnDisk();
    void OnAddFolderNameToTags();
    void OnProperties();
    void OnCopyNodeToFolder();
    void OnRename();
    void OnFindFacesInSelection();
    void OnWallpaperCentre();
    void OnWallpaperTile();
    void OnWallpaperStretch();
    void OnCopyToFolder();
    void OnMoveToFolder();
    void OnBatchConvert();
    // The export frame for the selection: kExportCopy, kExportMove or kExportConvertInPlace (MainFrameExport.cpp).
    void RunExportFrame(int operation);
    // Writes the pictures as the export frame asked, behind the progress popup; one message lists the failures.
    void StartExport(const ExportSettings& settings, const std::vector<CString>& sources);
    // "另存为" of one picture: a copy under the name chosen in the save dialog, in the type its extension names.
    void SaveSelectedPictureAs();
    // "另存为" of several pictures: each file copied as it is into a chosen folder.
    void CopySelectionIntoChosenFolder();
    // Each file copied as it is into the folder, behind the progress popup.
    void CopyFilesIntoFolder(const std::vector<CString>& sources, const CString& folder);
    // Copies the pictures of a device into the folder behind the progress popup, passing over those it holds
    // already; the device import dialog calls it (MainFrameDevices.cpp).
    void StartImportPictures(const CString& target, const std::vector<CString>& sources);
    std::unique_ptr<IDeviceImportDialog> MakeDeviceImportDialog();
    void OnBatchAddText();
    void OnBatchWatermark();
    // The batch tools' Apply or Cancel (MainFrameBatch.cpp): FALSE when the run was refused and the tool goes on.
    BOOL FinishBatchText(BOOL apply);
    BOOL FinishBatchWatermark(BOOL apply);
    void OnUpdateBatchTool(CCmdUI* ui);
    void OnRemoveFromAlbum();
    void OnBrowseFolderCell();
    void OnAddFolderCellToFavourites();
    void OnExtractForeground();
    void OnEditForeground();
    void OnDeleteForeground();
    void OnDeleteCanvasPicture();
    // WM_EDIT_IMPORT_PICTURE: lParam kImportPictureByPath with the address of a path, or a face id.
    LRESULT OnImportToCanvas(WPARAM what, LPARAM kind);

    // --- Buttons and commands without a menu item.
    void OnShowThumbnails() override;
    void OnShowSinglePicture() override;
    void OnEditPicture();
    void OnEnterEditor();
    void OnUpdateEnterEditor(CCmdUI* ui);
    void OnReturnToPreviousView();
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    void OnPreviousPicture();
    void OnNextPicture();
    // The sort button: the sort pop-up menu under it.
    void OnSortButton();
    void OnZoomIn();
    void OnZoomOut();
    void OnScanFolderSettings();
    void OnFaceFolderSettings();
    void OnRescanFavourite();
    void OnRescanStep();
    void OnToggleWholeDiskScan();
    void OnWallpaperDefault();
    void OnBatchRename();
    void OnUpdateToggleWholeDiskScan(CCmdUI* ui);
    void OnUpdateBatchRename(CCmdUI* ui);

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
    void PaintSinglePictureView(CDC& dc);
    void PaintEditorView(CDC& dc);
    void PaintNavigator(CDC& dc, const CRect& view, CMltImageEntity& picture);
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
    void ScrollGridToSelection() override;
    void ShowCurrentItemTitle();
    void StepCurrentItem(int step, BOOL byRow);
    DWORD ViewReloadThreadProc(int page, const CWorkerThread* reload);
    void LoadFolderList(const CWorkerThread* reload);
    // The date and tag pages (MainFrameDatesTags.cpp): the chosen node's key taken, and its list loaded.
    void ChooseDateTreeItem();
    void ChooseTagTreeItem();
    void LoadDateList();
    void LoadTagList();
    // The reload's folder shown and its list loaded, as far as the folder is catalogued.
    void ShowScannedFolder(const CWorkerThread* reload, const CString& path);
    void FinishListReload();
    // IHistoryCommandsHost: the disk page brought up from another one, as a click on its tab brings it up.
    void ShowDiskPage() override;

    // The search results queued so far into the grid (MainFrameSearch.cpp); keepPosition appends them to the
    // shown results, else the grid starts anew.
    void ShowPendingSearchResults(BOOL keepPosition);

    // The reload the sort commands start: stops the running load and refills the list on a worker.
    void StartSortReload(int sortMode);
    DWORD SortWorker();

    // A favourite for the folder, in the catalogue and the favourites tree; nothing for the computer.
    void AddFavouriteFolder(const CString& path);
    // Shows the file or folder selected in the desktop's file manager; a name that is no path (a drive's cell)
    // is taken as the selected tree folder's sub-folder of that name; nothing when neither exists.
    void LocateOnDisk(CString path);

    // Closing (MainFrameClose.cpp). Offers to reclaim the freed space of the blob files and, when the user
    // agrees, compacts them behind the busy popup on a worker of its own.
    void OfferBlobCompaction();
    DWORD CompactionWorker();
    DWORD StarSearchWorker(int pictureId);
    // Ends the frame's own workers while the window still answers what they ask of it.
    void StopFrameWorkers();

    // The in-place rename (MainFrameRename.cpp): the result of the last commit, 0 while the edit is in charge.
    void SetRenameResult(int result);
    // The edit over the current cell's caption, with the caption's text selected.
    void OpenRenameEdit();
    // The focus in the edit, with all of its text selected for typing over.
    void FocusRenameEdit();
    // A press on a selected caption may be the first of a double click: the edit opens once the double-click
    // time has passed without the second press (kRenameOpenTimer), and a press before that takes it back.
    void OpenRenameEditUnlessDoubleClick();
    void CancelPendingRenameEdit();
    // The frame's timer that opens the edit; 1 is the editor's outline timer (MainFrameEditor.cpp).
    static constexpr UINT_PTR kRenameOpenTimer = 2;

    // Mouse, keys, scrolling and selection of the browse area (MainFrameMouse.cpp, MainFrameKeys.cpp,
    // MainFrameScroll.cpp, MainFrameSelection.cpp).
    // A left press on the grid or the strip, whose rectangle is given.
    void PressOnCells(UINT flags, CPoint point, const CRect& cells);
    // A left press on the single picture or the editor's canvas, relative to the view rectangle.
    void PressOnPicture(CPoint point);
    void DoubleClickOnGrid(CPoint point, const CRect& grid);
    // The editor's double click: its first usable button of Apply, Redo, Undo and Cancel, else leaving it.
    void PressFirstEditButtonOrLeave();
    void EndFaceMark();
    // The face in a hand-drawn mark (view coordinates), stored as a new face of the shown picture when the face
    // chain finds one in it.
    void StoreHandDrawnFace(CRect mark);
    // The face name box follows the pointer (view coordinates) over the shown picture's name labels: it opens
    // over the label under the pointer, and the name typed is committed when the pointer leaves the label.
    void TrackFaceNameBox(CPoint at);
    // The name label under the point (view coordinates); FALSE when there is none.
    BOOL FaceNameLabelAt(CPoint at, CRect* label);
    void OpenFaceNameBox(CPoint at, const CRect& label);
    // A changed, valid name typed in the box goes to its face, and the picture shows it.
    void CommitFaceName();
    void HideFaceNameBox();
    // A press in the window (left or right, or left on its frame) hides the face action pop-up, except the one
    // on the toolbar's face button, whose click toggles it.
    void HideFaceActionPopupOnPress(const MSG& msg);
    // Ends whatever a left press began, without acting on it.
    void AbandonMouseDrags() override;
    // The drag of the selected cells (MainFrameDrag.cpp): begun once the pointer left the press point by more than
    // the threshold, followed over the grid, the trees, the left tabs, the information bar's strip and the web
    // panel, dropped where the button goes up (client coordinates).
    void BeginPictureDragPastThreshold(CPoint client);
    void TrackPictureDrag(CPoint client);
    void DropPictures(CPoint client);
    // The button that held the cells went up (or the other one did): the mouse is let go and a drag drops there.
    void ReleasePictureDrag(CPoint client);
    // Takes the marks of the drag away; a left page opened on the way becomes the page shown, as its tab's click.
    void EndPictureDrag();
    // What lies under a screen point while cells are dragged, and so what a drop there does.
    struct PictureDropSpot;
    PictureDropSpot PictureDropSpotAt(CPoint screen);
    PictureDropSpot ShellTreeDropSpot(CPoint screen);
    PictureDropSpot FavouritesDropSpot(CPoint screen);
    PictureDropSpot AlbumTreeDropSpot(CPoint screen);
    PictureDropSpot LeftTabDropSpot(CPoint screen);
    // The folder's drop spot: refused for a folder on a removable drive or disc and for the folder shown.
    PictureDropSpot FolderDropSpot(const CString& folder, CTreeCtrl& tree, HTREEITEM item);
    void MoveSelectionIntoFolder(const CString& folder);
    // Each selected folder becomes a favourite, up to the first cell that names no folder.
    void AddSelectedFoldersToFavourites();
    // Whether the point, relative to the view rectangle, lies on the picture the single-picture view shows.
    BOOL IsOnShownPicture(CPoint point) const;
    // Steps the current item to the index, clamped to the list, as the arrow keys step.
    void StepCurrentItemTo(int index);
    void DeleteWithKey();
    // One step of the zoom in the picture views (the wheel, the keypad's + and -), within the slider's range.
    void StepZoom(int step);
    void ScrollGridTo(int position);
    void RepaintSelection();

    // File operations (MainFrameFiles.cpp).
    // Invalidates the thumbnail rectangle (erasing) when changed is set; returns changed.
    BOOL InvalidateThumbnailsIf(BOOL changed);
    // The selection's paths, in id order, for the clipboard.
    std::vector<CString> SelectedPaths() const;
    // Whether the picture search pane is shown; it lies over the left tab's pages and their trees.
    bool IsSearchPaneShown() const;

    // The album and person trees (MainFrameAlbums.cpp): the tree of the left page whose items the tree
    // commands act on (the favourites on the disk page), and its selected item (never the favourites' root).
    CTreeCtrl* LeftPageTree();
    HTREEITEM SelectedNodeItem();
    // The view reload's album or person list, on the reload thread.
    void LoadNodeList(int page);
    // Selects the root item of that id, else the first one.
    void SelectRememberedNode(CTreeCtrl& tree, int nodeId);

    // The properties window placed in the middle of the screen's room for windows (MainFrameProperties.cpp).
    void PlacePropertiesWindow();
    // The shown properties window turned to the current item of the browse area, when that exists on disk.
    void FollowCurrentItemInProperties();

    // Context menus (MainFrameContextMenus.cpp).
    void ShowItemOrAreaMenu(CPoint client);
    void TrackContextMenu(const ContextMenuChoice& choice, CPoint screen);
    // The album or person tree of its pane, null while the pane has none.
    EmptyAreaState ReadEmptyAreaState() const;

protected:
    // Runs the scan on the picture-scan worker with the scan's progress window showing; FALSE while one runs.
    BOOL StartPictureScan(std::function<void()> scan);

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
    CFlatStyleEdit m_renameEdit;
    CSlideShowWnd m_slideShow;
    CMltImageEntity m_pictureEntity{FALSE};
    // The editor edits the shown picture.
    CPictureEditor m_editor{m_pictureEntity, *this, CEditHistory::DefaultFolder()};
    CCriticalSection m_viewSelectionLock;
    CPropertiesDlg m_propertiesDlg;
    CFileLocator m_fileLocator;
    CBusyPopupDlg m_busyPopup;
    CDateTreePane m_datePane;
    CTagTreePane m_tagPane;

    // --- State of the frame; the view switches, the editor and the file workers keep theirs here too.
    std::shared_ptr<CEvent> m_copyDeleteExportEvent;
    std::shared_ptr<CEvent> m_canEnterThreadEvent;
    BOOL m_tabsReady = FALSE;
    // An update of the grid from the search results is posted and not yet run.
    bool m_searchResultsUpdateQueued = false;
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
    // The date and tag nodes chosen in their panes; guarded by m_viewSelectionLock.
    std::map<int, int> m_selectedDates;
    std::map<int, int> m_selectedTags;
    // Where the navigator is drawn, whether it shows, and its close corner, for the mouse handlers.
    BOOL m_navigatorShown = FALSE;
    CRect m_navigatorRect;
    CRect m_navigatorPictureRect;
    CRect m_navigatorCloseRect;
    // The rectangle dragged out in the single-picture view while faces are marked by hand.
    BOOL m_draggingFaceRect = FALSE;
    CRect m_faceDragRect;
    // The mnemonics of the owner-drawn pop-up menu that shows, for WM_MENUCHAR.
    CMenuEx::MnemonicList m_popupMnemonics;

    // --- Layout and view modes (MainFrameLayout.cpp, MainFrameViews.cpp).
    int m_menuBarHeight = 0;
    // Where the right splitter stood when the editor was entered, and the client height then.
    CRect m_savedRightSplitterRect;
    int m_savedClientHeight = 0;
    HCURSOR m_dragCursor = nullptr;
    std::function<void()> m_thumbnailPageReport;
    int m_previousViewMode = kThumbnailView;
    int m_leftPage = 0;
    // What the information bar shows.
    int m_infoPictureId = -1;
    BOOL m_infoTagsUniform = TRUE;
    CString m_infoTags;
    CString m_infoDate;
    CString m_infoPlace;
    CString m_infoDescription;
    CString m_lastShownDateKey;
    // Counts the reload requests, so that a request made while an older one waits for a stop takes over.
    int m_reloadRequest = 0;
    // 1 once the rename edit lost the focus, then the rename's result: 0 while the edit is in charge of the name.
    int m_renameResult = 0;
    // Set from the first WM_CLOSE on: a second one (the close button again, a termination signal) waits for it.
    BOOL m_closing = FALSE;
    // 1 while no favourites rescan runs; a running one stops before its next folder once it is 1.
    std::atomic<int> m_favouriteRescanDone{1};
    // Tells the window of removable drives mounted and gone (MainFrameDevices.cpp).
    CDriveArrivals m_driveArrivals;
    // Walks the drives for pictures when one arrives (MainFrameDevices.cpp).
    CDrivePictureSearch m_drivePictureSearch;

    // --- Mouse state of the browse area (MainFrameMouse.cpp).
    // A press on a cell, which holds the mouse until its release, and where it was (client coordinates).
    BOOL m_dragCandidate = FALSE;
    CPoint m_dragPressPoint;
    // Where the rubber band started, relative to the thumbnail rectangle; the painter holds the band itself.
    CPoint m_rubberBandStart;
    // A right press met a cell or the shown picture: its release shows the item menu.
    BOOL m_contextMenuPending = FALSE;
    // The editor canvas's menu a right press chose, shown at the release.
    CPictureEditor::CanvasMenu m_canvasMenu = CPictureEditor::CanvasMenu::None;
    // Where the hand-drawn face mark started, relative to the view rectangle.
    CPoint m_faceDragStart;
    // The face name box: where it was opened and over which label (view coordinates).
    CPoint m_faceNameBoxPoint;
    CRect m_faceNameBoxLabel;
    // Requests to the web service for recognition results, at most one in five seconds.
    CRecognitionRequestPacing m_recognitionRequests;
    // The single-picture view: the picture dragged about, the navigator's marker dragged, the pointer's last
    // place.
    BOOL m_panning = FALSE;
    BOOL m_navigatorDragging = FALSE;
    CPoint m_lastDragPoint;
    // The context menu being tracked, and the commands it greys whatever their update handlers say.
    std::unique_ptr<CMenuEx> m_contextMenu;
    std::vector<UINT> m_contextMenuGreyed;

    // The star search the worker runs, and how it ended (read once the worker is gone).
    CStarSearch m_starSearch;
    StarSearchOutcome m_starSearchOutcome = StarSearchOutcome::Stopped;

    // --- The command families (src/app/commands), asked in this order before the frame's own map.
    CTurnCommands m_turnCommands{*this};
    CWebCommands m_webCommands{*this};
    CHistoryCommands m_historyCommands{*this};
    CBrowseCommands m_browseCommands{*this};
    const std::vector<CCmdTarget*> m_commandFamilies{
        &m_turnCommands, &m_webCommands, &m_historyCommands, &m_browseCommands};

    // --- Worker threads; last, so that they are gone before the members they touch.
    CWorkerThread m_editWorkerThread;
    CWorkerThread m_starSearchThread;
    CWorkerThread m_sortThread;
    CWorkerThread m_compactionThread;
    // The favourites rescan and the whole-disk walk (MainFrameScan.cpp).
    CWorkerThread m_pictureScanThread;
    // The view reload that the view switches start. Shared, so that a stop that runs while another one waits
    // for it waits for the same thread.
    std::shared_ptr<CWorkerThread> m_viewReloadThread;
};
