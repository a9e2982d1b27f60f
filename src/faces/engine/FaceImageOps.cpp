#include "FaceImageOps.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace {

cv::Mat MatOf(const ImageBuffer& image)
{
    return cv::Mat(image.height, image.width, CV_8UC3, image.pixels, static_cast<std::size_t>(image.stride));
}

int PaddedStride(int width)
{
    return (3 * width + 3) / 4 * 4;
}

} // namespace

WorkingPicture::WorkingPicture(const BottomUpPixels& source, int width, int height)
    : m_pixels(KeptBlockKind::WorkingPicture, static_cast<std::size_t>(PaddedStride(width)) * height),
      m_buffer{3, width, height, m_pixels.As<std::uint8_t>(), PaddedStride(width)}
{
    const cv::Mat bottomUp(source.height, source.width, CV_8UC3, const_cast<std::uint8_t*>(source.pixels),
        static_cast<std::size_t>(source.stride));
    cv::Mat target = MatOf(m_buffer);
    if (width == source.width && height == source.height) {
        cv::flip(bottomUp, target, 0);
    } else {
        cv::resize(bottomUp, target, target.size(), 0, 0, cv::INTER_LINEAR);
        cv::flip(target, target, 0);
    }
    // The bytes that round each row up are no pixels, but are kept as zeros like the rest of a bitmap's.
    const int padding = m_buffer.stride - 3 * width;
    for (int y = 0; y < height && padding > 0; ++y)
        std::memset(m_buffer.pixels + static_cast<std::ptrdiff_t>(y) * m_buffer.stride + 3 * width, 0, padding);
}

void WarpAffineCubic(const ImageBuffer& picture, const AffineTransform& t, std::uint8_t* target, int side)
{
    // Interpolated with the edge repeated, so that pixels just inside the picture are not darkened by what lies
    // beyond it; then only the pixels whose source lies inside are written.
    const cv::Matx23d forward(t.xx, t.xy, t.tx, t.yx, t.yy, t.ty);
    cv::Mat warped;
    cv::warpAffine(MatOf(picture), warped, forward, cv::Size(side, side), cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    cv::Matx23d inverse;
    cv::invertAffineTransform(forward, inverse);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double sx = inverse(0, 0) * x + inverse(0, 1) * y + inverse(0, 2);
            const double sy = inverse(1, 0) * x + inverse(1, 1) * y + inverse(1, 2);
            if (0 <= sx && sx <= picture.width - 1 && 0 <= sy && sy <= picture.height - 1)
                std::memcpy(target + 3 * (y * side + x), warped.ptr<std::uint8_t>(y, x), 3);
        }
    }
}

void ResizeSquare(
    const ImageBuffer& picture, int left, int top, int side, std::uint8_t* target, int targetSide, bool areaAveraging)
{
    cv::Mat output(targetSide, targetSide, CV_8UC3, target);
    cv::resize(MatOf(picture)(cv::Rect(left, top, side, side)), output, output.size(), 0, 0,
        areaAveraging ? cv::INTER_AREA : cv::INTER_CUBIC);
}
