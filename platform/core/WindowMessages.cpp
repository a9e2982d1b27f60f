/*
 * Forwards window messages to whichever messenger is installed, so that callers need no knowledge
 * of the window layer. Without a messenger, or with a null window, the calls do nothing and return
 * FALSE or 0.
 */
#include "WindowMessages.h"

#include <atomic>

namespace {
std::atomic<IWindowMessenger*> g_messenger{nullptr};
}

IWindowMessenger* SetWindowMessenger(IWindowMessenger* messenger)
{
    // Returns the previous messenger, so a caller can put it back; neither is deleted here.
    return g_messenger.exchange(messenger);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read once, so the null test and the call see the same pointer even if another thread
    // replaces it in between.
    IWindowMessenger* messenger = g_messenger;
    return messenger && window ? messenger->Post(window, message, wParam, lParam) : FALSE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    IWindowMessenger* messenger = g_messenger;
    return messenger && window ? messenger->Send(window, message, wParam, lParam) : 0;
}

BOOL IsWindow(HWND window)
{
    IWindowMessenger* messenger = g_messenger;
    return messenger && window ? messenger->Exists(window) : FALSE;
}
