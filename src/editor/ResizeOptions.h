#pragma once
// The resize tool's choice of the new picture size, without its window: by pixels (with or without the
// picture's aspect ratio), by percentage, as one of four preset sizes, or as a custom size remembered between
// runs. The side view (ViewResize.h) feeds it what the user types and shows what it works out.

#include <optional>

class CResizeOptions {
public:
    enum Mode : int {
        kPixels = 0,
        kPercent = 1,
        kPreset320x240 = 2,
        kPreset176x208 = 3,
        kPreset128x160 = 4,
        kPreset128x128 = 5,
        kCustom = 6,
        kNoMode = -1
    };
    // What a check of the size found: fine, or the string of the message to show.
    static constexpr unsigned kSizeFine = 0;
    static constexpr unsigned kSizeEmptyText = 41401;
    static constexpr unsigned kSizeTooLargeText = 41407;
    static constexpr int kLargestSide = 9999;

    struct Size {
        int width = 0;
        int height = 0;
    };

    // The picture being edited; the custom size as stored, replaced by the picture's when either side is 0.
    void SetPictureSize(int width, int height, Size storedCustom);
    // A mode chosen: the target size follows it (pixels: the typed size; percentage: the typed percentage).
    void ChooseMode(int mode, Size typedPixels, int typedPercent, Size typedCustom);

    // What the user typed. The width and height return the other side when the aspect ratio couples them.
    std::optional<int> TypeWidth(int width);
    std::optional<int> TypeHeight(int height);
    void TypePercent(int percent);
    void TypeCustomWidth(int width) { m_custom.width = width; }
    void TypeCustomHeight(int height) { m_custom.height = height; }
    void SetKeepAspect(bool keep) { m_keepAspect = keep; }
    // While the panel starts the tool, the texts it writes must not couple the sides.
    void SuspendCoupling(bool suspend) { m_couplingSuspended = suspend; }

    // Whether Apply makes sense: the mode's size differs from the picture's.
    bool DiffersFromPicture() const;
    // The check made at Apply.
    unsigned CheckSize() const;
    // The size the commit resizes to, and whether it fills and crops (only the presets and the custom size do).
    Size TargetSize(bool* fillAndCrop) const;

    int GetMode() const { return m_mode; }
    Size Target() const { return m_target; }
    Size Custom() const { return m_custom; }
    int Percent() const { return m_percent; }
    Size Picture() const { return {static_cast<int>(m_sourceWidth), static_cast<int>(m_sourceHeight)}; }

private:
    Size SizeOfPercent(int percent) const;
    static bool Differs(Size size, float width, float height);

    Size m_target;
    int m_percent = 100;
    Size m_custom;
    int m_mode = kNoMode;
    bool m_couplingSuspended = true;
    float m_sourceWidth = 0;
    float m_sourceHeight = 0;
    float m_aspect = 1.0f;
    bool m_keepAspect = true;
};
