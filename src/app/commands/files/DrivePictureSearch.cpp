#include "DrivePictureSearch.h"

#include "WindowMessages.h"

#include <mutex>
#include <utility>

namespace {

constexpr DWORD kSearchExitCode = 0;

} // namespace

// One search's state, shared with its worker, which outlives a stop and the search object.
struct CDrivePictureSearch::Search {
    std::atomic<bool> stop{false};
    std::mutex mutex; // over the finding, and the stop as the post sees it
    std::optional<Finding> finding;
};

CDrivePictureSearch::~CDrivePictureSearch()
{
    Stop();
}

void CDrivePictureSearch::Start(std::vector<CString> drives, HWND window, UINT message)
{
    Stop();
    m_search = std::make_shared<Search>();
    m_thread.Start([search = m_search, walk = m_walk, drives = std::move(drives), window, message] {
        for (const CString& root : drives) {
            std::vector<CString> pictures = walk(root, search->stop);
            const std::lock_guard lock(search->mutex);
            if (search->stop)
                break;
            if (!pictures.empty()) {
                search->finding = Finding{root, std::move(pictures)};
                PostMessage(window, message, 0, 0);
                break;
            }
        }
        return kSearchExitCode;
    });
}

void CDrivePictureSearch::Stop()
{
    if (!m_search)
        return;
    {
        const std::lock_guard lock(m_search->mutex);
        m_search->stop = true;
        m_search->finding.reset();
    }
    // Not waited for: a drive that does not answer may hold the walk for long, and the window with it. The worker
    // keeps by its own references all it uses, and sees the stop before it would post.
    m_thread.Abandon(kSearchExitCode);
}

std::optional<CDrivePictureSearch::Finding> CDrivePictureSearch::TakeFinding()
{
    if (!m_search)
        return std::nullopt;
    const std::lock_guard lock(m_search->mutex);
    return std::exchange(m_search->finding, std::nullopt);
}
