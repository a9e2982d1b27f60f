// Running out of memory while cutting out: each allocation of the cut-out in turn fails, and the object is left
// without a cut-out (or, when only its outline could not be had, without an outline) instead of the program
// ending.

#include "FailingAllocation.h"
#include "ForegroundObject.h"
#include "SegmenterPictures.h"

#include <gtest/gtest.h>

namespace {

TEST(ForegroundObjectOutOfMemory, RefusesTheCutOut)
{
    const CxImage region
        = mlt::test::TwoColourPicture(240, 200, {200, 60, 20, 0}, {60, 40, 159, 139}, {20, 30, 210, 0});
    long failAt = 0;
    for (;; ++failAt) {
        CForegroundObject object;
        object.SetFrame(RECT{0, 0, 240, 200});
        CutResult result;
        {
            FailingAllocation failing(failAt);
            result = object.CutOut(region, RECT{40, 20, 180, 160});
        }
        if (result == CutResult::Done) {
            EXPECT_TRUE(object.HasCutOut());
            if (!FailingAllocation::Happened())
                break;
            // Only the outline could not be had: the cut-out stands without one.
            EXPECT_TRUE(object.Outline().empty()) << "allocation " << failAt;
            continue;
        }
        ASSERT_TRUE(FailingAllocation::Happened());
        ASSERT_EQ(CutResult::OutOfMemory, result) << "allocation " << failAt;
        EXPECT_FALSE(object.HasCutOut()) << "allocation " << failAt;
        EXPECT_EQ(kHitOutside, object.HitTestFrame(100, 100)) << "allocation " << failAt;
        EXPECT_FALSE(object.RebuildCutout()) << "allocation " << failAt;
    }
    EXPECT_GT(failAt, 10);
}

} // namespace
