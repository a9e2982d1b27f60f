// Running out of memory while cutting: a chosen allocation fails, and the tests check that every such failure reaches
// the caller as a failed run, with the previous cut still in place and the process and the engine going on.

#include "FailingAllocation.h"
#include "ForegroundSegmenter.h"
#include "GrabCut.h"
#include "MaxFlowGraph.h"
#include "SegmenterPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

int g_errorCalls = 0;
std::string g_errorText;

void RecordError(const char* text)
{
    ++g_errorCalls;
    g_errorText = text;
}

// A row of nodes from the source to the sink.
void Chain(MaxFlowGraph& graph, int length)
{
    graph.Reset(length, 1);
    MaxFlowGraph::NodeId last = graph.AddNode(0, 0);
    graph.SetTerminalWeights(last, 5, 0);
    for (int x = 1; x < length; ++x) {
        const MaxFlowGraph::NodeId node = graph.AddNode(x, 0);
        graph.AddEdge(last, 1, 0, 1, 1);
        last = node;
    }
    graph.SetTerminalWeights(last, 0, 5);
}

TEST(MaxFlowGraphOutOfMemory, CallsTheCallbackAndThrows)
{
    constexpr int kLength = 100000;
    struct Step {
        const char* name;
        void (*prepare)(MaxFlowGraph& graph);
        void (*fail)(MaxFlowGraph& graph);
    };
    const Step steps[] = {
        {"a grid", [](MaxFlowGraph&) {}, [](MaxFlowGraph& graph) { graph.Reset(kLength, 3); }},
        {"more cells than can be numbered", [](MaxFlowGraph&) {},
            [](MaxFlowGraph& graph) { graph.Reset(1 << 16, 1 << 16); }},
        {"solving", [](MaxFlowGraph& graph) { Chain(graph, kLength); }, [](MaxFlowGraph& graph) { graph.MaxFlow(); }},
    };
    for (const Step& step : steps) {
        MaxFlowGraph graph(RecordError);
        step.prepare(graph);
        g_errorCalls = 0;
        {
            FailingAllocation failing(0);
            EXPECT_THROW(step.fail(graph), std::bad_alloc) << step.name;
        }
        EXPECT_EQ(1, g_errorCalls) << step.name;
        EXPECT_EQ("Not enough memory!", g_errorText) << step.name;
    }
}

PixelGrid<FloatColor> SquarePicture()
{
    PixelGrid<FloatColor> picture(30, 30, {0.1f, 0.2f, 0.8f});
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            picture(x, y) = {0.8f, 0.1f, 0.1f};
    return picture;
}

std::string ForegroundText(const PixelGrid<float>& mask)
{
    std::string text;
    for (size_t p = 0; p < mask.Size(); ++p)
        text += mask[p] > 0.5f ? '.' : '#';
    return text;
}

// Each allocation of a whole session in turn fails: the step that meets it reports the failure, the last
// completed cut stays, and the same engine then cuts as if nothing had happened.
TEST(GrabCutOutOfMemory, EveryFailedAllocationIsReportedAndLeavesTheLastCut)
{
    const std::string square = [] {
        CGrabCut engine(SquarePicture());
        engine.Initialize(5, 5, 24, 24);
        EXPECT_TRUE(engine.FitMixtures());
        EXPECT_TRUE(engine.Refine());
        return ForegroundText(engine.BackgroundMask());
    }();
    ASSERT_EQ(100, std::count(square.begin(), square.end(), '#'));

    std::set<std::string> failedSteps;
    for (long failAt = 0;; ++failAt) {
        CGrabCut engine(SquarePicture());
        engine.Initialize(5, 5, 24, 24);
        long allocationsLeft = failAt;
        // Runs one step with the failure armed; false when the step failed. A step of one cut leaves the mask as
        // it was; Refine keeps the cuts it completed.
        auto runStep = [&](const char* name, auto step) {
            const std::string before = ForegroundText(engine.BackgroundMask());
            bool succeeded;
            {
                FailingAllocation failing(allocationsLeft);
                succeeded = step();
                allocationsLeft = FailingAllocation::AllocationsLeft();
            }
            if (!succeeded) {
                EXPECT_TRUE(FailingAllocation::Happened()) << name << " failed without running out of memory";
                if (std::string(name) != "Refine") {
                    EXPECT_EQ(before, ForegroundText(engine.BackgroundMask())) << name << ", allocation " << failAt;
                }
                failedSteps.insert(name);
            }
            return succeeded;
        };
        const bool completed = runStep("FitMixtures", [&] { return engine.FitMixtures(); })
            && runStep("Refine", [&] { return engine.Refine().has_value(); })
            && (engine.SetTrimap(0, 0, 2, 2, TrimapForeground),
                runStep("RefineOnce", [&] { return engine.RefineOnce().has_value(); }));
        if (completed) {
            EXPECT_GT(failAt, 10);
            break;
        }

        engine.Initialize(5, 5, 24, 24);
        ASSERT_TRUE(engine.FitMixtures());
        ASSERT_TRUE(engine.Refine());
        ASSERT_EQ(square, ForegroundText(engine.BackgroundMask())) << "after failing allocation " << failAt;
    }
    EXPECT_EQ((std::set<std::string>{"FitMixtures", "Refine", "RefineOnce"}), failedSteps);
}

