/*
 * Loads and prepares test photographs, cuts them with CGrabCut and with cv::grabCut, and measures
 * how far two cuts agree. Both cuts end as 8-bit pictures of 255 for foreground and 0 elsewhere,
 * which is what IntersectionOverUnion compares. Rows count from the top, except inside CxImage,
 * where the two conversions turn them over.
 */
#include "ReferenceCut.h"

#include "GrabCut.h"
#include "NormalNoise.h"

#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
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
            const cv::Vec3b& bgr = picture.at<cv::Vec3b>(y, x);
            // Index 2 is red in OpenCV's order, so the channels are turned round here; 255 becomes
            // 255 / 256 = 0.99609375, so 1 is never reached.
            colors(x, y) = {bgr[2] / 256.0f, bgr[1] / 256.0f, bgr[0] / 256.0f};
        }
    return colors;
}

// Gives nullopt when either the fitting or the refinement yields no result. Initialize sets the
// rectangle first, and the mixtures are fitted before Refine runs.
std::optional<OurCut> CutOurs(const cv::Mat& picture, const TestPicture& rect)
{
    CGrabCut engine(ToColorGrid(picture));
    engine.Initialize(rect.left, rect.top, rect.right, rect.bottom);
    if (!engine.FitMixtures())
        return std::nullopt;
    const std::optional<int> cuts = engine.Refine();
    if (!cuts)
        return std::nullopt;
    return OurCut{ForegroundOf(engine.BackgroundMask()), *cuts};
}

cv::Mat ForegroundOf(const PixelGrid<float>& mask)
{
    cv::Mat foreground(mask.Height(), mask.Width(), CV_8UC1);
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            foreground.at<unsigned char>(y, x) = mask(x, y) > 0.5f ? 0 : 255;
    return foreground;
}

cv::Mat TwelveMegapixelPhotograph(const cv::Mat& picture)
{
    cv::Mat_<cv::Vec3b> large;
    cv::resize(picture, large, cv::Size(), kTwelveMegapixelFactor, kTwelveMegapixelFactor, cv::INTER_LINEAR);
    // The fixed seed and the order of the loops, pixel by pixel and channel by channel, decide
    // which noise value lands where; changing either changes the photographs made here.
    std::mt19937 random(12);
    NormalNoise<std::mt19937> noise(0.0f, 3.0f);
    for (cv::Vec3b& pixel : large)
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = cv::saturate_cast<unsigned char>(pixel[channel] + noise(random));
    return large;
}

TestPicture Enlarged(const TestPicture& rect, double factor)
{
    // The casts drop the fraction: a right edge of 275 enlarged 12.5 times is 3437.5 and becomes
    // 3437.
    return {rect.name, static_cast<int>(rect.left * factor), static_cast<int>(rect.top * factor),
        static_cast<int>(rect.right * factor), static_cast<int>(rect.bottom * factor)};
}

CxImage ToPicture(const cv::Mat& picture)
{
    CxImage converted(static_cast<DWORD>(picture.cols), static_cast<DWORD>(picture.rows), 24);
    // Copies just the pixels' bytes, so padding at the end of either picture's rows does not
    // matter.
    for (int y = 0; y < picture.rows; ++y)
        std::memcpy(converted.GetBits(static_cast<DWORD>(picture.rows - 1 - y)), picture.ptr(y),
            static_cast<std::size_t>(picture.cols) * 3);
    return converted;
}

cv::Mat FromPicture(const CxImage& picture)
{
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    cv::Mat converted(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const RGBQUAD pixel = picture.GetPixelColor(x, height - 1 - y);
            converted.at<cv::Vec3b>(y, x) = {pixel.rgbBlue, pixel.rgbGreen, pixel.rgbRed};
        }
    return converted;
}

cv::Mat CutOpenCv(const cv::Mat& picture, const TestPicture& rect, int iterations)
{
    cv::Mat mask;
    cv::Mat backgroundModel;
    cv::Mat foregroundModel;
    // cv::Rect holds a size, while the rectangle's corners are inclusive: columns 20 to 275 make a
    // width of 256.
    const cv::Rect box(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    cv::grabCut(picture, mask, box, backgroundModel, foregroundModel, iterations, cv::GC_INIT_WITH_RECT);
    return (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
}

double IntersectionOverUnion(const cv::Mat& a, const cv::Mat& b)
{
    const double intersection = cv::countNonZero(a & b);
    const double united = cv::countNonZero(a | b);
    // Two empty cuts agree fully, and the division by zero is avoided.
    return united == 0 ? 1.0 : intersection / united;
}

} // namespace mlt::test
