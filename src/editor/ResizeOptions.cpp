/*
 * Turns typed sizes, percentages and presets into the size a commit resizes to. SetPictureSize has
 * to come first, since the percentage, the aspect ratio and the comparison with the picture rest
 * on the sides it stores. ChooseMode and the typing functions then update m_target, while the
 * custom size stays apart in m_custom, so the queries choose between the two by m_mode. TargetSize
 * hands its size out unchecked, which makes CheckSize the step to run before it.
 */
#include "ResizeOptions.h"

#include <cstdint>

namespace {

// The percentage's factor is kept as the single-precision value it always was, just below 0.01, so that 50 %
// of an odd side rounds down as it did: 50 % of 801 is 400.
constexpr float kPercentFactor = 0.01f;

// The order must follow the enumerators from kPreset320x240 to kPreset128x128, because a preset is
// found by its mode minus the first one.
constexpr CResizeOptions::Size kPresets[] = {{320, 240}, {176, 208}, {128, 160}, {128, 128}};

// The cast cuts towards zero, so adding a half rounds correctly only for values that are not
// negative.
int RoundHalfUp(double value)
{
    return static_cast<int>(value + 0.5);
}

// Sides are compared as the unsigned numbers they are stored as: a negative side is larger than any picture.
bool WithinRange(CResizeOptions::Size size)
{
    return static_cast<std::uint32_t>(size.width) <= CResizeOptions::kLargestSide
        && static_cast<std::uint32_t>(size.height) <= CResizeOptions::kLargestSide;
}

} // namespace

void CResizeOptions::SetPictureSize(int width, int height, Size storedCustom)
{
    m_target = {width, height};
    m_sourceWidth = static_cast<float>(width);
    m_sourceHeight = static_cast<float>(height);
    m_custom = storedCustom.width == 0 || storedCustom.height == 0 ? m_target : storedCustom;
    m_percent = 100;
    // A height of 0 would divide by zero, so the ratio falls back to 1.
    m_aspect = height != 0 ? m_sourceWidth / m_sourceHeight : 1.0f;
}

void CResizeOptions::ChooseMode(int mode, Size typedPixels, int typedPercent, Size typedCustom)
{
    m_mode = mode;
    switch (mode) {
    case kPixels:
        m_target = typedPixels;
        break;
    case kPercent:
        m_percent = typedPercent;
        m_target = SizeOfPercent(typedPercent);
        break;
    case kCustom:
        m_custom = typedCustom;
        break;
    default:
        if (mode >= kPreset320x240 && mode <= kPreset128x128)
            m_target = kPresets[mode - kPreset320x240];
        break;
    }
}

CResizeOptions::Size CResizeOptions::SizeOfPercent(int percent) const
{
    // Products formed in double from the single-precision factor, with no rounding in between.
    const double factor = kPercentFactor;
    return {static_cast<int>(percent * static_cast<double>(m_sourceWidth) * factor + 0.5),
        static_cast<int>(percent * static_cast<double>(m_sourceHeight) * factor + 0.5)};
}

std::optional<int> CResizeOptions::TypeWidth(int width)
{
    m_target.width = width;
    if (!m_keepAspect || m_couplingSuspended)
        return std::nullopt;
    // For an 800 by 600 picture the ratio is 1.333, so typing a width of 400 gives a height of
    // 300.
    m_target.height = RoundHalfUp(width / m_aspect);
    return m_target.height;
}

std::optional<int> CResizeOptions::TypeHeight(int height)
{
    m_target.height = height;
    if (!m_keepAspect || m_couplingSuspended)
        return std::nullopt;
    m_target.width = RoundHalfUp(height * m_aspect);
    return m_target.width;
}

void CResizeOptions::TypePercent(int percent)
{
    m_percent = percent;
    m_target = SizeOfPercent(percent);
}

bool CResizeOptions::Differs(Size size, float width, float height)
{
    return static_cast<float>(size.width) != width || static_cast<float>(size.height) != height;
}

bool CResizeOptions::DiffersFromPicture() const
{
    return Differs(m_mode == kCustom ? m_custom : m_target, m_sourceWidth, m_sourceHeight);
}

unsigned CResizeOptions::CheckSize() const
{
    if (m_mode >= kPreset320x240 && m_mode <= kPreset128x128)
        return kSizeFine;
    // A mode outside the enumeration, kNoMode included, is refused with the too-large message.
    if (m_mode != kPixels && m_mode != kPercent && m_mode != kCustom)
        return kSizeTooLargeText;
    const Size size = m_mode == kCustom ? m_custom : m_target;
    if (!WithinRange(size))
        return kSizeTooLargeText;
    if (size.width == 0 || size.height == 0)
        return kSizeEmptyText;
    return kSizeFine;
}

CResizeOptions::Size CResizeOptions::TargetSize(bool* fillAndCrop) const
{
    *fillAndCrop = true;
    switch (m_mode) {
    case kPixels:
    case kPercent:
        *fillAndCrop = false;
        return m_target;
    case kCustom:
        return m_custom;
    default:
        if (m_mode >= kPreset320x240 && m_mode <= kPreset128x128)
            return kPresets[m_mode - kPreset320x240];
        // An unknown mode gives 0 by 0.
        return {};
    }
}