// Each allocation of a cut in turn fails: the segmenter refuses the cut, and its picture, its output, its mask
// and its engine stay as the cut before left them.
TEST(ForegroundSegmenterOutOfMemory, RefusesTheCutAndChangesNothing)
{
    const CxImage picture
        = mlt::test::TwoColourPicture(240, 200, {200, 60, 20, 0}, {60, 40, 159, 139}, {20, 30, 210, 0});
    struct Step {
        const char* name;
        bool outputWithoutPicture;
        CutResult (*cut)(CForegroundSegmenter& segmenter, CxImage& output);
    };
    const Step steps[] = {
        {"Segment", false,
            [](CForegroundSegmenter& segmenter, CxImage& output) {
                return segmenter.Segment(&output, 40, 20, 180, 160);
            }},
        {"Refine", false,
            [](CForegroundSegmenter& segmenter, CxImage& output) {
                const POINT stroke[] = {{100, 100}, {104, 100}};
                return segmenter.Refine(&output, stroke, true);
            }},
        {"Refine into an output without a picture", true,
            [](CForegroundSegmenter& segmenter, CxImage& output) {
                const POINT stroke[] = {{100, 100}};
                return segmenter.Refine(&output, stroke, false);
            }},
    };
    for (const Step& step : steps) {
        long failAt = 0;
        for (;; ++failAt) {
            CForegroundSegmenter segmenter;
            ASSERT_TRUE(segmenter.Copy(picture));
            CxImage output(picture);
            ASSERT_EQ(CutResult::Done, segmenter.Segment(&output, 50, 30, 170, 150));
            if (step.outputWithoutPicture)
                output.Destroy();
            const std::vector<BYTE> pictureBefore = mlt::test::PictureBytes(segmenter);
            const std::vector<BYTE> outputBefore = mlt::test::PictureBytes(output);
            const PixelGrid<float> maskBefore = segmenter.Mask();
            const CGrabCut* engineBefore = segmenter.Engine();

            CutResult result;
            {
                FailingAllocation failing(failAt);
                result = step.cut(segmenter, output);
            }
            if (!FailingAllocation::Happened()) {
                EXPECT_EQ(CutResult::Done, result) << step.name;
                break;
            }
            ASSERT_EQ(CutResult::OutOfMemory, result) << step.name << ", allocation " << failAt;
            EXPECT_EQ(pictureBefore, mlt::test::PictureBytes(segmenter)) << step.name << ", allocation " << failAt;
            EXPECT_EQ(outputBefore, mlt::test::PictureBytes(output)) << step.name << ", allocation " << failAt;
            EXPECT_EQ(engineBefore, segmenter.Engine()) << step.name << ", allocation " << failAt;
            ASSERT_EQ(maskBefore.Size(), segmenter.Mask().Size());
            for (size_t p = 0; p < maskBefore.Size(); ++p)
                ASSERT_EQ(maskBefore[p], segmenter.Mask()[p]) << step.name << ", allocation " << failAt;
        }
        EXPECT_GT(failAt, 1) << step.name;
    }
}

} // namespace
