#pragma once
// The face search of catalogued pictures on a worker thread. The main window fills g_faceSearchQueue and
// starts it; the thread takes the records one by one, searches the faces of each existing file with a
// catalogue object of its own and stores them, and tells the main window (WM_FACE_SEARCH_STARTED and _ENDED)
// and the face-search progress window how far it is. The face dialogs pause, resume and stop it; the picture
// scanner hosts it.
//
// The thread stops soon after it is asked to: it looks at its stop request before each picture and while it
// waits, and a picture being searched is finished first. A stop waits about two seconds for that and then
// gives up on the thread, which ends by itself after its picture and releases its connection on its own.

#include "WinTypes.h"
#include "WorkerThread.h"

#include <memory>

class CFaceSearchThread {
public:
    // The thread's exit codes: the queue was empty at its start; it searched; it was given up on.
    static constexpr DWORD kExitQueueEmpty = 8;
    static constexpr DWORD kExitSearched = 16;
    static constexpr DWORD kExitGivenUp = 9;
    // The thread's pause after each searched picture and each passed-over record; a stop cuts it short.
    static constexpr DWORD kPauseBetweenPictures = 10;

    // A longer pause holds the thread between two pictures until it is stopped, where a test looks at what a
    // stop does there.
    explicit CFaceSearchThread(DWORD pauseBetweenPictures = kPauseBetweenPictures)
        : m_pauseBetweenPictures(pauseBetweenPictures)
    {}
    CFaceSearchThread(const CFaceSearchThread&) = delete;
    CFaceSearchThread& operator=(const CFaceSearchThread&) = delete;
    // Stops a running search as the program's end does.
    ~CFaceSearchThread();

    // 1 when it started the thread; 0 while the thread of an earlier search still runs.
    int Start();
    // The thread finishes the picture it is on and waits before the next one.
    void Pause();
    int Resume();
    // Stops the thread, empties the queue and tells the main window the search ended. 1.
    int Stop();
    // At the program's end: asks the thread to stop and waits a shorter bounded time for it.
    void StopAtExit();

    bool IsRunning() const;
    DWORD GetExitCode() const;
    // The system id of the running (or last) thread.
    DWORD GetThreadId() const;
    void SetNiceValue(int nice);

private:
    // What the thread touches of its own; it keeps a share, so that a thread given up on outlives nothing.
    struct State;
    static DWORD Run(State& state);
    void RequestStop(DWORD waitMilliseconds);

    const DWORD m_pauseBetweenPictures;
    std::shared_ptr<State> m_state;
    CWorkerThread m_thread;
};
