// The main window's message map, and the handlers whose whole work is routing: forwarding to another window,
// a message box for a worker, and the commands that nothing handles on purpose.

#include "MainFrame.h"

#include "CommCtrl.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PaneTreeCtrl.h"

namespace {

constexpr UINT kSortButtonCommand = 124;

} // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMltClientFrame)
ON_WM_CREATE()
ON_WM_PAINT()
ON_MESSAGE(WM_SETFOCUS, &CMainFrame::OnSetFocus)
ON_MESSAGE(WM_UNUSED_NOTICE, &CMainFrame::OnUnusedNotice)
ON_MESSAGE(WM_UNUSED_NOTICE_2, &CMainFrame::OnUnusedNotice)
ON_MESSAGE(WM_TRANSFER_PROGRESS, &CMainFrame::OnTransferProgress)
ON_MESSAGE(WM_TRANSFER_STATE, &CMainFrame::OnTransferState)
ON_MESSAGE(WM_TRANSFER_JOB_NOTICE, &CMainFrame::OnTransferJobNotice)
ON_MESSAGE(WM_SHOW_MESSAGE_BOX, &CMainFrame::OnShowMessageBox)
ON_COMMAND_RANGE(kSortByNameCommand, kSortByDescriptionCommand, &CMainFrame::OnSortCommand)
ON_COMMAND_RANGE(kSortCustomCommand, kSortByTypeCommand, &CMainFrame::OnSortCommand)
ON_UPDATE_COMMAND_UI_RANGE(kSortByNameCommand, kSortByDescriptionCommand, &CMainFrame::OnUpdateSortCommand)
ON_UPDATE_COMMAND_UI_RANGE(kSortCustomCommand, kSortByTypeCommand, &CMainFrame::OnUpdateSortCommand)
ON_COMMAND(kSortButtonCommand, &CMainFrame::OnSortButton)
ON_COMMAND(1085, &CMainFrame::OnNothing)
ON_COMMAND(32773, &CMainFrame::OnScanFolderSettings)
ON_COMMAND(40051, &CMainFrame::OnWebcamCapture)
ON_MESSAGE(WM_SHOW_SCAN_PROGRESS, &CMainFrame::OnShowScanProgress)
ON_COMMAND(32786, &CMainFrame::OnNothing)
ON_COMMAND(32793, &CMainFrame::OnNothing)
ON_COMMAND(40107, &CMainFrame::OnNothing)
ON_COMMAND(41884, &CMainFrame::OnNothing)
ON_COMMAND(41887, &CMainFrame::OnNothing)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_GETMINMAXINFO()
ON_WM_MOUSEWHEEL()
ON_COMMAND(110, &CMainFrame::OnShowThumbnails)
ON_COMMAND(107, &CMainFrame::OnShowSinglePicture)
ON_COMMAND(108, &CMainFrame::OnEditPicture)
ON_COMMAND(40259, &CMainFrame::OnEnterEditor)
ON_COMMAND(40079, &CMainFrame::OnFullScreen)
ON_UPDATE_COMMAND_UI(108, &CMainFrame::OnUpdateEnterEditor)
ON_UPDATE_COMMAND_UI(40259, &CMainFrame::OnUpdateEnterEditor)
ON_COMMAND(1068, &CMainFrame::OnReturnToPreviousView)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMainFrame::OnIdleUpdateCmdUI)
ON_COMMAND(112, &CMainFrame::OnPreviousPicture)
ON_COMMAND(113, &CMainFrame::OnNextPicture)
ON_COMMAND(32826, &CMainFrame::OnHistoryBack)
ON_COMMAND(32827, &CMainFrame::OnFolderUp)
ON_COMMAND(32828, &CMainFrame::OnHistoryForward)
ON_MESSAGE(WM_HISTORY_BACK, &CMainFrame::OnHistoryBackMessage)
ON_MESSAGE(WM_FOLDER_UP, &CMainFrame::OnFolderUpMessage)
ON_MESSAGE(WM_HISTORY_FORWARD, &CMainFrame::OnHistoryForwardMessage)
ON_MESSAGE(WM_COMBO_ENTER, &CMainFrame::OnPathBoxEnter)
ON_CONTROL(CBN_SELCHANGE, 729, &CMainFrame::OnPathBoxSelChange)
ON_NOTIFY(TCN_SELCHANGE, 101, &CMainFrame::OnLeftPageChanged)
ON_MESSAGE(WM_PANE_TREE_SELECTED, &CMainFrame::OnTreeSelectionChanged)
ON_MESSAGE(WM_THUMB_SELECTION_CHANGED, &CMainFrame::OnSelectionChanged)
ON_MESSAGE(WM_THUMB_CELL_LOADED, &CMainFrame::OnRepaintCell)
ON_MESSAGE(WM_ZOOM_CHANGED, &CMainFrame::OnZoomChanged)
ON_MESSAGE(WM_SHOW_MOSAIC_PICTURE, &CMainFrame::OnShowMosaicPicture)
ON_MESSAGE(WM_SELECT_REMEMBERED_ITEM, &CMainFrame::OnSelectCurrentTreeItem)
ON_MESSAGE(WM_FILL_FAVOURITES, &CMainFrame::OnFillFavourites)
ON_MESSAGE(WM_FOLDER_CONTENT_CHANGED, &CMainFrame::OnFolderContentChanged)
ON_MESSAGE(WM_SHOW_DATE, &CMainFrame::OnShowDate)
ON_MESSAGE(WM_SAVE_INFO_BAR_EDITS, &CMainFrame::OnSaveInfoBarEdits)
ON_COMMAND(32784, &CMainFrame::OnToggleHandDrawnFaces)
ON_UPDATE_COMMAND_UI(32784, &CMainFrame::OnUpdateHandDrawnFaces)
// The view and zoom commands, the side panes folded, the service's pages and help files, the tips, the upload
// settings, the folder commands of the context menus, the in-place rename and the window's close.
ON_COMMAND(40093, &CMainFrame::OnLargeView)
ON_COMMAND(40094, &CMainFrame::OnSmallView)
ON_COMMAND(42346, &CMainFrame::OnActualSize)
ON_COMMAND(220, &CMainFrame::OnActualSize)
ON_UPDATE_COMMAND_UI(42346, &CMainFrame::OnUpdateActualSize)
ON_UPDATE_COMMAND_UI(220, &CMainFrame::OnUpdateActualSize)
ON_COMMAND(42376, &CMainFrame::OnFitToView)
ON_COMMAND(221, &CMainFrame::OnFitToView)
ON_UPDATE_COMMAND_UI(42376, &CMainFrame::OnUpdateFitToView)
ON_UPDATE_COMMAND_UI(221, &CMainFrame::OnUpdateFitToView)
ON_COMMAND(42246, &CMainFrame::OnCollapseSidePanes)
ON_COMMAND(42413, &CMainFrame::OnRefreshView)
ON_UPDATE_COMMAND_UI(42413, &CMainFrame::OnUpdateRefreshView)
ON_COMMAND(1019, &CMainFrame::OnVisitWebSite)
ON_COMMAND(41850, &CMainFrame::OnRegister)
ON_COMMAND(41837, &CMainFrame::OnLostPassword)
ON_COMMAND(41885, &CMainFrame::OnWebHelp)
ON_COMMAND(41886, &CMainFrame::OnRecognitionHelp)
ON_COMMAND(118, &CMainFrame::OnTips)
ON_COMMAND(41906, &CMainFrame::OnUploadSettings)
ON_COMMAND(41875, &CMainFrame::OnToolbarButton1013)
ON_COMMAND(42234, &CMainFrame::OnShowSearchResultsList)
ON_COMMAND(42235, &CMainFrame::OnShowSearchResultsList)
ON_COMMAND(42236, &CMainFrame::OnShowSearchResultsList)
ON_COMMAND(42242, &CMainFrame::OnAddFolderToFavourites)
ON_COMMAND(42342, &CMainFrame::OnAddFolderCellToFavourites)
ON_COMMAND(42340, &CMainFrame::OnBrowseFolderCell)
ON_COMMAND(42344, &CMainFrame::OnFindFacesInFolderCell)
ON_COMMAND(42267, &CMainFrame::OnAddFolderNameToTags)
ON_COMMAND(41902, &CMainFrame::OnRename)
ON_COMMAND(32788, &CMainFrame::OnProperties)
ON_CONTROL(EN_KILLFOCUS, 1, &CMainFrame::OnRenameEditKillFocus)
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
ON_MESSAGE(WM_SCROLL_GRID_TO, &CMainFrame::OnScrollGridTo)
ON_MESSAGE(WM_PANE_TREE_RIGHT_CLICKED, &CMainFrame::OnTreeContextMenu)
ON_COMMAND(1332, &CMainFrame::OnZoomIn)
ON_COMMAND(1333, &CMainFrame::OnZoomOut)
ON_COMMAND(40120, &CMainFrame::OnSelectAll)
ON_COMMAND(40080, &CMainFrame::OnClearSelection)
ON_COMMAND(40007, &CMainFrame::OnInvertSelection)
// The picture editor (MainFrameEditor.cpp).
ON_MESSAGE(WM_EDIT_TOOL, &CMainFrame::OnEditTool)
ON_MESSAGE(WM_FINISH_EDIT_TOOL, &CMainFrame::OnFinishEditTool)
ON_MESSAGE(WM_EDIT_ANGLE_CHANGED, &CMainFrame::OnEditToolParameter)
ON_MESSAGE(WM_EDIT_BRIGHTNESS_PREVIEW, &CMainFrame::OnEditParameterA)
ON_MESSAGE(WM_EDIT_COLOR_PREVIEW, &CMainFrame::OnEditParameterB)
ON_MESSAGE(WM_EDIT_FRAME_CHOSEN, &CMainFrame::OnEditFrameChosen)
ON_MESSAGE(WM_EDIT_BACKGROUND_CHOSEN, &CMainFrame::OnBackgroundChosen)
ON_COMMAND(kExtractForegroundCommand, &CMainFrame::OnExtractForeground)
ON_COMMAND(kCancelRectangleCommand, &CMainFrame::OnCancelRectangle)
ON_COMMAND(kEditForegroundCommand, &CMainFrame::OnEditForeground)
ON_COMMAND(kDeleteForegroundCommand, &CMainFrame::OnDeleteForeground)
ON_MESSAGE(WM_ROTATE_LEFT, &CMainFrame::OnRotateLeftMessage)
ON_MESSAGE(WM_ROTATE_RIGHT, &CMainFrame::OnRotateRightMessage)
ON_MESSAGE(WM_FLIP_VERTICAL, &CMainFrame::OnFlipVerticalMessage)
ON_MESSAGE(WM_FLIP_HORIZONTAL, &CMainFrame::OnFlipHorizontalMessage)
ON_COMMAND(kSaveEditedPictureCommand, &CMainFrame::OnSaveEditedPicture)
ON_UPDATE_COMMAND_UI(kSaveEditedPictureCommand, &CMainFrame::OnUpdateSaveEditedPicture)
ON_COMMAND(kSaveEditedPictureAsCommand, &CMainFrame::OnSaveAs)
ON_UPDATE_COMMAND_UI(kSaveEditedPictureAsCommand, &CMainFrame::OnUpdateSaveAs)
ON_COMMAND(kFileMenuSaveAsCommand, &CMainFrame::OnFileMenuSaveAs)
ON_UPDATE_COMMAND_UI(kFileMenuSaveAsCommand, &CMainFrame::OnUpdateFileMenuSaveAs)
ON_COMMAND(kUndoAllEffectsCommand, &CMainFrame::OnUndoAllEffects)
ON_UPDATE_COMMAND_UI(kUndoAllEffectsCommand, &CMainFrame::OnUpdateSaveEditedPicture)
ON_COMMAND(32783, &CMainFrame::OnBrightnessContrastTool)
ON_COMMAND(32782, &CMainFrame::OnColourBalanceTool)
ON_COMMAND(32779, &CMainFrame::OnCropTool)
ON_COMMAND(32781, &CMainFrame::OnAngleTool)
ON_COMMAND(41853, &CMainFrame::OnRedEyeTool)
ON_COMMAND(41863, &CMainFrame::OnApplyTool)
ON_COMMAND(41866, &CMainFrame::OnApplyTool)
ON_COMMAND(41862, &CMainFrame::OnCancelTool)
ON_COMMAND(41865, &CMainFrame::OnCancelTool)
ON_UPDATE_COMMAND_UI(32779, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(32781, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(32782, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(32783, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(41853, &CMainFrame::OnUpdateEditTool)
ON_UPDATE_COMMAND_UI(41863, &CMainFrame::OnUpdateApplyTool)
ON_UPDATE_COMMAND_UI(41866, &CMainFrame::OnUpdateApplyTool)
ON_UPDATE_COMMAND_UI(41862, &CMainFrame::OnUpdateCancelTool)
ON_UPDATE_COMMAND_UI(41865, &CMainFrame::OnUpdateCancelTool)
// Files: the clipboard, deleting, turning and flipping (MainFrameClipboard.cpp, MainFrameFiles.cpp).
ON_COMMAND(57635, &CMainFrame::OnCutPictures)
ON_COMMAND(40249, &CMainFrame::OnCutPictures)
ON_COMMAND(57634, &CMainFrame::OnCopyPictures)
ON_COMMAND(40251, &CMainFrame::OnCopyPictures)
ON_COMMAND(57637, &CMainFrame::OnPastePictures)
ON_COMMAND(browse_ids::kPasteIntoNodeCommand, &CMainFrame::OnPastePictures)
ON_COMMAND(browse_ids::kPasteIntoFolderCommand, &CMainFrame::OnPastePictures)
ON_COMMAND(42249, &CMainFrame::OnCutFolder)
ON_COMMAND(41871, &CMainFrame::OnCopyFolder)
ON_UPDATE_COMMAND_UI(57635, &CMainFrame::OnUpdateCutPictures)
// Sharing with the desktop (MainFrameShare.cpp).
ON_COMMAND(32806, &CMainFrame::OnSendByEmail)
ON_COMMAND(32787, &CMainFrame::OnMakeScreenSaver)
ON_UPDATE_COMMAND_UI(32806, &CMainFrame::OnUpdateMakeScreenSaver)
ON_UPDATE_COMMAND_UI(32787, &CMainFrame::OnUpdateMakeScreenSaver)
ON_COMMAND(41879, &CMainFrame::OnWallpaperCentre)
ON_COMMAND(41880, &CMainFrame::OnWallpaperTile)
ON_COMMAND(41881, &CMainFrame::OnWallpaperStretch)
ON_COMMAND(41870, &CMainFrame::OnWallpaperDefault)
ON_UPDATE_COMMAND_UI(57634, &CMainFrame::OnUpdateCopyPictures)
ON_UPDATE_COMMAND_UI(57637, &CMainFrame::OnUpdatePastePictures)
ON_COMMAND(browse_ids::kDeleteFromDiskCommand, &CMainFrame::OnDeleteFromDisk)
ON_UPDATE_COMMAND_UI(browse_ids::kDeleteFromDiskCommand, &CMainFrame::OnUpdateDeleteFromDisk)
ON_COMMAND(browse_ids::kDeleteFolderCommand, &CMainFrame::OnDeleteFolder)
// Folder, selection and scan commands (MainFrameFolderCommands.cpp, MainFrameScan.cpp), and the drives
// (MainFrameDevices.cpp).
ON_COMMAND(browse_ids::kNewFolderCommand, &CMainFrame::OnNewFolder)
ON_COMMAND(browse_ids::kRenameFolderCommand, &CMainFrame::OnRenameFolder)
ON_COMMAND(40089, &CMainFrame::OnLocateOnDisk)
ON_COMMAND(300, &CMainFrame::OnLocateOnDisk)
ON_COMMAND(123, &CMainFrame::OnRemoveFromAlbum)
ON_COMMAND(41836, &CMainFrame::OnRescanFavourite)
ON_COMMAND(41864, &CMainFrame::OnRescanStep)
ON_COMMAND(41857, &CMainFrame::OnToggleWholeDiskScan)
ON_UPDATE_COMMAND_UI(41857, &CMainFrame::OnUpdateToggleWholeDiskScan)
ON_MESSAGE(WM_DEVICECHANGE, &CMainFrame::OnDeviceChange)
ON_WM_SYSCOMMAND()
ON_COMMAND(40252, &CMainFrame::OnRotateLeft)
ON_COMMAND(1027, &CMainFrame::OnRotateRight)
ON_COMMAND(41867, &CMainFrame::OnFlipVertical)
ON_COMMAND(42418, &CMainFrame::OnFlipHorizontal)
ON_UPDATE_COMMAND_UI(40252, &CMainFrame::OnUpdateRotate)
ON_UPDATE_COMMAND_UI(1027, &CMainFrame::OnUpdateRotate)
ON_UPDATE_COMMAND_UI(41867, &CMainFrame::OnUpdateRotate)
ON_UPDATE_COMMAND_UI(42418, &CMainFrame::OnUpdateRotate)
// Export, copy and move to a folder, batch convert (MainFrameExport.cpp).
ON_COMMAND(32791, &CMainFrame::OnCopyToFolder)
ON_COMMAND(32792, &CMainFrame::OnMoveToFolder)
ON_COMMAND(42417, &CMainFrame::OnBatchConvert)
ON_COMMAND(32798, &CMainFrame::OnCopyNodeToFolder)
// The naming of faces.
ON_COMMAND(41847, &CMainFrame::OnNameFacesCommand)
ON_UPDATE_COMMAND_UI(41847, &CMainFrame::OnUpdateNameFaces)
ON_MESSAGE(WM_NAME_FACES, &CMainFrame::OnNameFaces)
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
    return ForwardToTransferWindow(WM_TRANSFER_PROGRESS, wParam, lParam);
}

LRESULT CMainFrame::OnTransferState(WPARAM wParam, LPARAM lParam)
{
    return ForwardToTransferWindow(WM_TRANSFER_STATE, wParam, lParam);
}

LRESULT CMainFrame::OnTransferJobNotice(WPARAM wParam, LPARAM lParam)
{
    return ForwardToTransferWindow(WM_TRANSFER_JOB_NOTICE, wParam, lParam);
}

LRESULT CMainFrame::OnShowMessageBox(WPARAM text, LPARAM kind)
{
    return RunMessageDlg(*reinterpret_cast<const CString*>(text), static_cast<UINT>(kind));
}
