#pragma once
// The face crops of a face grid, read from the face blob file and decoded on a worker of their own, so that a
// grid of thousands of faces scrolls without waiting for a decoder: the view asks for the crops of the rows it
// shows and of the page after them, draws those that are ready and an empty square for the others, and paints
// again when the worker says that a batch is done. Decoded crops are kept for a few pages, the oldest dropped
// first.

#include "ThumbnailImage.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Where a face's JPEG crop lies in the face blob file.
struct FaceCropRange {
    int faceId = 0;
    int offset = 0;
    int length = 0;
};

class CFaceCropLoader {
public:
    // Made and destroyed on the user-interface thread. ready runs there after the worker decoded crops that were
    // asked for, once for a batch, never after the loader is gone.
    explicit CFaceCropLoader(std::function<void()> ready);
    CFaceCropLoader(const CFaceCropLoader&) = delete;
    CFaceCropLoader& operator=(const CFaceCropLoader&) = delete;
    ~CFaceCropLoader();

    // What the view shows now, in the order to decode: it replaces what still waited. Crops decoded already are
    // not read again.
    void Request(const std::vector<FaceCropRange>& crops);
    // The decoded crop, or null while it is not ready (or could not be read or decoded).
    std::shared_ptr<CThumbnailImage> Find(int faceId) const;
    // True while requested crops wait for the worker.
    bool IsBusy() const;

    // Crops kept decoded: several pages of the largest grid.
    static constexpr std::size_t kKeptCrops = 240;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_worker;
};
