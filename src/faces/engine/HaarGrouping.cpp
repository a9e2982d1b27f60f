#include "HaarGrouping.h"

#include "HaarDetect.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// Symmetric: each width is at most the other's 1.2 times, rounded.
bool SimilarWidths(int a, int b)
{
    return b <= cvRound(a * 1.2) && cvRound(b * 1.2) >= a;
}

struct ClassTotals {
    long long x = 0, y = 0, width = 0, height = 0;
    int count = 0;
};

int Average(long long total, int count)
{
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

// Union of classes by their smallest member, so that a class's representative is its first window.
class CDisjointSets {
public:
    explicit CDisjointSets(int count) : m_parent(count) { std::iota(m_parent.begin(), m_parent.end(), 0); }

    int Find(int i)
    {
        while (m_parent[i] != i)
            i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }

    void Unite(int a, int b)
    {
        a = Find(a);
        b = Find(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<int> m_parent;
};

// The windows by width, then row, then column, so that the windows similar to one lie in a few short stretches:
// in the widths it allows, the rows within its distance. Each width keeps where each of its rows starts.
class CWindowIndex {
public:
    explicit CWindowIndex(const std::vector<CvRect>& windows) : m_windows(windows), m_order(windows.size())
    {
        std::iota(m_order.begin(), m_order.end(), 0);
        std::sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const CvRect& p = m_windows[a];
            const CvRect& q = m_windows[b];
            return std::tie(p.width, p.y, p.x) < std::tie(q.width, q.y, q.x);
        });
        for (auto at = m_order.begin(); at != m_order.end();) {
            const int width = m_windows[*at].width;
            const auto end = std::find_if(at, m_order.end(), [&](int i) { return m_windows[i].width != width; });
            m_widths.push_back(RowsOf(width, at, end));
            at = end;
        }
    }

    // Calls found(j) for every window j with SimilarRects(windows[i], windows[j]) or the other way round.
    template <typename Found>
    void ForEachSimilar(int i, Found found) const
    {
        const CvRect& r = m_windows[i];
        // Both orders ask nearest(1.2 x width) of each to be at least the other's width, which no width below
        // 5/6 of r's meets.
        const int lowestWidth = r.width * 5 / 6 - 1;
        const int highestWidth = cvRound(r.width * 1.2);
        auto group = std::lower_bound(m_widths.begin(), m_widths.end(), lowestWidth,
            [](const WidthGroup& g, int width) { return g.width < width; });
        for (; group != m_widths.end() && group->width <= highestWidth; ++group) {
            // SimilarRects asks the same of the two widths in either order, and either order's distance lets in
            // every window within the larger of the two: each window of the square below is similar to r.
            if (!SimilarWidths(r.width, group->width))
                continue;
            const int d = std::max(cvRound(r.width * 0.2), cvRound(group->width * 0.2));
            const int lastRow = std::min(r.y + d, group->firstRow + group->RowCount() - 1);
            for (int y = std::max(r.y - d, group->firstRow); y <= lastRow; ++y) {
                const auto rowEnd = group->rowStarts[y - group->firstRow + 1];
                auto at = std::partition_point(
                    group->rowStarts[y - group->firstRow], rowEnd, [&](int j) { return m_windows[j].x < r.x - d; });
                for (; at != rowEnd && m_windows[*at].x <= r.x + d; ++at)
                    found(*at);
            }
        }
    }

private:
    using Position = std::vector<int>::const_iterator;

    // The windows of one width; row y's start at rowStarts[y - firstRow] and end where the next row's start.
    struct WidthGroup {
        int width;
        int firstRow;
        std::vector<Position> rowStarts;

        int RowCount() const { return static_cast<int>(rowStarts.size()) - 1; }
    };

    WidthGroup RowsOf(int width, Position begin, Position end) const
    {
        const int firstRow = m_windows[*begin].y;
        const int lastRow = m_windows[*(end - 1)].y;
        WidthGroup group{width, firstRow, {}};
        group.rowStarts.reserve(static_cast<std::size_t>(lastRow - firstRow) + 2);
        auto at = begin;
        for (int y = firstRow; y <= lastRow + 1; ++y) {
            at = std::find_if(at, end, [&](int i) { return m_windows[i].y >= y; });
            group.rowStarts.push_back(at);
        }
        return group;
    }

    const std::vector<CvRect>& m_windows;
    std::vector<int> m_order;
    std::vector<WidthGroup> m_widths;
};

// Classes of windows linked by chains of similar pairs, among the windows let in so far.
class CSimilarityClasses {
public:
    explicit CSimilarityClasses(const std::vector<CvRect>& windows)
        : m_index(windows),
          m_sets(static_cast<int>(windows.size())),
          m_in(windows.size(), false)
    {}

    void LetIn(int i)
    {
        m_index.ForEachSimilar(i, [&](int j) {
            if (m_in[j])
                m_sets.Unite(i, j);
        });
        m_in[i] = true;
    }

    int RepresentativeOf(int i) { return m_sets.Find(i); }

private:
    CWindowIndex m_index;
    CDisjointSets m_sets;
    std::vector<bool> m_in;
};

// The averaged box of each class of at least minNeighbours windows among those of level `level` or less, in
// the order of each class's first window.
void AppendAveraged(const std::vector<CvRect>& windows, const std::vector<int>& levels, int level, int minNeighbours,
    CSimilarityClasses& classes, CvSeq* averaged)
{
    std::vector<int> labelOf(windows.size(), -1); // by representative
    std::vector<ClassTotals> totals;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (levels[i] > level)
            continue;
        int& label = labelOf[classes.RepresentativeOf(static_cast<int>(i))];
        if (label < 0) {
            label = static_cast<int>(totals.size());
            totals.emplace_back();
        }
        const CvRect& r = windows[i];
        ClassTotals& t = totals[label];
        t.x += r.x;
        t.y += r.y;
        t.width += r.width;
        t.height += r.height;
        ++t.count;
    }
    for (const ClassTotals& t : totals) {
        const int n = t.count;
        if (n < minNeighbours)
            continue;
        CvAvgComp detection{{Average(t.x, n), Average(t.y, n), Average(t.width, n), Average(t.height, n)}, n};
        cvSeqPush(averaged, &detection);
    }
}

