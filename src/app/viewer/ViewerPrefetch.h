#pragma once
// CViewerPrefetch: the full-screen viewer's pictures read ahead at screen size on a worker of their own, so that
// stepping to the neighbouring picture shows it at once. The viewer names the pictures it wants kept (the one
// shown and its neighbours); the worker reads those it does not hold yet, one at a time, and forgets the others.
// The worker touches no window: it only fills the cache, which the user-interface thread reads under a lock held
// for a look-up, never for a read of a file.

#include "CString.h"
#include "WinUser.h"
#include "xImage.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CViewerPrefetch {
public:
    // A picture as read for the screen; invalid when its file could not be read, which is kept too, so that a
    // broken file is not read again at every step.
    using Picture = std::shared_ptr<const CxImage>;

    CViewerPrefetch() = default;
    CViewerPrefetch(const CViewerPrefetch&) = delete;
    CViewerPrefetch& operator=(const CViewerPrefetch&) = delete;
    // Stops the worker after the picture it reads.
    ~CViewerPrefetch();

    // The size pictures are read at; a new size forgets what was read at the old one.
    void SetArea(SIZE area);
    // The pictures to keep, the most urgent first; the others are forgotten and the worker reads what is missing.
    void Want(const std::vector<CString>& paths);
    // The picture when it has been read, else null.
    Picture Find(const CString& path) const;
    // The picture, from the cache or read here and now (on the calling thread) and then kept.
    Picture Get(const CString& path);
    // Ends the worker (after the picture it reads) and forgets everything.
    void Stop();

private:
    void Run();
    // The first wanted picture not yet held; empty when all are.
    CString NextMissing() const;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    SIZE m_area{};
    std::vector<CString> m_wanted;
    std::map<CString, Picture> m_pictures;
    bool m_stopping = false;
    std::thread m_worker;
};
