// The main window's message map, and the handlers whose whole work is routing: forwarding to another window,
// a message box for a worker, and the commands that nothing handles on purpose.

#include "MainFrame.h"

#include "AdsTask.h"
#include "CatalogWindows.h"
#include "CommCtrl.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PaneTreeCtrl.h"
#include "ProgramCommandIds.h"

BEGIN_MESSAGE_MAP(CMainFrame, CMltClientFrame)
ON_WM_CREATE()
ON_WM_PAINT()
ON_MESSAGE(WM_SETFOCUS, &CMainFrame::OnSetFocus)
ON_MESSAGE(WM_KILLFOCUS, &CMainFrame::OnKillFocus)
ON_MESSAGE(WM_SHOWWINDOW, &CMainFrame::OnShowWindow)
ON_MESSAGE(WM_UNUSED_NOTICE, &CMainFrame::OnUnusedNotice)
ON_MESSAGE(WM_UNUSED_NOTICE_2, &CMainFrame::OnUnusedNotice)
ON_MESSAGE(WM_UPLOAD_COUNTS, &CMainFrame::OnTransferProgress)
ON_MESSAGE(WM_DOWNLOAD_COUNTS, &CMainFrame::OnTransferState)
ON_MESSAGE(WM_TRANSFER_STOPPED, &CMainFrame::OnTransferJobNotice)
ON_MESSAGE(WM_SHOW_MESSAGE_BOX, &CMainFrame::OnShowMessageBox)
ON_MESSAGE(CAdsTask::kAdsTaskDone, &CMainFrame::OnShowAds)
ON_COMMAND_RANGE(command_ids::kSortByNameCommand, command_ids::kSortByDescriptionCommand, &CMainFrame::OnSortCommand)
ON_COMMAND_RANGE(command_ids::kSortCustomCommand, command_ids::kSortByTypeCommand, &CMainFrame::OnSortCommand)
ON_UPDATE_COMMAND_UI_RANGE(
    command_ids::kSortByNameCommand, command_ids::kSortByDescriptionCommand, &CMainFrame::OnUpdateSortCommand)
ON_UPDATE_COMMAND_UI_RANGE(
    command_ids::kSortCustomCommand, command_ids::kSortByTypeCommand, &CMainFrame::OnUpdateSortCommand)