void AppendUnswallowed(const CvSeq* averaged, CvSeq* result)
{
    std::vector<CvAvgComp> detections(averaged->total);
    if (!detections.empty())
        cvCvtSeqToArray(averaged, detections.data());
    for (std::size_t i = 0; i < detections.size(); ++i) {
        bool swallowed = false;
        for (std::size_t j = 0; j < detections.size() && !swallowed; ++j)
            swallowed = i != j && IsSwallowed(detections[i], detections[j]);
        if (!swallowed)
            cvSeqPush(result, &detections[i]);
    }
}

} // namespace

bool SimilarRects(const CvRect& r1, const CvRect& r2)
{
    const int d = cvRound(r1.width * 0.2);
    return r2.x <= r1.x + d && r2.x >= r1.x - d && r2.y <= r1.y + d && r2.y >= r1.y - d
        && SimilarWidths(r1.width, r2.width);
}

void GroupCandidates(const CvSeq* candidates, int minNeighbours, CvSeq* averaged, CvSeq* result, CvMemStorage*)
{
    std::vector<CvRect> windows(candidates->total);
    if (!windows.empty())
        cvCvtSeqToArray(candidates, windows.data());
    GroupNestedCandidates(windows, std::vector<int>(windows.size(), 0), 1, 1, minNeighbours, averaged, &result);
}

void GroupNestedCandidates(const std::vector<CvRect>& windows, const std::vector<int>& levels, int levelCount,
    int filledLevels, int minNeighbours, CvSeq* averaged, CvSeq** results)
{
    CSimilarityClasses classes(windows);
    for (int level = 0; level < levelCount; ++level) {
        if (level < filledLevels) {
            for (std::size_t i = 0; i < windows.size(); ++i) {
                if (levels[i] == level)
                    classes.LetIn(static_cast<int>(i));
            }
            AppendAveraged(windows, levels, level, minNeighbours, classes, averaged);
        }
        AppendUnswallowed(averaged, results[level]);
    }
}
