#include "ReferenceCut.h"

#include "GrabCut.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace mlt::test {

// CC0 and public-domain photographs from Debian's python3-skimage (see data/README).
const TestPicture kTestPictures[3] = {
    {"coffee", 20, 8, 275, 238},
    {"astronaut", 15, 5, 235, 239},
    {"rocket", 140, 65, 185, 232},
};

cv::Mat LoadTestPicture(const std::string& name)
{
    cv::Mat picture = cv::imread(std::string(MLT_SEGMENTATION_TEST_DATA) + "/" + name + ".png", cv::IMREAD_COLOR);
    if (picture.empty())
        throw std::runtime_error("missing test picture " + name);
    return picture;
}

PixelGrid<FloatColor> ToColorGrid(const cv::Mat& picture)
{
    PixelGrid<FloatColor> colors(picture.cols, picture.rows);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x) {
            const cv::Vec3b bgr = picture.at<cv::Vec3b>(y, x);
            colors(x, y) = {bgr[2] / 256.0f, bgr[1] / 256.0f, bgr[0] / 256.0f};
        }
    return colors;
}

std::optional<OurCut> CutOurs(const cv::Mat& picture, const TestPicture& rect)
{
    CGrabCut engine(ToColorGrid(picture));
    engine.Initialize(rect.left, rect.top, rect.right, rect.bottom);
    if (!engine.FitMixtures())
        return std::nullopt;
    const std::optional<int> cuts = engine.Refine();
    if (!cuts)
        return std::nullopt;
    const PixelGrid<float>& mask = engine.BackgroundMask();
    cv::Mat foreground(mask.Height(), mask.Width(), CV_8UC1);
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            foreground.at<unsigned char>(y, x) = mask(x, y) > 0.5f ? 0 : 255;
    return OurCut{foreground, *cuts};
}

cv::Mat CutOpenCv(const cv::Mat& picture, const TestPicture& rect, int iterations)
{
    cv::Mat mask;
    cv::Mat backgroundModel;
    cv::Mat foregroundModel;
    const cv::Rect box(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    cv::grabCut(picture, mask, box, backgroundModel, foregroundModel, iterations, cv::GC_INIT_WITH_RECT);
    return (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
}

double IntersectionOverUnion(const cv::Mat& a, const cv::Mat& b)
{
    const double intersection = cv::countNonZero(a & b);
    const double united = cv::countNonZero(a | b);
    return united == 0 ? 1.0 : intersection / united;
}

} // namespace mlt::test
