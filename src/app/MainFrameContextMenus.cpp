// The frame's window messages of the right-click menus, which the context menus (ContextMenus.h) choose, build
// and track.

#include "MainFrame.h"

#include "AppState.h"

#include <utility>

void CMainFrame::OnRButtonUp(UINT flags, CPoint point)
{
    if (g_viewLoaded && g_thumbDragActive) {
        // The right button ends a drag as the left one does.
        m_dragCommands.Release(point);
    } else if (g_viewLoaded) {
        m_contextMenus.ShowItemOrAreaMenu(
            point, m_contextMenuPending, std::exchange(m_canvasMenu, CPictureEditor::CanvasMenu::None));
        m_contextMenuPending = FALSE;
    }
    CMltClientFrame::OnRButtonUp(flags, point);
}

void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CMltClientFrame::OnInitMenuPopup(popup, index, sysMenu);
    // The update handlers enable what they carry out; what the tracked context menu greys stays grey.
    m_contextMenus.GreyOwnCommands(popup);
}
