// The resize tool's choice of size without its window: the modes, the aspect coupling, the percentage's
// rounding and the check made at Apply.

#include "ResizeOptions.h"

#include <gtest/gtest.h>

namespace {

using Size = CResizeOptions::Size;

// Stands in for the panel's start: the picture's size goes in first, then coupling is released.
// Without a stored custom size an empty one is passed.
CResizeOptions OptionsFor(int width, int height, Size storedCustom = {})
{
    CResizeOptions options;
    options.SetPictureSize(width, height, storedCustom);
    // Needed for TypeWidth and TypeHeight to answer with the other side; while coupling is
    // suspended they return no value.
    options.SuspendCoupling(false);
    return options;
}

// Every case hands ChooseMode the same three choices, so the mode alone decides the result. For
// the 800 x 600 picture, 25 percent gives 200 x 150.
TEST(ResizeOptions, ModesGiveTheirSizeAndFillAndCropFlag)
{
    struct Case {
        int mode;
        Size expected;
        bool fillAndCrop;
    };
    // The bare mode 9 gives an empty size but still sets the flag; only the pixel and percent rows
    // expect it clear.
    const Case cases[] = {
        {CResizeOptions::kPixels, {400, 300}, false},
        {CResizeOptions::kPercent, {200, 150}, false},
        {CResizeOptions::kPreset320x240, {320, 240}, true},
        {CResizeOptions::kPreset176x208, {176, 208}, true},
        {CResizeOptions::kPreset128x160, {128, 160}, true},
        {CResizeOptions::kPreset128x128, {128, 128}, true},
        {CResizeOptions::kCustom, {640, 20}, true},
        {9, {0, 0}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        CResizeOptions options = OptionsFor(800, 600);
        options.ChooseMode(test.mode, {400, 300}, 25, {640, 20});
        // Starts false, so a case that expects true passes only if TargetSize writes the flag.
        bool fillAndCrop = false;
        const Size size = options.TargetSize(&fillAndCrop);
        EXPECT_EQ(test.expected.width, size.width);
        EXPECT_EQ(test.expected.height, size.height);
        EXPECT_EQ(test.fillAndCrop, fillAndCrop);
    }
}

// The steps share one object and build on each other, so their order matters.
TEST(ResizeOptions, KeptAspectCouplesTheSidesAndApplyFollowsTheDifference)
{
    CResizeOptions options = OptionsFor(800, 600);
    options.ChooseMode(CResizeOptions::kPixels, {800, 600}, 100, {});
    EXPECT_FALSE(options.DiffersFromPicture());
    // The answer is the other side: 400 · 600/800 = 300. An empty optional would fail the
    // comparison too.
    EXPECT_EQ(300, options.TypeWidth(400));
    EXPECT_TRUE(options.DiffersFromPicture());
    // Typing the picture's own width brings back its height as well, so the difference is gone
    // again.
    EXPECT_EQ(600, options.TypeWidth(800));
    EXPECT_FALSE(options.DiffersFromPicture());
    EXPECT_EQ(1067, options.TypeHeight(800)); // 800 · 4/3 = 1066.67

    options.SetKeepAspect(false);
    EXPECT_FALSE(options.TypeWidth(10).has_value());
    // This is the height typed before the aspect was released; the typed width of 10 left it
    // alone.
    EXPECT_EQ(800, options.Target().height);
    // While the panel starts the tool its own texts do not couple the sides.
    options.SetKeepAspect(true);
    // Keeping the aspect is on again here, so only the suspension can explain the missing answer.
    options.SuspendCoupling(true);
    EXPECT_FALSE(options.TypeHeight(5).has_value());
}

TEST(ResizeOptions, PercentageRoundsWithItsSinglePrecisionFactor)
{
    struct Case {
        int percent;
        Size picture;
        Size expected;
    };
    // The last row shows both sides of the rounding: 0.49 becomes 0 and 0.51 becomes 1, so a small
    // percentage can leave an empty side.
    const Case cases[] = {
        // The factor lies just below 0.01: 50 % of 801 is 400.4999…, which rounds down.
        {50, {801, 601}, {400, 300}},
        {100, {801, 601}, {801, 601}},
        {150, {800, 600}, {1200, 900}},
        {1, {49, 51}, {0, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.percent);
        CResizeOptions options = OptionsFor(test.picture.width, test.picture.height);
        options.ChooseMode(CResizeOptions::kPercent, test.picture, test.percent, {});
        EXPECT_EQ(test.expected.width, options.Target().width);
        EXPECT_EQ(test.expected.height, options.Target().height);
        // Typing the percentage must lead to the same width as choosing the mode with it.
        options.TypePercent(test.percent);
        EXPECT_EQ(test.expected.width, options.Target().width);
    }
}

TEST(ResizeOptions, CheckAtApplyRefusesEmptyAndTooLargeSizes)
{
    struct Case {
        int mode;
        Size size;
        unsigned expected;
    };
    // The largest side that passes is 9999. A negative side counts as too large, not as empty, and
    // having no mode is refused as too large even at 100 x 100.
    const Case cases[] = {
        {CResizeOptions::kCustom, {10000, 50}, CResizeOptions::kSizeTooLargeText},
        {CResizeOptions::kCustom, {0, 50}, CResizeOptions::kSizeEmptyText},
        // Empty and too large at once: the larger complaint.
        {CResizeOptions::kCustom, {0, 10000}, CResizeOptions::kSizeTooLargeText},
        {CResizeOptions::kPixels, {-1, 50}, CResizeOptions::kSizeTooLargeText},
        {CResizeOptions::kPixels, {9999, 9999}, CResizeOptions::kSizeFine},
        // A preset passes, even the picture's own size.
        {CResizeOptions::kPreset320x240, {0, 0}, CResizeOptions::kSizeFine},
        {CResizeOptions::kNoMode, {100, 100}, CResizeOptions::kSizeTooLargeText},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.size.width) + " x " + std::to_string(test.size.height));
        CResizeOptions options = OptionsFor(320, 240);
        // The size is given both as the pixel and as the custom choice, so each row tests it in
        // whichever mode it names.
        options.ChooseMode(test.mode, test.size, 100, test.size);
        EXPECT_EQ(test.expected, options.CheckSize());
    }
}

// Either side being zero is enough for the picture's value to take the place of that side.
TEST(ResizeOptions, StoredCustomSizeIsKeptUnlessASideIsZero)
{
    EXPECT_EQ(640, OptionsFor(800, 600, {640, 20}).Custom().width);
    EXPECT_EQ(800, OptionsFor(800, 600, {0, 20}).Custom().width);
    EXPECT_EQ(600, OptionsFor(800, 600, {640, 0}).Custom().height);
}

} // namespace
