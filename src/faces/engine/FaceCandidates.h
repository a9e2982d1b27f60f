#pragma once
// Pruning of the face search's grouped candidates: of two boxes that are one face, the weaker one goes.

#include "HaarDetect.h"

#include <vector>

// Each candidate is tested against every other one of the unpruned list; the survivors keep their order.
std::vector<CvAvgComp> PruneFaceCandidates(const std::vector<CvAvgComp>& candidates);
