#include "FaceSearchThread.h"

#include "CatalogStopFlags.h"
#include "CatalogWindows.h"
#include "FaceSearchState.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "Sync.h"
#include "WorkQueues.h"

#include <atomic>

namespace {

// How often a paused thread looks whether it may go on.
constexpr DWORD kPausePoll = 10;
// How long a stop waits for the picture being searched: 10 ms, then 20 looks 100 ms apart. The program's end
// waits 100 ms and 10 looks.
constexpr DWORD kFaceSearchStopWait = 2010;
constexpr DWORD kExitWait = 1100;
// The search yields to the user's work.
constexpr int kBelowNormalNice = 5;

} // namespace

struct CFaceSearchThread::State {
    explicit State(DWORD pause) : pauseBetweenPictures(pause) {}

    // After each searched picture and each passed-over record.
    const DWORD pauseBetweenPictures;
    std::atomic<bool> stop{false};
    // Set with the stop request, so that no wait of the thread outlasts it.
    CEvent stopped{true, false};
    std::atomic<bool> ended{false};
};

CFaceSearchThread::~CFaceSearchThread()
{
    StopAtExit();
}

int CFaceSearchThread::Start()
{
    // A thread given up on by a stop is still finishing its picture: a second one must not run beside it.
    if (m_state && !m_state->ended)
        return 0;
    auto state = std::make_shared<State>(m_pauseBetweenPictures);
    // A pause left over from the last search would hold the new one before its first picture.
    g_faceSearchPaused = 0;
    g_faceSearchRunning = 1;
    const bool started = m_thread.Start([state] {
        const DWORD code = Run(*state);
        state->ended = true;
        return code;
    });
    if (!started) {
        // The last thread is in its final instructions.
        g_faceSearchRunning = 0;
        return 0;
    }
    m_state = state;
    m_thread.SetNiceValue(kBelowNormalNice);
    return 1;
}

void CFaceSearchThread::Pause()
{
    g_faceSearchPaused = 1;
}

int CFaceSearchThread::Resume()
{
    g_faceSearchPaused = 0;
    return 1;
}

int CFaceSearchThread::Stop()
{
    if (m_state) {
        RequestStop(kFaceSearchStopWait);
        PostToCatalogMainWindow(WM_FACE_SEARCH_ENDED);
        g_faceSearchRunning = 0;
    }
    g_faceSearchQueue.RemoveAll();
    return 1;
}

void CFaceSearchThread::StopAtExit()
{
    if (m_state)
        RequestStop(kExitWait);
}

void CFaceSearchThread::RequestStop(DWORD waitMilliseconds)
{
    m_state->stop = true;
    m_state->stopped.SetEvent();
    if (!m_thread.Wait(waitMilliseconds))
        m_thread.Abandon(kExitGivenUp);
    // A thread that ended is forgotten; one given up on is remembered until it has ended.
    if (m_state->ended)
        m_state.reset();
}

bool CFaceSearchThread::IsRunning() const
{
    return m_thread.IsRunning();
}

DWORD CFaceSearchThread::GetExitCode() const
{
    return m_thread.GetExitCode();
}

DWORD CFaceSearchThread::GetThreadId() const
{
    return m_thread.GetThreadId();
}

void CFaceSearchThread::SetNiceValue(int nice)
{
    if (m_thread.IsRunning())
        m_thread.SetNiceValue(nice);
}

// The catalogue object lives and dies on this thread, so its connection is closed where it was opened.
DWORD CFaceSearchThread::Run(State& state)
{
    CPictureCatalog catalog;
    catalog.PrepareFaceDetection(TRUE);
    if (g_faceSearchQueue.GetCount() == 0) {
        g_faceSearchRunning = 0;
        return kExitQueueEmpty;
    }
    if (GetCatalogMainWindow()) {
        PostToCatalogMainWindow(WM_FACE_SEARCH_STARTED);
        if (ICatalogFaceSearchProgress* progress = GetCatalogFaceSearchProgress()) {
            progress->SetPictureCount(g_faceSearchQueue.GetCount());
            progress->SetFaceCount(0);
        }
    }
    FaceSearchRecord record;
    while (!state.stop && g_faceSearchQueue.Take(record)) {
        // The record taken before a pause is searched after it.
        while (g_faceSearchPaused && !state.stop)
            state.stopped.Wait(kPausePoll);
        if (state.stop)
            break;
        if (record.skipFlag != 0) {
            state.stopped.Wait(state.pauseBetweenPictures);
            continue;
        }
        // A missing file is passed over: its picture stays unsearched and is queued again by a later request.
        if (!PathExists(record.fullPath))
            continue;
        if (catalog.DetectFaces(record.pictureId, record.fullPath))
            catalog.StorePictureFaces();
        state.stopped.Wait(state.pauseBetweenPictures);
    }
    PostToCatalogMainWindow(WM_FACE_SEARCH_ENDED);
    g_faceSearchRunning = 0;
    return kExitSearched;
}
