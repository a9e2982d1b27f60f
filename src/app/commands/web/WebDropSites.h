#pragma once
// The main window as the place where web albums and web pictures dragged out of the web panel's pages land: the
// favourites tree and the folder tree take them into a folder, the album tree into a local album, and the
// thumbnail area into the folder or album it shows. While the drag goes on, the tree item under the pointer is
// marked as the drop target; the pages only ask about screen points.

#include "WebCommandsHost.h"
#include "WebDropTargets.h"

class CWebDropSites final : public IWebDropTargets {
public:
    explicit CWebDropSites(IWebCommandsHost& host) : m_host(host) {}

    WebDropTarget TrackDrop(CPoint screen) override;
    WebDropTarget Drop(CPoint screen) override;
    void EndDrop() override;

private:
    // The target under the screen point; with mark, the tree item there is marked.
    WebDropTarget TargetAt(CPoint screen, bool mark);
    // The folder or local album the thumbnail area shows, when it takes web pictures.
    WebDropTarget ShownListTarget(CPoint screen);

    IWebCommandsHost& m_host;
    // The thumbnail area under the last point shows no folder of the disk: the user is told at the drop.
    bool m_refusedFolder = false;
};
