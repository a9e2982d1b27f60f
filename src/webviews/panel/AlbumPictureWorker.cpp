/*
 * Runs one job at a time on its own thread and posts the result to the page's window. Worker and
 * thread share a small state block whose lock orders the client's lifetime, a stop and the posting
 * against each other. Stop first flags and interrupts the run, then waits for the thread.
 */
#include "AlbumPictureWorker.h"

#include "WebServiceClient.h"
#include "Wnd.h"

#include <mutex>

// Shared with the thread, which may outlive the worker when it is given up.
struct CAlbumPictureWorker::Shared {
    std::mutex mutex;
    CWebServiceClient* client = nullptr; // the run's client while it calls
    bool stopped = false;
};

CAlbumPictureWorker::CAlbumPictureWorker(DWORD exitCode) : m_exitCode(exitCode) {}

CAlbumPictureWorker::~CAlbumPictureWorker()
{
    Stop(0);
}

bool CAlbumPictureWorker::Start(HWND page, Calls calls, Outcome outcome)
{
    // The outcome can clear m_busy before the thread has quite returned, so the thread is asked as
    // well.
    if (m_busy || m_thread.IsRunning())
        return false;
    // A fresh block for each run: a thread given up earlier keeps its own stopped flag, and the
    // new run starts without it.
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    const DWORD exitCode = m_exitCode;
    auto handOver = [this, outcome = std::move(outcome)](CWnd& window, int result) {
        m_busy = false;
        outcome(window, result);
    };
    m_busy
        = m_thread.Start([shared, page, calls = std::move(calls), handOver = std::move(handOver), exitCode]() -> DWORD {
              CWebServiceClient client(true);
              {
                  const std::lock_guard lock(shared->mutex);
                  if (shared->stopped)
                      return exitCode;
                  shared->client = &client;
              }
              const int result = calls(client);
              {
                  const std::lock_guard lock(shared->mutex);
                  // The client is a local of this thread, so the pointer is cleared under the lock
                  // before the client is destroyed; Stop therefore never interrupts a dead one.
                  shared->client = nullptr;
                  // Posted under the lock, so that no outcome follows a stop.
                  if (!shared->stopped)
                      PostWindowCall(page, [handOver, result](CWnd& window) { handOver(window, result); });
              }
              return exitCode;
          });
    return m_busy;
}

void CAlbumPictureWorker::Stop(DWORD milliseconds)
{
    m_busy = false;
    if (!m_shared)
        return;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopped = true;
        if (m_shared->client)
            m_shared->client->interrupt();
    }
    if (!m_thread.Wait(milliseconds))
        m_thread.Abandon(m_exitCode);
}
