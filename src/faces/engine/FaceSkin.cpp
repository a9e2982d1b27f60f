#include "FaceSkin.h"

#include <algorithm>

namespace {

// Above this share of pixels that are neither skin nor dark, a mouth ring or an eye box is not in a face.
constexpr double kMaxNotSkinShare = 0.03;
// An eye box this dark is shadow, where colour tells nothing.
constexpr double kMinDarkShareForShadow = 0.05;

struct SkinCounts {
    int classified = 0;
    int notSkin = 0;
    int dark = 0;

    double NotSkinShare() const { return static_cast<double>(notSkin) / classified; }
    double DarkShare() const { return static_cast<double>(dark) / classified; }
};

// Classifies the pixels of rows top..bottom and columns left..right (inclusive) that lie in the picture.
void CountSkin(const ImageBuffer& image, int left, int right, int top, int bottom, SkinCounts& counts)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.width - 1);
    bottom = std::min(bottom, image.height - 1);
    for (int y = top; y <= bottom; ++y) {
        const unsigned char* pixel = image.pixels + static_cast<long long>(y) * image.stride + 3 * left;
        for (int x = left; x <= right; ++x, pixel += 3) {
            const SkinClass kind = ClassifySkinPixel(pixel[0], pixel[1], pixel[2]);
            ++counts.classified;
            counts.notSkin += kind == SkinClass::NotSkin ? 1 : 0;
            counts.dark += kind == SkinClass::Dark ? 1 : 0;
        }
    }
}

// The four thin bands along the mouth box's edges; a pixel in two bands counts twice.
bool MouthRingIsSkin(const ImageBuffer& image, const CvRect& face, const CvRect& mouth)
{
    const int x = mouth.x, y = mouth.y, w = mouth.width, h = mouth.height;
    SkinCounts counts;
    CountSkin(image, std::max(0, x - 1), x + 1, y + 1, y + h - 1, counts);
    CountSkin(image, x + w - 1, std::min(x + w + 1, face.x + face.width - 1), y + 1, y + h - 1, counts);
    CountSkin(image, x + 1, x + w - 1, std::max(0, y - 1), y + 1, counts);
    CountSkin(image, x + 1, x + w - 1, y + h - 1, std::min(y + h + 1, face.y + face.height - 1), counts);
    // Dark pixels (lips in shadow, a beard) do not count against the face.
    return counts.classified == 0 || counts.NotSkinShare() < kMaxNotSkinShare;
}

bool EyeBoxIsSkinOrShadow(const ImageBuffer& image, const CvRect& eye)
{
    SkinCounts counts;
    CountSkin(image, eye.x, eye.x + eye.width - 1, eye.y, eye.y + eye.height - 1, counts);
    return counts.classified == 0 || counts.NotSkinShare() < kMaxNotSkinShare
        || counts.DarkShare() >= kMinDarkShareForShadow;
}

} // namespace

SkinClass ClassifySkinPixel(unsigned char blue, unsigned char green, unsigned char red)
{
    const double r = red + 1.0;
    const double g = green + 1.0;
    const double b = blue + 1.0;
    if (std::max({r, g, b}) < 55)
        return SkinClass::Dark;
    const double mean = (r + g + b) / 3;
    if (mean >= 65)
        return 0.8 <= r / g && r / g <= 4 && r / b >= 0.85 ? SkinClass::Skin : SkinClass::NotSkin;
    return 0.5 <= r / g && r / g <= 5 && r / b >= 0.6 && g / b >= 0.5 ? SkinClass::Skin : SkinClass::NotSkin;
}

bool CheckFaceSkin(const ImageBuffer& image, const DetectedFace& face)
{
    if (face.mouth.width <= 0)
        return false;
    return MouthRingIsSkin(image, face.face, face.mouth) && EyeBoxIsSkinOrShadow(image, face.leftEye)
        && EyeBoxIsSkinOrShadow(image, face.rightEye);
}
