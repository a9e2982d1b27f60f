#pragma once
// The integral images of a grey picture, bound to a cascade as the engine binds them.

#include "HaarCascade.h"

#include <opencv2/imgproc.hpp>

namespace faces_test {

struct Integrals {
    explicit Integrals(const cv::Mat& grey) { cv::integral(grey, sum, sqsum, tilted, CV_32S, CV_64F); }

    void Bind(CvHaarClassifierCascade* cascade, double scale)
    {
        CvMat sumHeader = cvMat(sum), sqsumHeader = cvMat(sqsum), tiltedHeader = cvMat(tilted);
        cvSetImagesForHaarClassifierCascade(cascade, &sumHeader, &sqsumHeader, &tiltedHeader, scale);
    }

    cv::Mat sum, sqsum, tilted;
};

} // namespace faces_test
