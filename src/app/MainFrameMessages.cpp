// The main window's message map, and the handlers whose whole work is routing: forwarding to another window,
// a message box for a worker, and the commands that nothing handles on purpose.

#include "MainFrame.h"

#include "MessageDlg.h"
#include "MessageMap.h"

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
ON_COMMAND(32786, &CMainFrame::OnNothing)
ON_COMMAND(32793, &CMainFrame::OnNothing)
ON_COMMAND(40107, &CMainFrame::OnNothing)
ON_COMMAND(41884, &CMainFrame::OnNothing)
ON_COMMAND(41887, &CMainFrame::OnNothing)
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
