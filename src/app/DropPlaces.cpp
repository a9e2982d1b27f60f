/*
 * Finds the tree item under a screen point, and tells by comparing paths as text whether a folder
 * is on one of the given drives.
 */
#include "DropPlaces.h"

#include "FileSystem.h"

HTREEITEM TreeItemAtScreenPoint(CTreeCtrl& tree, CPoint screen)
{
    if (!tree.GetSafeHwnd() || !tree.IsWindowVisible())
        return nullptr;
    CRect area;
    tree.GetWindowRect(&area);
    if (!area.PtInRect(screen))
        return nullptr;
    CPoint inTree = screen;
    tree.ScreenToClient(&inTree);
    return tree.HitTest(inTree);
}

bool LiesOnAnyDrive(const CString& folder, const std::vector<CString>& drives)
{
    const CString path = PathWithoutTrailingSeparator(folder) + u"/";
    for (const CString& drive : drives) {
        const CString root = PathWithoutTrailingSeparator(drive);
        if (root.IsEmpty() || root == u"/")
            continue;
        // The separator on both sides keeps /media/usb from matching /media/usb2, while the mount
        // point itself still matches.
        if (path.Left(root.GetLength() + 1) == root + u"/")
            return true;
    }
    return false;
}
