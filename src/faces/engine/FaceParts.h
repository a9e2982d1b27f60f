#pragma once
// Finds the eyes and the mouth inside one face box with the built-in eye and mouth cascades, preferring the
// strictest level of detection that yields anything.

#include "DetectedFace.h"
#include "HaarCascade.h"
#include "HaarDetect.h"

#include <optional>
#include <vector>

enum class EyeSide { None, Left, Right };

// Which eye a candidate centred at (u, v), as fractions of the face box, can be.
EyeSide EyeSideOf(float u, float v, bool givenRectangle);

// Fills levelList with the candidates found in `region` of the picture: those of the strictest level that has
// any, a separator (width -1), those of the next weaker level, a separator, and so on; empty when nothing is
// found. Without a minimum window the smallest is s x s, s = max(16, sizeFactor x region width rounded).
void DetectPartInRegion(const IplImage* picture, CvHaarClassifierCascade* cascade, const CvRect& region,
    std::vector<CvAvgComp>& levelList, std::optional<CvSize> minWindow, double sizeFactor);

// Sets the eye boxes from a level list: each side takes the best supported of its candidates from the
// strictest level that offers one; a missing eye is placed level with the other. 0 when at least one eye was
// found, else 1 (both boxes untouched).
int ChooseEyes(const std::vector<CvAvgComp>& levelList, DetectedFace& face, bool givenRectangle);

// The lower part of the face, where the mouth is searched.
CvRect MouthRegion(const CvRect& face);

// Sets the mouth box from a level list (a candidate of the strictest level: 1) or, when it is empty, as a
// square estimated from the face box (0).
int ChooseMouth(const std::vector<CvAvgComp>& levelList, DetectedFace& face);

// Sets both eye boxes of the face, or leaves both at zero; 0 when at least one eye was found, else 1.
int LocateEyes(const IplImage* picture, DetectedFace& face, int useGivenRectangle);

// Sets the mouth box: 1 when a detected candidate was taken, 0 when it was estimated from the face box.
int LocateMouth(const IplImage* picture, DetectedFace& face);
