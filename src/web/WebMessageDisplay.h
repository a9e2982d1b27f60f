#pragma once
// How the service client shows the service's fault messages. The program's windows install a display that
// shows the message box; without one a fault is only logged. This keeps every window out of the web library.

#include "CString.h"

class IWebMessageDisplay {
public:
    virtual ~IWebMessageDisplay() = default;
    // An OK box with the text, through the main window when the caller is a worker (viaMainWindow), else on
    // the calling thread.
    virtual void ShowMessage(const CString& text, bool viaMainWindow) = 0;
};

// Installs the display (null: none) and returns the one in place before. Callable from any thread.
IWebMessageDisplay* SetWebMessageDisplay(IWebMessageDisplay* display);
// The installed display, or null.
IWebMessageDisplay* GetWebMessageDisplay();