ON_COMMAND(command_ids::kSortButtonCommand, &CMainFrame::OnSortButton)
ON_COMMAND(command_ids::kIgnoredCommands[0], &CMainFrame::OnNothing)
ON_COMMAND(command_ids::kScanFolderSettingsCommand, &CMainFrame::OnScanFolderSettings)
ON_COMMAND(command_ids::kDeviceImportCommand, &CMainFrame::OnDeviceImport)
ON_COMMAND(command_ids::kWebcamCaptureCommand, &CMainFrame::OnWebcamCapture)
ON_MESSAGE(WM_SHOW_SCAN_PROGRESS, &CMainFrame::OnShowScanProgress)
ON_COMMAND(command_ids::kSearchPicturesCommand, &CMainFrame::OnSearchPictures)
ON_COMMAND(command_ids::kSearchPicturesWithoutMenuCommand, &CMainFrame::OnSearchPictures)
ON_COMMAND(command_ids::kIgnoredCommands[1], &CMainFrame::OnNothing)
ON_COMMAND(command_ids::kIgnoredCommands[2], &CMainFrame::OnNothing)
ON_COMMAND(command_ids::kIgnoredCommands[3], &CMainFrame::OnNothing)
ON_COMMAND(command_ids::kIgnoredCommands[4], &CMainFrame::OnNothing)
ON_COMMAND(command_ids::kIgnoredCommands[5], &CMainFrame::OnNothing)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_GETMINMAXINFO()
ON_WM_MOUSEWHEEL()
ON_COMMAND(command_ids::kShowThumbnailsCommand, &CMainFrame::OnShowThumbnails)
ON_COMMAND(command_ids::kShowSinglePictureCommand, &CMainFrame::OnShowSinglePicture)
ON_COMMAND(command_ids::kEditPictureCommand, &CMainFrame::OnEditPicture)
ON_COMMAND(command_ids::kEnterEditorCommand, &CMainFrame::OnEnterEditor)
ON_COMMAND(command_ids::kFullScreenCommand, &CMainFrame::OnFullScreen)
ON_UPDATE_COMMAND_UI(command_ids::kEditPictureCommand, &CMainFrame::OnUpdateEnterEditor)
ON_UPDATE_COMMAND_UI(command_ids::kEnterEditorCommand, &CMainFrame::OnUpdateEnterEditor)
ON_COMMAND(command_ids::kReturnFromEditorCommand, &CMainFrame::OnReturnToPreviousView)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMainFrame::OnIdleUpdateCmdUI)
ON_COMMAND(command_ids::kPreviousPictureCommand, &CMainFrame::OnPreviousPicture)
ON_COMMAND(command_ids::kNextPictureCommand, &CMainFrame::OnNextPicture)
ON_COMMAND(command_ids::kHistoryBackCommand, &CMainFrame::OnHistoryBack)
ON_COMMAND(command_ids::kFolderUpCommand, &CMainFrame::OnFolderUp)
ON_COMMAND(command_ids::kHistoryForwardCommand, &CMainFrame::OnHistoryForward)
ON_MESSAGE(WM_HISTORY_BACK, &CMainFrame::OnHistoryBackMessage)
ON_MESSAGE(WM_FOLDER_UP, &CMainFrame::OnFolderUpMessage)
ON_MESSAGE(WM_HISTORY_FORWARD, &CMainFrame::OnHistoryForwardMessage)
ON_MESSAGE(WM_COMBO_ENTER, &CMainFrame::OnPathBoxEnter)
ON_CONTROL(CBN_SELCHANGE, kPathComboId, &CMainFrame::OnPathBoxSelChange)
ON_NOTIFY(TCN_SELCHANGE, kLeftTabId, &CMainFrame::OnLeftPageChanged)
ON_MESSAGE(WM_PANE_TREE_SELECTED, &CMainFrame::OnTreeSelectionChanged)
ON_MESSAGE(WM_THUMB_SELECTION_CHANGED, &CMainFrame::OnSelectionChanged)
ON_MESSAGE(WM_THUMB_CELL_LOADED, &CMainFrame::OnRepaintCell)
ON_MESSAGE(WM_ZOOM_CHANGED, &CMainFrame::OnZoomChanged)
ON_MESSAGE(info_bar::kShowMosaicPictureMessage, &CMainFrame::OnShowMosaicPicture)
ON_MESSAGE(WM_SELECT_REMEMBERED_ITEM, &CMainFrame::OnSelectCurrentTreeItem)
ON_MESSAGE(WM_FILL_FAVOURITES, &CMainFrame::OnFillFavourites)
ON_MESSAGE(WM_FOLDER_CONTENT_CHANGED, &CMainFrame::OnFolderContentChanged)
ON_MESSAGE(WM_SHOW_DATE, &CMainFrame::OnShowDate)
ON_MESSAGE(info_bar::kSaveEditsMessage, &CMainFrame::OnSaveInfoBarEdits)
// The view and zoom commands, the side panes folded, the service's pages and help files, the tips, the upload
// settings, the folder commands of the context menus, the in-place rename and the window's close.
ON_COMMAND(command_ids::kLargeViewCommand, &CMainFrame::OnLargeView)
ON_COMMAND(command_ids::kSmallViewCommand, &CMainFrame::OnSmallView)
ON_COMMAND(command_ids::kActualSizeCommand, &CMainFrame::OnActualSize)
ON_COMMAND(command_ids::kActualSizeButtonCommand, &CMainFrame::OnActualSize)
ON_UPDATE_COMMAND_UI(command_ids::kActualSizeCommand, &CMainFrame::OnUpdateActualSize)
ON_UPDATE_COMMAND_UI(command_ids::kActualSizeButtonCommand, &CMainFrame::OnUpdateActualSize)
ON_COMMAND(command_ids::kFitToViewCommand, &CMainFrame::OnFitToView)
ON_COMMAND(command_ids::kFitToViewButtonCommand, &CMainFrame::OnFitToView)
ON_UPDATE_COMMAND_UI(command_ids::kFitToViewCommand, &CMainFrame::OnUpdateFitToView)
ON_UPDATE_COMMAND_UI(command_ids::kFitToViewButtonCommand, &CMainFrame::OnUpdateFitToView)
ON_COMMAND(command_ids::kCollapseSidePanesCommand, &CMainFrame::OnCollapseSidePanes)
ON_COMMAND(command_ids::kRefreshViewCommand, &CMainFrame::OnRefreshView)
ON_UPDATE_COMMAND_UI(command_ids::kRefreshViewCommand, &CMainFrame::OnUpdateRefreshView)
ON_COMMAND(command_ids::kVisitWebSiteCommand, &CMainFrame::OnVisitWebSite)
ON_COMMAND(command_ids::kRegisterCommand, &CMainFrame::OnRegister)
ON_COMMAND(command_ids::kLostPasswordCommand, &CMainFrame::OnLostPassword)
ON_COMMAND(command_ids::kLogoutCommand, &CMainFrame::OnLogout)
ON_UPDATE_COMMAND_UI(command_ids::kLogoutCommand, &CMainFrame::OnUpdateLogout)
ON_COMMAND(command_ids::kWebHelpCommand, &CMainFrame::OnWebHelp)
ON_COMMAND(command_ids::kRecognitionHelpCommand, &CMainFrame::OnRecognitionHelp)
ON_COMMAND(command_ids::kOnlineHelpCommand, &CMainFrame::OnOnlineHelp)
ON_COMMAND(command_ids::kShowTipsCommand, &CMainFrame::OnTips)
ON_COMMAND(command_ids::kTipsCommand, &CMainFrame::OnTips)
ON_COMMAND(command_ids::kUploadSettingsCommand, &CMainFrame::OnUploadSettings)
ON_COMMAND(command_ids::kShowPersonsCommand, &CMainFrame::OnToolbarButton1013)
ON_COMMAND(command_ids::kSearchResultsListCommand, &CMainFrame::OnShowSearchResultsList)
ON_COMMAND(command_ids::kSearchResultsListSecondCommand, &CMainFrame::OnShowSearchResultsList)
ON_COMMAND(command_ids::kSearchResultsListThirdCommand, &CMainFrame::OnShowSearchResultsList)
ON_COMMAND(command_ids::kAddFolderToFavouritesCommand, &CMainFrame::OnAddFolderToFavourites)
ON_COMMAND(command_ids::kAddFolderCellToFavouritesCommand, &CMainFrame::OnAddFolderCellToFavourites)
ON_COMMAND(command_ids::kBrowseFolderCellCommand, &CMainFrame::OnBrowseFolderCell)
ON_COMMAND(command_ids::kFindFacesInFolderCommand, &CMainFrame::OnFindFacesInFolderCell)
ON_COMMAND(command_ids::kLocateFolderOnDiskCommand, &CMainFrame::OnLocateFolderOnDisk)
ON_COMMAND(command_ids::kAddFolderNameToTagsCommand, &CMainFrame::OnAddFolderNameToTags)
ON_COMMAND(command_ids::kRenameCommand, &CMainFrame::OnRename)
ON_COMMAND(command_ids::kBatchRenameCommand, &CMainFrame::OnBatchRename)
ON_UPDATE_COMMAND_UI(command_ids::kBatchRenameCommand, &CMainFrame::OnUpdateBatchRename)
ON_COMMAND(command_ids::kPropertiesCommand, &CMainFrame::OnProperties)
ON_CONTROL(EN_KILLFOCUS, kRenameEditId, &CMainFrame::OnRenameEditKillFocus)
ON_WM_MENUCHAR()
ON_WM_CLOSE()
// --- Mouse, keys, scrolling, the size slider, the selection commands and the context menus of the browse area.
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_INITMENUPOPUP()
ON_WM_TIMER()
ON_MESSAGE(WM_SCROLL_GRID_TO, &CMainFrame::OnScrollGridTo)
ON_MESSAGE(WM_PANE_TREE_RIGHT_CLICKED, &CMainFrame::OnTreeContextMenu)
ON_COMMAND(command_ids::kZoomInCommand, &CMainFrame::OnZoomIn)
ON_COMMAND(command_ids::kZoomOutCommand, &CMainFrame::OnZoomOut)
ON_COMMAND(command_ids::kSelectAllCommand, &CMainFrame::OnSelectAll)
ON_COMMAND(command_ids::kClearSelectionCommand, &CMainFrame::OnClearSelection)
ON_COMMAND(command_ids::kInvertSelectionCommand, &CMainFrame::OnInvertSelection)
// The picture editor (MainFrameEditor.cpp).
ON_MESSAGE(WM_EDIT_TOOL, &CMainFrame::OnEditTool)
ON_MESSAGE(WM_FINISH_EDIT_TOOL, &CMainFrame::OnFinishEditTool)
ON_MESSAGE(WM_EDIT_ANGLE_CHANGED, &CMainFrame::OnEditToolParameter)
ON_MESSAGE(WM_EDIT_BRIGHTNESS_PREVIEW, &CMainFrame::OnEditParameterA)
ON_MESSAGE(WM_EDIT_COLOR_PREVIEW, &CMainFrame::OnEditParameterB)
ON_MESSAGE(WM_EDIT_FRAME_CHOSEN, &CMainFrame::OnEditFrameChosen)
ON_MESSAGE(WM_EDIT_BACKGROUND_CHOSEN, &CMainFrame::OnBackgroundChosen)
ON_COMMAND(command_ids::kExtractForegroundCommand, &CMainFrame::OnExtractForeground)
ON_COMMAND(command_ids::kCancelRectangleCommand, &CMainFrame::OnCancelRectangle)
ON_COMMAND(command_ids::kEditForegroundCommand, &CMainFrame::OnEditForeground)
ON_COMMAND(command_ids::kDeleteForegroundCommand, &CMainFrame::OnDeleteForeground)
ON_COMMAND(command_ids::kDeleteCanvasPictureCommand, &CMainFrame::OnDeleteCanvasPicture)
ON_MESSAGE(WM_EDIT_IMPORT_PICTURE, &CMainFrame::OnImportToCanvas)
ON_COMMAND(command_ids::kSaveEditedPictureCommand, &CMainFrame::OnSaveEditedPicture)
ON_UPDATE_COMMAND_UI(command_ids::kSaveEditedPictureCommand, &CMainFrame::OnUpdateSaveEditedPicture)
ON_COMMAND(command_ids::kSaveEditedPictureAsCommand, &CMainFrame::OnSaveAs)
ON_UPDATE_COMMAND_UI(command_ids::kSaveEditedPictureAsCommand, &CMainFrame::OnUpdateSaveAs)
ON_COMMAND(command_ids::kFileMenuSaveAsCommand, &CMainFrame::OnFileMenuSaveAs)
ON_UPDATE_COMMAND_UI(command_ids::kFileMenuSaveAsCommand, &CMainFrame::OnUpdateFileMenuSaveAs)
ON_COMMAND(command_ids::kUndoAllEffectsCommand, &CMainFrame::OnUndoAllEffects)
ON_UPDATE_COMMAND_UI(command_ids::kUndoAllEffectsCommand, &CMainFrame::OnUpdateSaveEditedPicture)
ON_COMMAND(command_ids::kBatchAddTextCommand, &CMainFrame::OnBatchAddText)
ON_UPDATE_COMMAND_UI(command_ids::kBatchAddTextCommand, &CMainFrame::OnUpdateBatchTool)
ON_COMMAND(command_ids::kBatchWatermarkCommand, &CMainFrame::OnBatchWatermark)
ON_UPDATE_COMMAND_UI(command_ids::kBatchWatermarkCommand, &CMainFrame::OnUpdateBatchTool)
ON_COMMAND_RANGE(command_ids::kBrightnessContrastToolCommand, command_ids::kBrightnessContrastToolCommand,
    &CMainFrame::OnToolCommand)
