// The grouping's classes against OpenCV's partition of the same windows, which compares every pair of them.

#include "HaarGrouping.h"
#include "HaarDetect.h"
#include "OpenCvHandles.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <tuple>
#include <vector>

namespace {

// Checks the grouping of windows by comparing lists of detections exactly, order and neighbour
// counts included. One side partitions the windows with cvSeqPartition, using the similarity
// predicate below, and averages each class by hand; the other runs GroupCandidates on the same
// windows. A second test checks GroupNestedCandidates against one GroupCandidates call per level.
// Windows come from a seeded generator, and the sequences live in a storage local to each helper
// or seed, so results are copied into plain vectors before it is released.
int SimilarRectsCallback(const void* first, const void* second, void*)
{
    return SimilarRects(*static_cast<const CvRect*>(first), *static_cast<const CvRect*>(second)) ? 1 : 0;
}

// The sequence belongs to `storage` and dies with it, so callers keep the storage alive while they
// use the pointer and never free it themselves.
CvSeq* SequenceOf(const std::vector<CvRect>& windows, CvMemStorage* storage)
{
    CvSeq* seq = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvRect), storage);
    for (const CvRect& r : windows)
        cvSeqPush(seq, &r);
    return seq;
}

using Detection = std::tuple<int, int, int, int, int>; // x, y, width, height, neighbours

// Tuples give the lists equality and, through GoogleTest, readable failure output, which the C
// struct lacks.
std::vector<Detection> Detections(const std::vector<CvAvgComp>& items)
{
    std::vector<Detection> detections;
    detections.reserve(items.size());
    for (const CvAvgComp& d : items)
        detections.emplace_back(d.rect.x, d.rect.y, d.rect.width, d.rect.height, d.neighbors);
    return detections;
}

std::vector<Detection> Detections(const CvSeq* seq)
{
    // A CvSeq may be spread over several blocks, so its items are first copied into one contiguous
    // array; an empty sequence skips the copy.
    std::vector<CvAvgComp> items(seq->total);
    if (!items.empty())
        cvCvtSeqToArray(seq, items.data());
    return Detections(items);
}

// The averaged box of each class of OpenCV's partition with at least minNeighbours windows, in class order.
std::vector<Detection> AveragedByOpenCv(const std::vector<CvRect>& windows, int minNeighbours)
{
    MemStoragePtr storage(cvCreateMemStorage(0));
    CvSeq* labels = nullptr;
    const int classCount
        = cvSeqPartition(SequenceOf(windows, storage.get()), storage.get(), &labels, SimilarRectsCallback, nullptr);
    std::vector<std::array<long long, 5>> totals(classCount);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // The labels run parallel to the windows: element i is the zero-based class of windows[i],
        // which indexes the totals directly.
        auto& t = totals[*reinterpret_cast<const int*>(cvGetSeqElem(labels, static_cast<int>(i)))];
        t[0] += windows[i].x, t[1] += windows[i].y, t[2] += windows[i].width, t[3] += windows[i].height, ++t[4];
    }
    std::vector<CvAvgComp> averaged;
    for (const auto& t : totals) {
        const long long n = t[4];
        // Rounds to nearest in integers, halves upwards for totals from zero: 11 over 3 windows
        // gives 25 / 6 = 4, and 10 gives 23 / 6 = 3. Division truncates towards zero, so a
        // negative total of -5 over 3 gives -7 / 6 = -1.
        const auto average = [n](long long total) { return static_cast<int>((total * 2 + n) / (2 * n)); };
        if (n >= minNeighbours)
            averaged.push_back({{average(t[0]), average(t[1]), average(t[2]), average(t[3])}, static_cast<int>(n)});
    }
    return Detections(averaged);
}

// Reads back the `averaged` sequence rather than `result`, which is passed only because the call
// takes it.
std::vector<Detection> Averaged(const std::vector<CvRect>& windows, int minNeighbours)
{
    MemStoragePtr storage(cvCreateMemStorage(0));
    CvSeq* averaged = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), storage.get());
    CvSeq* result = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), storage.get());
    GroupCandidates(SequenceOf(windows, storage.get()), minNeighbours, averaged, result, storage.get());
    return Detections(averaged);
}

// Clusters of windows at neighbouring sizes on a scan's grid, some twice, with stragglers between them.
std::vector<CvRect> ScanLikeWindows(unsigned seed)
{
    std::mt19937 random(seed);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int widths[] = {16, 18, 19, 21, 23, 26, 28, 31, 34, 37, 41, 45};
    std::vector<CvRect> windows;
    for (int cluster = 0; cluster < 12; ++cluster) {
        const int cx = uniform(0, 300), cy = uniform(0, 200), size = uniform(0, 9);
        for (int n = uniform(1, 40); n > 0; --n) {
            // The largest start, 9, plus 2 gives 11, the last index of the twelve widths; a longer
            // reach in either draw needs more widths.
            const int w = widths[size + uniform(0, 2)];
            // Offsets are even and span -12 to 12, so a cluster near the origin also yields
            // negative coordinates.
            const CvRect r{cx + 2 * uniform(-6, 6), cy + 2 * uniform(-6, 6), w, w};
            // One draw in five, on average, inserts the window twice, so exact duplicates must
            // count as separate neighbours.
            windows.insert(windows.end(), uniform(0, 4) == 0 ? 2 : 1, r);
        }
    }
    // Shuffling scatters each cluster through the list, so similar windows are rarely adjacent in
    // the input.
    std::shuffle(windows.begin(), windows.end(), random);
    return windows;
}

TEST(GroupingPartition, ClassesAreThoseOfComparingEveryPair)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::vector<CvRect> windows = ScanLikeWindows(seed);
        // A minimum of 1 keeps every class, stragglers included; 3 drops classes of one or two
        // windows.
        for (int minNeighbours : {1, 3})
            EXPECT_EQ(Averaged(windows, minNeighbours), AveragedByOpenCv(windows, minNeighbours))
                << "seed " << seed << ", " << windows.size() << " windows";
    }
}

TEST(GroupingPartition, NestedListsGroupAsEachListInTurn)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const std::vector<CvRect> windows = ScanLikeWindows(seed);
        std::mt19937 random(seed);
        std::vector<int> levels(windows.size());
        for (int& level : levels)
            level = std::uniform_int_distribution<int>(0, 4)(random);
        constexpr int kLevels = 5, kFilled = 4;

        MemStoragePtr storage(cvCreateMemStorage(0));
        std::vector<CvSeq*> nested(kLevels), oneByOne(kLevels);
        for (int k = 0; k < kLevels; ++k) {
            nested[k] = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), storage.get());
            oneByOne[k] = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), storage.get());
        }
        GroupNestedCandidates(windows, levels, kLevels, kFilled, 2,
            cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), storage.get()), nested.data());
        CvSeq* averaged = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), storage.get());
        for (int k = 0; k < kLevels; ++k) {
            std::vector<CvRect> list;
            for (std::size_t i = 0; i < windows.size(); ++i) {
                // Lists are cumulative up to kFilled: a window of level 2 is in lists 2 and 3
                // only. List 4 stays empty, so windows of level 4 appear in none.
                if (levels[i] <= k && k < kFilled)
                    list.push_back(windows[i]);
            }
            GroupCandidates(SequenceOf(list, storage.get()), 2, averaged, oneByOne[k], storage.get());
            EXPECT_EQ(Detections(nested[k]), Detections(oneByOne[k])) << "seed " << seed << " level " << k;
        }
    }
}

} // namespace
