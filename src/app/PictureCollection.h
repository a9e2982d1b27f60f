#pragma once
// Collects the pictures below an import's source on a worker of its own, for a window that must go on answering
// meanwhile: a camera's card may hold thousands of files on a slow reader. The window is told the count found so
// far, now and then, and handed the list once the walk is done, by calls posted to it; it never waits for the
// worker, not even to stop it. A stopped walk ends at its next entry and tells the window nothing more.

#include "CString.h"
#include "DeviceImport.h"
#include "WinTypes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CPictureCollection {
public:
    // How a source is walked; tests stand in a walk of their own.
    using PictureWalk = std::function<std::vector<CString>(
        const CString& folder, const std::atomic<bool>& stop, const PicturesFoundSoFar& foundSoFar)>;
    // The window's side of a walk, called on the user-interface thread while the walk is the collection's own.
    using FoundSoFar = std::function<void(std::size_t found)>;
    using Collected = std::function<void(std::vector<CString> pictures)>;

    CPictureCollection() = default;
    CPictureCollection(const CPictureCollection&) = delete;
    CPictureCollection& operator=(const CPictureCollection&) = delete;
    ~CPictureCollection() { Stop(); }

    // Starts walking the folder for the window; a walk under way is stopped first. User-interface thread.
    void Start(const CString& folder, HWND window, FoundSoFar foundSoFar, Collected collected);
    // The window hears nothing more of the walk under way, whose worker ends at its next entry.
    void Stop();
    // A walk has started and has neither handed its list over nor been stopped.
    bool IsRunning() const;
    void SetPictureWalk(PictureWalk walk) { m_pictureWalk = std::move(walk); }

private:
    struct Walk;

    PictureWalk m_pictureWalk = PicturesBelow;
    std::shared_ptr<Walk> m_walk;
};