ON_COMMAND_RANGE(
    command_ids::kColourBalanceToolCommand, command_ids::kColourBalanceToolCommand, &CMainFrame::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kCropToolCommand, command_ids::kCropToolCommand, &CMainFrame::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kResizeToolCommand, command_ids::kResizeToolCommand, &CMainFrame::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kAngleToolCommand, command_ids::kAngleToolCommand, &CMainFrame::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kRedEyeToolCommand, command_ids::kRedEyeToolCommand, &CMainFrame::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kArtFrameToolCommand, command_ids::kArtFrameToolCommand, &CMainFrame::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kBackgroundToolCommand, command_ids::kBackgroundToolCommand, &CMainFrame::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kStickerToolCommand, command_ids::kStickerToolCommand, &CMainFrame::OnToolCommand)
ON_UPDATE_COMMAND_UI(command_ids::kStickerToolCommand, &CMainFrame::OnUpdateEditTool)
ON_COMMAND_RANGE(command_ids::kWatermarkToolCommand, command_ids::kWatermarkToolCommand, &CMainFrame::OnToolCommand)
ON_COMMAND_RANGE(command_ids::kAddTextToolCommand, command_ids::kAddTextToolCommand, &CMainFrame::OnToolCommand)
ON_UPDATE_COMMAND_UI(command_ids::kWatermarkToolCommand, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kAddTextToolCommand, &CMainFrame::OnUpdateEditTool)
ON_COMMAND(command_ids::kApplyToolCommand, &CMainFrame::OnApplyTool)
ON_COMMAND(command_ids::kApplyToolMenuCommand, &CMainFrame::OnApplyTool)
ON_COMMAND(command_ids::kCancelToolCommand, &CMainFrame::OnCancelTool)
ON_COMMAND(command_ids::kCancelToolMenuCommand, &CMainFrame::OnCancelTool)
ON_UPDATE_COMMAND_UI(command_ids::kCropToolCommand, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kAngleToolCommand, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kColourBalanceToolCommand, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kBrightnessContrastToolCommand, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kRedEyeToolCommand, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kResizeToolCommand, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kArtFrameToolCommand, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kBackgroundToolCommand, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(command_ids::kApplyToolCommand, &CMainFrame::OnUpdateApplyTool)
ON_UPDATE_COMMAND_UI(command_ids::kApplyToolMenuCommand, &CMainFrame::OnUpdateApplyTool)
ON_UPDATE_COMMAND_UI(command_ids::kCancelToolCommand, &CMainFrame::OnUpdateCancelTool)
ON_UPDATE_COMMAND_UI(command_ids::kCancelToolMenuCommand, &CMainFrame::OnUpdateCancelTool)
// Files: the clipboard, deleting, turning and flipping (MainFrameClipboard.cpp, MainFrameFiles.cpp).
ON_COMMAND(command_ids::kCutCommand, &CMainFrame::OnCutPictures)
ON_COMMAND(command_ids::kCutPicturesCommand, &CMainFrame::OnCutPictures)
ON_COMMAND(command_ids::kCopyCommand, &CMainFrame::OnCopyPictures)
ON_COMMAND(command_ids::kCopyPicturesCommand, &CMainFrame::OnCopyPictures)
ON_COMMAND(command_ids::kPasteCommand, &CMainFrame::OnPastePictures)
ON_COMMAND(command_ids::kPasteIntoNodeCommand, &CMainFrame::OnPastePictures)
ON_COMMAND(command_ids::kPasteIntoFolderCommand, &CMainFrame::OnPastePictures)
ON_COMMAND(command_ids::kCutFolderCommand, &CMainFrame::OnCutFolder)
ON_COMMAND(command_ids::kCopyFolderCommand, &CMainFrame::OnCopyFolder)
ON_UPDATE_COMMAND_UI(command_ids::kCutCommand, &CMainFrame::OnUpdateCutPictures)
// Sharing with the desktop (MainFrameShare.cpp).
ON_COMMAND(command_ids::kSendByEmailCommand, &CMainFrame::OnSendByEmail)
ON_COMMAND(command_ids::kMakeScreenSaverCommand, &CMainFrame::OnMakeScreenSaver)
ON_UPDATE_COMMAND_UI(command_ids::kSendByEmailCommand, &CMainFrame::OnUpdateMakeScreenSaver)
ON_UPDATE_COMMAND_UI(command_ids::kMakeScreenSaverCommand, &CMainFrame::OnUpdateMakeScreenSaver)
ON_COMMAND(command_ids::kWallpaperCentreCommand, &CMainFrame::OnWallpaperCentre)
ON_COMMAND(command_ids::kWallpaperTileCommand, &CMainFrame::OnWallpaperTile)
ON_COMMAND(command_ids::kWallpaperStretchCommand, &CMainFrame::OnWallpaperStretch)
ON_COMMAND(command_ids::kWallpaperDefaultCommand, &CMainFrame::OnWallpaperDefault)
ON_UPDATE_COMMAND_UI(command_ids::kCopyCommand, &CMainFrame::OnUpdateCopyPictures)
ON_UPDATE_COMMAND_UI(command_ids::kPasteCommand, &CMainFrame::OnUpdatePastePictures)
ON_COMMAND(command_ids::kDeleteFromDiskCommand, &CMainFrame::OnDeleteFromDisk)
ON_UPDATE_COMMAND_UI(command_ids::kDeleteFromDiskCommand, &CMainFrame::OnUpdateDeleteFromDisk)
ON_COMMAND(command_ids::kDeleteFolderCommand, &CMainFrame::OnDeleteFolder)
// Folder, selection and scan commands (MainFrameFolderCommands.cpp, MainFrameScan.cpp), and the drives
// (MainFrameDevices.cpp).
ON_COMMAND(command_ids::kNewFolderCommand, &CMainFrame::OnNewFolder)
ON_COMMAND(command_ids::kRenameFolderCommand, &CMainFrame::OnRenameFolder)
ON_COMMAND(command_ids::kLocateOnDiskCommand, &CMainFrame::OnLocateOnDisk)
ON_UPDATE_COMMAND_UI(command_ids::kLocateOnDiskCommand, &CMainFrame::OnUpdateLocateOnDisk)
ON_COMMAND(command_ids::kLocateOnDiskButtonCommand, &CMainFrame::OnLocateOnDisk)
ON_COMMAND(command_ids::kRemoveFromAlbumCommand, &CMainFrame::OnRemoveFromAlbum)
ON_COMMAND(command_ids::kRescanFavouriteCommand, &CMainFrame::OnRescanFavourite)
ON_COMMAND(command_ids::kRescanStepCommand, &CMainFrame::OnRescanStep)
ON_COMMAND(command_ids::kToggleWholeDiskScanCommand, &CMainFrame::OnToggleWholeDiskScan)
ON_UPDATE_COMMAND_UI(command_ids::kToggleWholeDiskScanCommand, &CMainFrame::OnUpdateToggleWholeDiskScan)
ON_MESSAGE(WM_DEVICECHANGE, &CMainFrame::OnDeviceChange)
ON_MESSAGE(WM_DRIVE_PICTURES_FOUND, &CMainFrame::OnDrivePicturesFound)
ON_WM_SYSCOMMAND()
// Export, copy and move to a folder, batch convert (MainFrameExport.cpp).
ON_COMMAND(command_ids::kCopyToFolderCommand, &CMainFrame::OnCopyToFolder)
ON_COMMAND(command_ids::kMoveToFolderCommand, &CMainFrame::OnMoveToFolder)
ON_COMMAND(command_ids::kBatchConvertCommand, &CMainFrame::OnBatchConvert)
ON_COMMAND(command_ids::kCopyNodeToFolderCommand, &CMainFrame::OnCopyNodeToFolder)
// Uploads to the web space (MainFrameUploads.cpp).
ON_COMMAND(command_ids::kUploadSelectionNoAlbumCommand, &CMainFrame::OnUploadSelectionNoAlbum)
ON_COMMAND(command_ids::kUploadSelectionCommand, &CMainFrame::OnUploadSelection)
ON_COMMAND(command_ids::kUploadNodeNoAlbumCommand, &CMainFrame::OnUploadNodeNoAlbum)
ON_COMMAND(command_ids::kUploadNodeCommand, &CMainFrame::OnUploadNode)
ON_UPDATE_COMMAND_UI(command_ids::kUploadSelectionCommand, &CMainFrame::OnUpdateUpload)
ON_UPDATE_COMMAND_UI(command_ids::kUploadNodeCommand, &CMainFrame::OnUpdateUpload)
ON_MESSAGE(WM_DOWNLOADS_QUEUED, &CMainFrame::OnDownloadsQueued)
ON_MESSAGE(WM_UPLOADS_QUEUED, &CMainFrame::OnUploadsQueued)
ON_COMMAND(command_ids::kShowTransferWindowCommand, &CMainFrame::OnShowTransferWindow)
END_MESSAGE_MAP()

LRESULT CMainFrame::OnSetFocus(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CMainFrame::OnUnusedNotice(WPARAM, LPARAM)
{
    return 0;
}

void CMainFrame::OnNothing() {}

LRESULT CMainFrame::ForwardToTransferWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_transferDlg.PostMessage(message, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnTransferProgress(WPARAM wParam, LPARAM lParam)
{
    return ForwardToTransferWindow(WM_UPLOAD_COUNTS, wParam, lParam);
}

LRESULT CMainFrame::OnTransferState(WPARAM wParam, LPARAM lParam)
{
    return ForwardToTransferWindow(WM_DOWNLOAD_COUNTS, wParam, lParam);
}

LRESULT CMainFrame::OnTransferJobNotice(WPARAM wParam, LPARAM lParam)
{
    return ForwardToTransferWindow(WM_TRANSFER_STOPPED, wParam, lParam);
}

LRESULT CMainFrame::OnShowMessageBox(WPARAM text, LPARAM kind)
{
    return RunMessageDlg(*reinterpret_cast<const CString*>(text), static_cast<UINT>(kind));
}
