#pragma once
// Web pictures dragged out of a page of the left panel onto the main window's folders and albums. The page keeps
// the mouse while the button is down; the window under the pointer decides the cursor and, at the release, where
// the pictures are downloaded. Not a window: the page forwards its press, moves and release.

#include "Rect.h"
#include "WebDropTargets.h"
#include "WebViewLook.h"
#include "WinTypes.h"

#include <optional>

class CWnd;

class CWebPictureDragOut {
public:
    // Moves this close to the press are still a click on the page.
    static constexpr int kClickSlop = 8;

    // The main window's targets; none until set, and then nothing outside the page takes a drop.
    void SetDropTargets(IWebDropTargets* targets) { m_targets = targets; }

    // A press on a picture: the drag starts from there.
    void Begin(CPoint client);
    bool IsActive() const { return m_active; }
    // A move with the button down: the cursor, and the mark on the target under the pointer.
    void Track(CWnd& page, CPoint client);
    // The release ends the drag and takes the marks away: the folder or album under the pointer that takes the
    // pictures, if there is one.
    std::optional<WebDropTarget> End(CWnd& page, CPoint client);

    static void ShowCursor(UINT cursorId);

private:
    IWebDropTargets* m_targets = nullptr;
    CPoint m_origin{-1, -1};
    bool m_active = false;
};
