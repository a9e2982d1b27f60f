#pragma once
// Owners for the library's C objects, so that every way out of a call releases them.

#include <opencv2/core/core_c.h>

#include <memory>

struct MemStorageDeleter {
    void operator()(CvMemStorage* storage) const { cvReleaseMemStorage(&storage); }
};
using MemStoragePtr = std::unique_ptr<CvMemStorage, MemStorageDeleter>;

struct MatDeleter {
    void operator()(CvMat* matrix) const { cvReleaseMat(&matrix); }
};
using MatPtr = std::unique_ptr<CvMat, MatDeleter>;

struct ImageDeleter {
    void operator()(IplImage* image) const { cvReleaseImage(&image); }
};
using ImagePtr = std::unique_ptr<IplImage, ImageDeleter>;

// A header over pixels that someone else owns: only the header is released.
struct ImageHeaderDeleter {
    void operator()(IplImage* image) const { cvReleaseImageHeader(&image); }
};
using ImageHeaderPtr = std::unique_ptr<IplImage, ImageHeaderDeleter>;
