#pragma once
// Posting and sending window messages from any thread, without knowing what a window is. The window layer
// installs the messenger that delivers them; lower libraries only post and send, and their tests install a
// recording messenger.

#include "WinTypes.h"

class IWindowMessenger {
public:
    virtual ~IWindowMessenger() = default;
    // Queues the message for the window's thread; FALSE when the window does not exist (any more).
    virtual BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Delivers the message on the window's thread and returns its result; from another thread the caller
    // waits until it has been handled. 0 when the window does not exist.
    virtual LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL Exists(HWND window) = 0;
};

// Installs the messenger (null removes it) and returns the one in place before; the caller keeps it alive while
// installed.
IWindowMessenger* SetWindowMessenger(IWindowMessenger* messenger);

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND window);
