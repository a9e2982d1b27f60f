#include "PictureCollection.h"

#include "Wnd.h"

#include <thread>
#include <utility>

// One walk's state, shared with its worker, which may outlive the collection. The window's functions run on the
// user-interface thread alone.
struct CPictureCollection::Walk {
    Walk(FoundSoFar foundSoFar, Collected collected)
        : foundSoFar(std::move(foundSoFar)),
          collected(std::move(collected))
    {}

    const FoundSoFar foundSoFar;
    const Collected collected;
    // Raised by a stop, and by the hand-over of the list.
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> found{0};
    // A count is on its way to the window: one at a time, however fast the walk finds pictures.
    std::atomic<bool> countPosted{false};
};

void CPictureCollection::Start(const CString& folder, HWND window, FoundSoFar foundSoFar, Collected collected)
{
    Stop();
    m_walk = std::make_shared<Walk>(std::move(foundSoFar), std::move(collected));
    // Never joined: a card that stops answering holds up its worker, never the window.
    std::thread([walk = m_walk, pictureWalk = m_pictureWalk, folder, window] {
        std::vector<CString> pictures = pictureWalk(folder, walk->stop, [&walk, window](std::size_t found) {
            walk->found = found;
            if (walk->countPosted.exchange(true))
                return;
            PostWindowCall(window, [walk](CWnd&) {
                // Cleared before the count is read, so that a count stored meanwhile is either read here or
                // posted anew.
                walk->countPosted = false;
                if (!walk->stop)
                    walk->foundSoFar(walk->found);
            });
        });
        PostWindowCall(window, [walk, pictures = std::move(pictures)](CWnd&) mutable {
            if (!walk->stop.exchange(true))
                walk->collected(std::move(pictures));
        });
    }).detach();
}

void CPictureCollection::Stop()
{
    if (m_walk)
        m_walk->stop = true;
}

bool CPictureCollection::IsRunning() const
{
    return m_walk && !m_walk->stop;
}
