#pragma once
// Where a drag of web albums or web pictures out of a page of the left panel may end: a folder of the main
// window's folder trees or of its thumbnail area (the pictures are downloaded there), or a local album of its
// album tree or thumbnail area (the pictures are downloaded and added to it). The main window knows its panes;
// the pages only ask it about a screen point, so they include no window of it. User-interface thread only.

#include "CString.h"
#include "Rect.h"

struct WebDropTarget {
    enum class Kind { None, Folder, LocalAlbum };
    Kind kind = Kind::None;
    CString path; // the folder's path, or the local album's name

    bool TakesPictures() const { return kind != Kind::None && !path.IsEmpty(); }
};

class IWebDropTargets {
public:
    virtual ~IWebDropTargets() = default;
    // The target under the screen point while the drag goes on; the pane under it marks its item as the drop
    // target. Places that take no pictures (removable media, the favourites root, any other window) give
    // Kind::None.
    virtual WebDropTarget TrackDrop(CPoint screen) = 0;
    // The release at the screen point: no pane marks a drop target any more, and the target there is given. A
    // refusal the user must hear of (the thumbnail area shows no folder of the disk) is told here.
    virtual WebDropTarget Drop(CPoint screen) = 0;
    // The drag is over without a drop: no pane marks a drop target any more.
    virtual void EndDrop() = 0;
};
