#pragma once
// Looks for pictures on the removable drives when one arrives, on a worker of its own, so that a drive of many
// folders never holds up the window: the drives are walked in their order up to the first that holds pictures,
// and the window is posted a message once one is found; it then takes the finding from here.

#include "CString.h"
#include "DeviceImport.h"
#include "WinTypes.h"
#include "WorkerThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDrivePictureSearch {
public:
    // The pictures below a drive's root; once stop is raised, what it found so far.
    using PictureWalk = std::function<std::vector<CString>(const CString& root, const std::atomic<bool>& stop)>;
    struct Finding {
        CString root;
        std::vector<CString> pictures;
    };

    CDrivePictureSearch() = default;
    CDrivePictureSearch(const CDrivePictureSearch&) = delete;
    CDrivePictureSearch& operator=(const CDrivePictureSearch&) = delete;
    ~CDrivePictureSearch();

    // Starts walking the drives; a search under way is stopped first, and its finding dropped. Posts the window
    // the message, without parameters, once a drive with pictures is found. User-interface thread.
    void Start(std::vector<CString> drives, HWND window, UINT message);
    // Stops the search at once, without waiting for its worker: nothing is posted after it. The walk ends alone
    // at its next entry, or once a drive that does not answer lets it go.
    void Stop();
    bool IsRunning() const { return m_thread.IsRunning(); }
    // The finding of the search that posted; nothing once taken, or when the search was stopped or replaced.
    std::optional<Finding> TakeFinding();
    // How the drives are walked; tests stand in a walk of their own.
    void SetPictureWalk(PictureWalk walk) { m_walk = std::move(walk); }

private:
    struct Search;

    PictureWalk m_walk = [](const CString& root, const std::atomic<bool>& stop) { return PicturesBelow(root, stop); };
    std::shared_ptr<Search> m_search;
    CWorkerThread m_thread;
};
