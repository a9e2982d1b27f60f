/*
 * Merges the many overlapping windows that passed a cascade into one averaged detection per
 * object, then drops detections contained in better ones. SimilarRects decides which windows
 * belong together, and the partition applies it through a callback. Each class is summed into
 * totals, averaged and pushed to the first list. A second pass compares the entries of that list
 * pairwise and copies the survivors to the result.
 */
#include "HaarGrouping.h"

#include "HaarDetect.h"

#include <algorithm>
#include <vector>

namespace {

int SimilarRectsCallback(const void* first, const void* second, void*)
{
    return SimilarRects(*static_cast<const CvRect*>(first), *static_cast<const CvRect*>(second)) ? 1 : 0;
}

struct ClassTotals {
    long long x = 0, y = 0, width = 0, height = 0;
    int count = 0;
};

int Average(long long total, int count)
{
    // Rounds to the nearest integer with halves going up, for totals that are not negative: 7 over
    // 2 gives (14 + 2) / 4 = 4. The count must not be zero.
    return static_cast<int>((total * 2 + count) / (2LL * count));
}

// A small detection inside a larger one (with some tolerance) is the same object seen again, unless it is
// itself well supported and the larger one is not clearly better.
bool IsSwallowed(const CvAvgComp& a, const CvAvgComp& b)
{
    const int d = cvRound(b.rect.width * 0.2);
    return a.rect.x >= b.rect.x - d && a.rect.y >= b.rect.y - d
        && a.rect.x + a.rect.width <= b.rect.x + b.rect.width + d
        && a.rect.y + a.rect.height <= b.rect.y + b.rect.height + d
        && (b.neighbors > std::max(3, a.neighbors) || a.neighbors < 3);
}

} // namespace

bool SimilarRects(const CvRect& r1, const CvRect& r2)
{
    // The tolerances come from r1 alone, and heights are not compared. For a width of 40 the
    // corner may move by 8 and r2 may be 33 to 48 wide.
    const int d = cvRound(r1.width * 0.2);
    return r2.x <= r1.x + d && r2.x >= r1.x - d && r2.y <= r1.y + d && r2.y >= r1.y - d
        && r2.width <= cvRound(r1.width * 1.2) && cvRound(r2.width * 1.2) >= r1.width;
}

void GroupCandidates(const CvSeq* candidates, int minNeighbours, CvSeq* averaged, CvSeq* result, CvMemStorage* temp)
{
    if (candidates->total > 0) {
        CvSeq* labels = nullptr;
        const int classCount = cvSeqPartition(candidates, temp, &labels, SimilarRectsCallback, nullptr);
        std::vector<ClassTotals> classes(classCount);
        for (int i = 0; i < candidates->total; ++i) {
            const auto& r = *reinterpret_cast<const CvRect*>(cvGetSeqElem(candidates, i));
            // Labels run parallel to the candidates, so label i is the class index of candidate i.
            ClassTotals& totals = classes[*reinterpret_cast<const int*>(cvGetSeqElem(labels, i))];
            totals.x += r.x;
            totals.y += r.y;
            totals.width += r.width;
            totals.height += r.height;
            ++totals.count;
        }
        for (const ClassTotals& totals : classes) {
            const int n = totals.count;
            if (n < minNeighbours)
                continue;
            CvAvgComp detection{
                {Average(totals.x, n), Average(totals.y, n), Average(totals.width, n), Average(totals.height, n)}, n};
            cvSeqPush(averaged, &detection);
        }
    }

    // Runs even without candidates, since the list may already hold detections from earlier calls.
    for (int i = 0; i < averaged->total; ++i) {
        const auto& a = *reinterpret_cast<const CvAvgComp*>(cvGetSeqElem(averaged, i));
        bool swallowed = false;
        for (int j = 0; j < averaged->total && !swallowed; ++j)
            swallowed = i != j && IsSwallowed(a, *reinterpret_cast<const CvAvgComp*>(cvGetSeqElem(averaged, j)));
        if (!swallowed)
            cvSeqPush(result, &a);
    }
}
