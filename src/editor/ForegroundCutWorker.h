#pragma once
// The cut-outs of the editor's canvas run here, on a thread of their own, so that the window stays responsive
// while a 12-megapixel region is cut. One cut at a time: a new cut, or a cancel, stops the one under way, whose
// result is then dropped. A finished cut is handed back on the user-interface thread, never while the worker's
// owner is gone. Start, Cancel, IsBusy and the destructor belong to the user-interface thread.

#include "ForegroundObject.h"
#include "SegmenterWorker.h"

#include <functional>
#include <memory>

class CForegroundCutWorker {
public:
    // The object with its cut-out made (or refused: HasCutOut() false) and how the cut went.
    using Finished = std::function<void(std::unique_ptr<CForegroundObject> object, CutResult result)>;

    // Cuts the foreground out of the region with the rectangle (region pixels, y from the top) into the object;
    // finished runs on the user-interface thread once the cut is made or refused, unless it was stopped first.
    void Start(std::unique_ptr<CForegroundObject> object, CxImage region, RECT rect, Finished finished);
    // Stops the cut under way; its result never arrives.
    void Cancel() { m_worker.Cancel(); }
    // A cut was started and its result has not arrived.
    bool IsBusy() const { return m_worker.IsBusy(); }

private:
    CSegmenterWorker m_worker;
};
