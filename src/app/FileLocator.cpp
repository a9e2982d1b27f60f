#include "FileLocator.h"

#include "FileManagerItems.h"
#include "FileSystem.h"
#include "ShellExecute.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// A file manager that the bus starts for the request may take a few seconds to answer.
constexpr DWORD kFileManagerPatience = 5000;
// How long the window waits for a worker between two requests to end; one in a request ends on its own.
constexpr auto kStopWait = std::chrono::milliseconds(200);

void ShowSelectedInFolder(const CString& path)
{
    const CString target = PathBehindLinks(path);
    if (!PathExists(target) || ShowItemsInFileManager({target}, kFileManagerPatience))
        return;
    SHELLEXECUTEINFOW open;
    open.lpVerb = u"open";
    const CString folder = PathFolder(target);
    open.lpFile = folder;
    ShellExecuteExW(&open);
}

} // namespace

struct CFileLocator::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<CString> requests;
    bool serving = false;
    bool workerRuns = false;
    bool stop = false;
};

CFileLocator::CFileLocator() : m_state(std::make_shared<State>()) {}

CFileLocator::~CFileLocator()
{
    std::unique_lock lock(m_state->mutex);
    m_state->stop = true;
    m_state->changed.notify_all();
    m_state->changed.wait_for(lock, kStopWait, [&] { return !m_state->workerRuns; });
}

void CFileLocator::Locate(const CString& path)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->requests.push_back(path);
    m_state->changed.notify_all();
    if (m_state->workerRuns)
        return;
    m_state->workerRuns = true;
    // The worker keeps the state it shares with the window alive after the window has gone.
    std::thread([state = m_state] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->changed.wait(lock, [&] { return state->stop || !state->requests.empty(); });
            if (state->stop)
                break;
            const CString path = state->requests.front();
            state->requests.pop_front();
            state->serving = true;
            lock.unlock();
            ShowSelectedInFolder(path);
            lock.lock();
            state->serving = false;
            state->changed.notify_all();
        }
        state->workerRuns = false;
        state->changed.notify_all();
    }).detach();
}

bool CFileLocator::WaitUntilServed(DWORD milliseconds) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(
        lock, std::chrono::milliseconds(milliseconds), [&] { return m_state->requests.empty() && !m_state->serving; });
}
