#pragma once
// Where a drag of web pictures out of a web view may end: a folder of the main window's folder trees or of its
// thumbnail area (the pictures are downloaded there), or a local album of its album tree or thumbnail area (the
// pictures are downloaded and added to it). The main window knows its panes; the web views only ask it about a
// screen point, so they include no window of it. User-interface thread only.

#include "CString.h"
#include "Rect.h"

struct WebDropTarget {
    enum class Kind { None, Folder, LocalAlbum };
    Kind kind = Kind::None;
    CString path; // the folder's path, or the local album's name
};

class IWebDropTargets {
public:
    virtual ~IWebDropTargets() = default;
    // The target under the screen point; the pane under it marks its item as the drop target. Places that take
    // no pictures (removable media, the favourites root, any other window) give Kind::None.
    virtual WebDropTarget TrackDrop(CPoint screen) = 0;
    // The drag is over: no pane marks a drop target any more.
    virtual void EndDrop() = 0;
};

// The main window's targets while it exists; null otherwise (a drag then has nowhere to go).
void SetWebDropTargets(IWebDropTargets* targets);
IWebDropTargets* GetWebDropTargets();
