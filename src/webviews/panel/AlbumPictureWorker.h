#pragma once
// One worker of the album page (removing pictures from an album, moving them to another): each run makes its
// own service client on its own thread and hands its outcome back to the page's window, never waiting for it.
// A stop interrupts the call under way; a run that has not ended within the given time is given up.

#include "WinTypes.h"
#include "WorkerThread.h"

#include <functional>
#include <memory>

class CWebServiceClient;
class CWnd;

class CAlbumPictureWorker {
public:
    // What a run does with its client; it returns the code handed to the page.
    using Calls = std::function<int(CWebServiceClient& client)>;
    // Called on the user-interface thread with the page's window object once the run has ended, unless it was
    // stopped first.
    using Outcome = std::function<void(CWnd& page, int result)>;

    // exitCode: what a run that is given up ends with.
    explicit CAlbumPictureWorker(DWORD exitCode);
    CAlbumPictureWorker(const CAlbumPictureWorker&) = delete;
    CAlbumPictureWorker& operator=(const CAlbumPictureWorker&) = delete;
    ~CAlbumPictureWorker();

    // False, and nothing starts, while a run is under way or its outcome not yet handed over. The worker must be
    // a member of the page, so that it lives while the page's window does.
    bool Start(HWND page, Calls calls, Outcome outcome);
    bool IsRunning() const { return m_busy; }
    // Interrupts the run, waits for it at most the time and gives it up after that.
    void Stop(DWORD milliseconds);
    // The exit code of the last run: STILL_ACTIVE while it runs.
    DWORD GetExitCode() const { return m_thread.GetExitCode(); }

private:
    struct Shared;

    const DWORD m_exitCode;
    bool m_busy = false; // user-interface thread
    std::shared_ptr<Shared> m_shared;
    CWorkerThread m_thread;
};
