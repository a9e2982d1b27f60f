/*
 * Cuts an object's foreground on the worker, against that object's own source segmenter, and hands
 * object and result to the caller's callback.
 */
#include "ForegroundCutWorker.h"

#include <utility>

void CForegroundCutWorker::Start(
    std::unique_ptr<CForegroundObject> object, CxImage region, RECT rect, Finished finished)
{
    // Shared by the run and the hand-back, which both outlive this call.
    struct Cut {
        std::unique_ptr<CForegroundObject> object;
        CxImage region;
    };
    auto cut = std::make_shared<Cut>(Cut{std::move(object), std::move(region)});
    CForegroundSegmenter& source = cut->object->Source();
    m_worker.Start(
        source,
        [cut, rect] {
            const CutResult result = cut->object->CutOut(cut->region, rect);
            // CutOut works on its own copies, so the region's pixels need not wait for the
            // hand-back.
            cut->region.Destroy();
            return result;
        },
        [cut, finished = std::move(finished)](CutResult result) { finished(std::move(cut->object), result); });
}
