#pragma once
// What the information bar's edits ask of the window that holds the bar.

#include "WinTypes.h"

class CWnd;

class IInfoBarCommandsHost {
public:
    // The main window, whose browse area shows the cells a saved edit changes.
    virtual CWnd& FrameWindow() = 0;
    // The browse area's view (MainFrameView's codes) and the rectangles of its grid and strip.
    virtual int GetViewMode() const = 0;
    virtual RECT* GetThumbnailRect(RECT* out) const = 0;
    virtual RECT* GetStripRect(RECT* out) = 0;
    // What the selection holds, by the kinds of SelectionKind; the properties window shows it.
    virtual int GetSelectionKind() const = 0;

protected:
    ~IInfoBarCommandsHost() = default;
};
