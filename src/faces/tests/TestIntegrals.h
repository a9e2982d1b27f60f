#pragma once
// The integral images of a grey picture, bound to a cascade as the engine binds them.

#include "HaarCascade.h"
#include "HidHaarCascade.h"

#include <opencv2/imgproc.hpp>

#include <cstdint>

namespace faces_test {

struct Integrals {
    explicit Integrals(const cv::Mat& grey)
    {
        cv::integral(grey, sum, sqsum, tilted, CV_32S, CV_64F);
        // The exact squared sums modulo 2^32, as the 32-bit image holds them.
        squares32.create(sqsum.size(), CV_32SC1);
        for (int y = 0; y < sqsum.rows; ++y) {
            for (int x = 0; x < sqsum.cols; ++x)
                squares32.at<int>(y, x)
                    = static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(sqsum.at<double>(y, x))));
        }
    }

    // With32Bits: the variance norms from the 32-bit squared sums where they are exact.
    void Bind(CvHaarClassifierCascade* cascade, double scale, bool with32Bits = false)
    {
        CvMat sumHeader = cvMat(sum), sqsumHeader = cvMat(sqsum), tiltedHeader = cvMat(tilted);
        cvSetImagesForHaarClassifierCascade(cascade, &sumHeader, &sqsumHeader, &tiltedHeader, scale);
        if (with32Bits) {
            CvMat squaresHeader = cvMat(squares32);
            BindHaarSquaredSums32(*cascade->hid_cascade, &squaresHeader);
        }
    }

    cv::Mat sum, sqsum, tilted, squares32;
};

} // namespace faces_test
