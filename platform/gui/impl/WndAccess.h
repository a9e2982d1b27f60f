/*
 * Static forwards to members of a CWnd that outside code cannot reach; where the member is
 * virtual, the call still arrives at the derived class's override.
 */
#pragma once
// The window layer's way into the protected parts of CWnd and CDialog.

#include "Dialog.h"
#include "Wnd.h"

struct CWndAccess {
    static void Attach(CWnd& object, HWND window) { object.AttachHandle(window); }
    // Clears the object's handle only and does not destroy the window.
    static void Detach(CWnd& object) { object.m_hWnd = nullptr; }
    static LRESULT WindowProc(CWnd& object, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return object.WindowProc(message, wParam, lParam);
    }
    static BOOL PreCreateWindow(CWnd& object, CREATESTRUCT& cs) { return object.PreCreateWindow(cs); }
    static void PostNcDestroy(CWnd& object) { object.PostNcDestroy(); }
    static BOOL OnChildNotify(CWnd& object, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
    {
        return object.OnChildNotify(message, wParam, lParam, result);
    }
};
