#pragma once
// "定位到磁盘": a file or folder shown selected in its folder by the desktop's file manager. The requests are served
// one after another on a worker of their own, so that the window never waits for the file manager (one that the
// session bus starts for the request takes a moment): the file manager's interface on the session bus where one
// takes the request in time, else the folder opened with the desktop's opener.

#include "CString.h"
#include "WinTypes.h"

#include <memory>

class CFileLocator {
public:
    CFileLocator();
    CFileLocator(const CFileLocator&) = delete;
    CFileLocator& operator=(const CFileLocator&) = delete;
    // Takes no more requests; one still being served is let end on its own: it only talks to the desktop.
    ~CFileLocator();

    // Shows the file or folder (a link: what it names) selected in its folder; a path that is gone by then is
    // passed over.
    void Locate(const CString& path);
    // Whether every request so far has been served within the time (for the tests).
    bool WaitUntilServed(DWORD milliseconds) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
