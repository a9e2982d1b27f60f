#pragma once
// Grouping of the windows that passed a cascade into detections.

#include <opencv2/core/core_c.h>

// Whether two windows are close enough in position and size to stand for the same object.
bool SimilarRects(const CvRect& r1, const CvRect& r2);

// Partitions the candidates (a sequence of CvRect) into classes of similar windows and appends, for each class
// of at least minNeighbours members in class order, its averaged box to `averaged` (a sequence of CvAvgComp).
// Then every detection of the whole `averaged` list that no other one swallows is appended to `result`.
// `temp` holds the partition's working lists.
void GroupCandidates(const CvSeq* candidates, int minNeighbours, CvSeq* averaged, CvSeq* result, CvMemStorage* temp);
