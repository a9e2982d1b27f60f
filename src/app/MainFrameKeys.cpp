// The keys of the browse area, when the main window has the keyboard: the arrows step through the list (left
// and right by one, up and down by a row), Home and End go to its ends, the page keys by the rows the grid
// shows, Shift extending the selection; Delete deletes what is selected, or the folder or node of the left page
// when nothing is; the keypad's + and - zoom the shown picture.

#include "MainFrame.h"

#include "VirtualKeys.h"

#include <algorithm>

void CMainFrame::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (m_viewMode == kEditorView && m_editorCommands.HandleEditorKey(key)) {
        CMltClientFrame::OnKeyDown(key, repeat, flags);
        return;
    }
    const int selected = g_thumbnailPanel.GetSelectedIndex();
    const int page = std::max(1, g_thumbnailPanel.GetRowCount() * g_thumbnailPanel.GetColumnCount());
    switch (key) {
    case VK_LEFT:
        StepCurrentItem(-1, FALSE);
        break;
    case VK_RIGHT:
        StepCurrentItem(1, FALSE);
        break;
    case VK_UP:
        StepCurrentItem(-1, TRUE);
        break;
    case VK_DOWN:
        StepCurrentItem(1, TRUE);
        break;
    case VK_HOME:
        StepCurrentItemTo(0);
        break;
    case VK_END:
        StepCurrentItemTo(g_thumbnailPanel.GetActiveCellCount() - 1);
        break;
    case VK_PRIOR:
        StepCurrentItemTo(selected - page);
        break;
    case VK_NEXT:
        StepCurrentItemTo(std::max(selected, 0) + page);
        break;
    case VK_DELETE:
        if (m_viewMode == kEditorView)
            m_editorCommands.Editor().DeleteSelectedObject();
        else
            DeleteWithKey();
        break;
    case VK_ADD:
    case VK_SUBTRACT:
        if (m_viewMode == kSinglePictureView || m_viewMode == kEditorView)
            m_singlePictureView.StepZoom(key == VK_ADD ? 1 : -1);
        break;
    default:
        break;
    }
    CMltClientFrame::OnKeyDown(key, repeat, flags);
}

void CMainFrame::StepCurrentItemTo(int index)
{
    const int count = g_thumbnailPanel.GetActiveCellCount();
    if (count == 0)
        return;
    StepCurrentItem(std::clamp(index, 0, count - 1) - g_thumbnailPanel.GetSelectedIndex(), FALSE);
}

void CMainFrame::DeleteWithKey()
{
    // With nothing selected the key means the place the left page shows: the folder, or the album or person.
    UINT command = command_ids::kDeleteFromDiskCommand;
    if (GetSelectionKind() == kNothingSelected)
        command = m_leftPage == kDiskPage ? command_ids::kDeleteFolderCommand : command_ids::kDeleteNodeCommand;
    SendMessage(WM_COMMAND, command, 0);
}
