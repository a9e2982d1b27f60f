#pragma once
// Grouping of the windows that passed a cascade into detections.

#include <opencv2/core/core_c.h>

#include <vector>

// Whether two windows are close enough in position and size to stand for the same object.
bool SimilarRects(const CvRect& r1, const CvRect& r2);

// Partitions the candidates (a sequence of CvRect) into classes of similar windows and appends, for each class
// of at least minNeighbours members in class order, its averaged box to `averaged` (a sequence of CvAvgComp).
// Then every detection of the whole `averaged` list that no other one swallows is appended to `result`.
// The partition works in memory of its own: `temp` is not used.
void GroupCandidates(const CvSeq* candidates, int minNeighbours, CvSeq* averaged, CvSeq* result, CvMemStorage* temp);

// The same for nested lists of windows, one after the other into the shared `averaged` list: list k holds the
// windows whose level is k or less, in the order of `windows`, and results[k] receives its survivors. Lists from
// `filledLevels` on hold no window. Each list's classes grow out of those of the list before, so every pair of
// windows is compared once.
void GroupNestedCandidates(const std::vector<CvRect>& windows, const std::vector<int>& levels, int levelCount,
    int filledLevels, int minNeighbours, CvSeq* averaged, CvSeq** results);
