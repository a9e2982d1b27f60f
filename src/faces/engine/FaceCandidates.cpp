#include "FaceCandidates.h"

#include <algorithm>

namespace {

// B's centre lies in A (edges included) and B is better supported, or as well supported and wider.
bool CentreTestDrops(const CvRect& a, int aNeighbours, const CvRect& b, int bNeighbours)
{
    const int cx = b.x + b.width / 2;
    const int cy = b.y + b.height / 2;
    const bool centreInside = a.x <= cx && cx <= a.x + a.width && a.y <= cy && cy <= a.y + a.height;
    return centreInside && (bNeighbours > aNeighbours || (bNeighbours == aNeighbours && b.width > a.width));
}

// A's top edge is overlapped by the lower part of B above it: a chin or a collar seen as a second face.
bool StackingTestDrops(const CvRect& a, const CvRect& b)
{
    const int overlap = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    if (overlap <= std::min(a.width, b.width) / 2.0)
        return false;
    const int d = b.y + b.height - a.y;
    const int m = std::min(a.height, b.height);
    return 0.15 * m < d && d < 0.5 * m;
}

} // namespace

std::vector<CvAvgComp> PruneFaceCandidates(const std::vector<CvAvgComp>& candidates)
{
    std::vector<CvAvgComp> survivors;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const CvAvgComp& a = candidates[i];
        bool dropped = false;
        for (std::size_t j = 0; j < candidates.size() && !dropped; ++j) {
            const CvAvgComp& b = candidates[j];
            dropped = i != j
                && (CentreTestDrops(a.rect, a.neighbors, b.rect, b.neighbors) || StackingTestDrops(a.rect, b.rect));
        }
        if (!dropped)
            survivors.push_back(a);
    }
    return survivors;
}
