// The main window's message map, and the handlers whose whole work is routing: a message box for a worker.

#include "MainFrame.h"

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
ON_MESSAGE(WM_SHOW_MESSAGE_BOX, &CMainFrame::OnShowMessageBox)
ON_COMMAND(command_ids::kSortButtonCommand, &CMainFrame::OnSortButton)
ON_COMMAND(command_ids::kSearchPicturesCommand, &CMainFrame::OnSearchPictures)
ON_COMMAND(command_ids::kSearchPicturesWithoutMenuCommand, &CMainFrame::OnSearchPictures)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_GETMINMAXINFO()
ON_WM_MOUSEWHEEL()
ON_COMMAND(command_ids::kShowThumbnailsCommand, &CMainFrame::OnShowThumbnails)
ON_COMMAND(command_ids::kShowSinglePictureCommand, &CMainFrame::OnShowSinglePicture)
ON_COMMAND(command_ids::kEditPictureCommand, &CMainFrame::OnEditPicture)
ON_COMMAND(command_ids::kReturnFromEditorCommand, &CMainFrame::OnReturnToPreviousView)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMainFrame::OnIdleUpdateCmdUI)
ON_NOTIFY(TCN_SELCHANGE, kLeftTabId, &CMainFrame::OnLeftPageChanged)
ON_MESSAGE(WM_PANE_TREE_SELECTED, &CMainFrame::OnTreeSelectionChanged)
ON_MESSAGE(WM_THUMB_SELECTION_CHANGED, &CMainFrame::OnSelectionChanged)
ON_MESSAGE(WM_THUMB_CELL_LOADED, &CMainFrame::OnRepaintCell)
ON_MESSAGE(WM_ZOOM_CHANGED, &CMainFrame::OnZoomChanged)
ON_MESSAGE(info_bar::kShowMosaicPictureMessage, &CMainFrame::OnShowMosaicPicture)
ON_MESSAGE(WM_SELECT_REMEMBERED_ITEM, &CMainFrame::OnSelectCurrentTreeItem)
ON_MESSAGE(WM_FILL_FAVOURITES, &CMainFrame::OnFillFavourites)
ON_MESSAGE(WM_FOLDER_CONTENT_CHANGED, &CMainFrame::OnFolderContentChanged)
// The view and zoom commands, the side panes folded, the service's pages and help files, the tips, the upload
// settings, the folder commands of the context menus, the in-place rename and the window's close.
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
// The drives (MainFrameDevices.cpp).
ON_MESSAGE(WM_DEVICECHANGE, &CMainFrame::OnDeviceChange)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

LRESULT CMainFrame::OnSetFocus(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CMainFrame::OnUnusedNotice(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CMainFrame::OnShowMessageBox(WPARAM text, LPARAM kind)
{
    return RunMessageDlg(*reinterpret_cast<const CString*>(text), static_cast<UINT>(kind));
}
