#pragma once
// The program's side of the end-to-end tests: when the test-only environment variable MIRELTO_TEST_CONTROL names
// a socket path, the program answers a test's questions about its windows there. Without it nothing listens.
//
// One connection carries one request line and gets one reply line, both JSON objects:
//   {"query": "windows", "title": t, "class": c}   top-level windows, of the title and class when given
//   {"query": "main-window"}                       the application's main window (null before it exists)
//   {"query": "window", "window": h}               one window
//   {"query": "control", "window": h, "id": n, "text": t}
//                                                  the first window inside h (depth first, in creation order)
//                                                  with the id and the text given
//   {"query": "items", "window": h, "selected": b} the items of a list, a tree or a window that reports its own
//                                                  (ITestControlItems), or only the selected ones
// A window is {"handle", "class", "id", "text", "rect" (on the screen: [left, top, right, bottom]), "visible",
// "exposed" (shown on the screen and painted there), "enabled", "focused", "active", "native" (the X window that
// shows it), "checked" (buttons only), "dropped" (combo boxes only: the list is open)}; an item is
// {"text", "rect" (on the screen), "selected"}. A request that cannot be answered gets {"error": why}.
//
// The answers are put together on the user-interface thread (a request reaches it as a carried call, so it is
// answered inside waits and modal loops too); the socket is read and written on a thread of the server's own.

#include "LocalSocket.h"

#include <memory>
#include <string>

class CTestControlServer {
public:
    // A listening server when the variable names a socket path that can be made; null otherwise.
    static std::unique_ptr<CTestControlServer> StartIfAsked();

    // Listens on the path from now on (while the window system runs).
    explicit CTestControlServer(const std::string& socketPath);
    bool IsListening() const { return m_listener.IsListening(); }

private:
    CLocalSocketListener m_listener;
};
