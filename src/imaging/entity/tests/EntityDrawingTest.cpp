// The entity's fitted and zoomed drawing, its zoom cache, the navigator, the slider mapping, scrolling and the
// conversions between window and picture pixels.

#include "AppState.h"
#include "MltImageEntity.h"
#include "TestCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using mlt::test::CTestCanvas;

// A picture whose every pixel tells where it is: red = x, green = y (both modulo 256), blue 77.
CxImage Ramp(int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, height - 1 - y, RGB(x % 256, y % 256, 77));
    }
    return picture;
}

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override { g_zoomSliderPos = 10; }
    void TearDown() override { g_zoomSliderPos = 10; }
    void Hold(int width, int height)
    {
        const CxImage picture = Ramp(width, height);
        entity.SetImage(&picture);
    }

    CMltImageEntity entity{TRUE};
};

TEST_F(EntityTest, FitToRectKeepsTheAspectOfALargerPictureAndCentresIt)
{
    Hold(200, 100);
    const RECT area{0, 0, 108, 108}; // usable 100 × 100 from (4, 4)
    ASSERT_TRUE(entity.FitToRect(&area));
    EXPECT_FLOAT_EQ(entity.m_fitScale, 0.5F);
    EXPECT_EQ(CRect(entity.m_drawRect), CRect(4, 29, 104, 79));

    // As wide as the area and lower: its own size, fit scale 1.
    Hold(100, 40);
    ASSERT_TRUE(entity.FitToRect(&area));
    EXPECT_FLOAT_EQ(entity.m_fitScale, 1.0F);
    EXPECT_EQ(CRect(entity.m_drawRect), CRect(4, 34, 104, 74));
}

TEST_F(EntityTest, DrawFittedShrinksALargePictureAndDrawsASmallOneAtItsSize)
{
    Hold(40, 20);
    CTestCanvas canvas(60, 60);
    const RECT area{0, 0, 60, 60};
    EXPECT_NE(entity.DrawFitted(canvas.dc, &area, FALSE), 0);
    EXPECT_EQ(CRect(entity.m_drawRect), CRect(10, 20, 50, 40));
    EXPECT_EQ(canvas.At(10 + 7, 20 + 3), RGB(7, 3, 77));
    EXPECT_EQ(canvas.At(9, 20), RGB(255, 255, 255));

    Hold(208, 104);
    CTestCanvas small(60, 60);
    entity.DrawFitted(small.dc, &area, FALSE);
    EXPECT_EQ(CRect(entity.m_drawRect), CRect(4, 17, 56, 43)); // 52 × 26
    // Super-sampled: the pixel at drawn column 10 averages picture columns 40..43.
    EXPECT_NEAR(GetRValue(small.At(4 + 10, 17 + 5)), 41.5, 1.0);

    CMltImageEntity empty(TRUE);
    EXPECT_EQ(empty.DrawFitted(small.dc, &area, FALSE), 0);
}

TEST_F(EntityTest, AShrunkPictureDrawsFittedAsTheLargeOneDidAndASmallOneStaysAsItIs)
{
    const RECT area{0, 0, 60, 60}; // usable 52 × 52
    struct Case {
        int width;
        int height;
        SIZE kept;
    };
    const Case cases[] = {
        {208, 104, {52, 26}}, // shrunk
        {104, 208, {26, 52}}, // shrunk
        {52, 26, {52, 26}}, // as wide as the area: already fits
        {40, 20, {40, 20}}, // smaller
    };
    for (const Case& c : cases) {
        Hold(c.width, c.height);
        CTestCanvas before(60, 60);
        entity.DrawFitted(before.dc, &area, FALSE);
        const CRect drawnBefore = entity.m_drawRect;

        ASSERT_TRUE(entity.ShrinkToFit(&area)) << c.width;
        SIZE size{};
        entity.GetImageSize(&size);
        EXPECT_EQ(c.kept.cx, size.cx) << c.width;
        EXPECT_EQ(c.kept.cy, size.cy) << c.width;
        CTestCanvas after(60, 60);
        entity.DrawFitted(after.dc, &area, FALSE);
        EXPECT_EQ(drawnBefore, CRect(entity.m_drawRect)) << c.width;
        for (int y = 0; y < 60; y += 3)
            for (int x = 0; x < 60; x += 3)
                ASSERT_EQ(before.At(x, y), after.At(x, y)) << c.width << " at " << x << "," << y;
    }
    CMltImageEntity empty(TRUE);
    EXPECT_FALSE(empty.ShrinkToFit(&area));
}

TEST_F(EntityTest, ZoomedDrawingShowsThePartAroundTheCentre)
{
    Hold(400, 300);
    const RECT area{0, 0, 108, 108};
    struct Case {
        int sliderPos;
        float zoom;
        COLORREF topLeft; // the picture pixel shown at the draw rectangle's corner
    };
    const Case cases[] = {
        {20, 1.0F, RGB(150, 100, 77)}, // centre (200, 150), 100 × 100 visible
        {21, 1.3F, RGB(161, 111, 77)}, // 76 × 76 picture pixels from (161, 111)
        {30, 4.0F, RGB(187, 137, 77)},
    };
    for (const Case& c : cases) {
        g_zoomSliderPos = c.sliderPos;
        CTestCanvas canvas(108, 108);
        EXPECT_NE(entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE), 0) << c.sliderPos;
        EXPECT_FLOAT_EQ(entity.GetZoom(), c.zoom) << c.sliderPos;
        EXPECT_EQ(CRect(entity.m_drawRect), CRect(4, 4, 104, 104)) << c.sliderPos;
        EXPECT_EQ(canvas.At(4, 4), c.topLeft) << c.sliderPos;
        EXPECT_TRUE(entity.m_needsHorizontalScroll && entity.m_needsVerticalScroll) << c.sliderPos;
    }
}

TEST_F(EntityTest, BelowNaturalSizeTheZoomCacheIsBuiltOnceForItsSize)
{
    Hold(400, 200);
    const RECT area{0, 0, 208, 208}; // fit 0.5
    g_zoomSliderPos = 15; // 0.75
    CTestCanvas canvas(208, 208);
    entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
    ASSERT_NE(entity.GetPreviewImage(), nullptr);
    EXPECT_EQ(entity.GetPreviewImage()->GetWidth(), 300U);
    EXPECT_EQ(entity.GetPreviewImage()->GetHeight(), 150U);
    const BYTE* cachedBits = entity.GetPreviewImage()->GetBits(0);

    entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
    EXPECT_EQ(entity.GetPreviewImage()->GetBits(0), cachedBits); // warm: not rebuilt

    // An edit that keeps the size shows only with rescale.
    const CxImage black(400, 200, 24);
    entity.SetImage(&black);
    entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
    EXPECT_NE(canvas.At(100, 100), RGB(0, 0, 0));
    entity.DrawZoomed(canvas.dc, &area, FALSE, TRUE);
    EXPECT_EQ(canvas.At(100, 100), RGB(0, 0, 0));
}

TEST_F(EntityTest, SliderPositionsMapToZoomsAndBack)
{
    struct Case {
        int width, height, position;
        float zoom;
    };
    const RECT area{0, 0, 108, 108};
    // Larger than the area (fit 0.25) and smaller than it.
    const Case cases[] = {
        {400, 200, 10, 0.25F},
        {400, 200, 14, 0.55F},
        {400, 200, 20, 1.0F},
        {400, 200, 25, 2.5F},
        {400, 200, 30, 4.0F},
        {50, 40, 10, 1.0F},
        {50, 40, 15, 1.5F},
        {50, 40, 20, 2.0F},
        {50, 40, 30, 4.0F},
    };
    for (const Case& c : cases) {
        Hold(c.width, c.height);
        entity.FitToRect(&area);
        g_zoomSliderPos = c.position;
        entity.ZoomFromSliderPos(&area);
        EXPECT_NEAR(entity.GetZoom(), c.zoom, 1e-5) << c.width << " at " << c.position;
        g_zoomSliderPos = 0;
        // A hair above the exact zoom, since positions are truncated.
        entity.ZoomToSliderPos(c.zoom + 1e-4F, &area);
        EXPECT_EQ(g_zoomSliderPos, c.position) << c.width << " at " << c.position;
    }
    Hold(50, 40);
    entity.FitToRect(&area);
    entity.ZoomToSliderPos(0.5F, &area);
    EXPECT_EQ(g_zoomSliderPos, 10);
    entity.ZoomToSliderPos(5.0F, &area);
    EXPECT_EQ(g_zoomSliderPos, 30);
}

TEST_F(EntityTest, FitPositionBringsTheCentreBack)
{
    Hold(400, 300);
    const RECT area{0, 0, 108, 108};
    g_zoomSliderPos = 20;
    CTestCanvas canvas(108, 108);
    entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
    entity.ScrollBy(-500, -500, FALSE);
    g_zoomSliderPos = 10;
    entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
    EXPECT_FLOAT_EQ(entity.GetZoom(), entity.m_fitScale);
    const RECT view{0, 0, 0, 0};
    RECT image{};
    entity.ViewRectToImage(&view, &image);
    EXPECT_EQ(image.left, 200);
    EXPECT_EQ(image.top, 150);
}

TEST_F(EntityTest, ScrollingStopsAtThePictureEdges)
{
    Hold(400, 300);
    const RECT area{0, 0, 108, 108};
    g_zoomSliderPos = 20;
    CTestCanvas canvas(108, 108);
    entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
    entity.ScrollBy(10000, 10000, FALSE);
    entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
    EXPECT_EQ(canvas.At(103, 103), RGB(399 % 256, 299 % 256, 77)); // the last pixel touches the edge
    entity.ScrollBy(-10000, -10000, FALSE);
    entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
    EXPECT_EQ(canvas.At(4, 4), RGB(0, 0, 77));
}

// The drawing itself is the picture → window direction: every pixel of the ramp names the picture pixel drawn
// there, and WindowRectToImage must name the same one back.
TEST_F(EntityTest, WindowAndPicturePixelsRoundTripAtEveryZoom)
{
    struct Picture {
        int width, height;
    };
    // Larger than the area, smaller than it, and a tall one (at most 256 wide and high: the ramp names them).
    const Picture pictures[] = {{250, 200}, {60, 45}, {90, 240}};
    const RECT area{10, 20, 218, 178}; // usable 200 × 150
    for (const Picture& picture : pictures) {
        Hold(picture.width, picture.height);
        for (int position = 10; position <= 30; ++position) {
            g_zoomSliderPos = position;
            CTestCanvas canvas(230, 190);
            entity.ScrollBy(7, 5, FALSE); // off the middle, so that scrolling counts
            entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
            const double zoom = entity.GetZoom();
            // Below 100 % the shrunken cache averages about 1 ÷ zoom picture pixels into one; above it the drawing
            // stretches a whole number of source pixels from a truncated origin: a pixel off for each.
            int tolerance = zoom < 1.0 ? static_cast<int>(std::ceil(1.0 / zoom)) : 2;
            if (zoom == 1.0)
                tolerance = 0;
            const CRect drawn(entity.m_drawRect);
            ASSERT_FALSE(drawn.IsRectEmpty());
            // The draw rectangle's edges are each truncated, so it may reach a pixel past the drawing.
            for (int y = drawn.top; y < drawn.bottom - 1; y += 3) {
                for (int x = drawn.left; x < drawn.right - 1; x += 3) {
                    RECT point{x, y, x, y};
                    entity.WindowRectToImage(&point);
                    const COLORREF shown = canvas.At(x, y);
                    ASSERT_LE(std::abs(point.left - GetRValue(shown)), tolerance)
                        << picture.width << "x" << picture.height << " at " << position << ", window " << x;
                    ASSERT_LE(std::abs(point.top - GetGValue(shown)), tolerance)
                        << picture.width << "x" << picture.height << " at " << position << ", window " << y;
                    // The way through the view's centre, which the red-eye removal takes, names the same pixel
                    // but for the rounding of the window pixel.
                    RECT fromCentre{x, y, x, y};
                    entity.WindowRectToView(&fromCentre);
                    RECT throughCentre{};
                    entity.ViewRectToImage(&fromCentre, &throughCentre);
                    const int rounding = static_cast<int>(std::ceil(0.5 / zoom)) + 1;
                    ASSERT_LE(std::abs(throughCentre.left - point.left), rounding)
                        << picture.width << "x" << picture.height << " at " << position << ", window " << x;
                    ASSERT_LE(std::abs(throughCentre.top - point.top), rounding)
                        << picture.width << "x" << picture.height << " at " << position << ", window " << y;
                }
            }
        }
    }
}

TEST_F(EntityTest, NavigatorFramesTheVisiblePart)
{
    Hold(400, 200);
    const RECT area{0, 0, 108, 108};
    g_zoomSliderPos = 20; // 100 × 100 of 400 × 200 visible
    CTestCanvas view(108, 108);
    entity.DrawZoomed(view.dc, &area, FALSE, FALSE);
    CTestCanvas panel(224, 200);
    RECT picture{};
    const RECT panelRect{0, 0, 224, 200};
    ASSERT_EQ(entity.DrawNavigator(panel.dc, &panelRect, &picture), 1);
    // 200 wide, 100 high, two thirds of the free height above it.
    EXPECT_EQ(CRect(picture), CRect(12, 66, 212, 166));
    // Navigator scale 0.5: the 100 × 100 part around (200, 100) is the marker (87, 91)-(137, 141).
    // The red outline lies under the veil too.
    const COLORREF veiledRed = RGB(253, 62, 62);
    EXPECT_EQ(panel.At(87, 100), veiledRed);
    EXPECT_EQ(panel.At(136, 100), veiledRed);
    EXPECT_EQ(panel.At(100, 91), veiledRed);
    EXPECT_NE(panel.At(100, 90), veiledRed);
    // Inside, the picture shows through a light veil.
    const COLORREF veiled = panel.At(100, 110);
    const COLORREF plain = panel.At(40, 110);
    EXPECT_GT(GetBValue(veiled), GetBValue(plain));
    // A navigator click centres there.
    entity.CentreOnNavigatorPoint(20, 30);
    RECT image{};
    const RECT centre{0, 0, 0, 0};
    entity.ViewRectToImage(&centre, &image);
    EXPECT_EQ(image.left, 40);
    EXPECT_EQ(image.top, 60);
}

TEST_F(EntityTest, LoadsAFileOnceUnlessEdited)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mlt_entity_load";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "ramp.bmp").string();
    ASSERT_TRUE(Ramp(30, 20).Save(path.c_str(), kImageTypeBmp));
    CMltImageEntity loaded(FALSE);
    EXPECT_NE(loaded.m_featureBuffer, nullptr);
    ASSERT_TRUE(loaded.LoadPicture(PictureRef{CString(path.c_str()), 7, FALSE, FALSE}));
    EXPECT_EQ(loaded.m_pictureId, 7);
    SIZE size{};
    loaded.GetImageSize(&size);
    EXPECT_EQ(size.cx, 30);
    // The same path again is not read: a changed file stays unseen until the edited flag is set.
    ASSERT_TRUE(Ramp(12, 10).Save(path.c_str(), kImageTypeBmp));
    EXPECT_TRUE(loaded.LoadPicture(PictureRef{CString(path.c_str()), 7, FALSE, FALSE}));
    loaded.GetImageSize(&size);
    EXPECT_EQ(size.cx, 30);
    loaded.m_edited = 1;
    EXPECT_TRUE(loaded.LoadPicture(PictureRef{CString(path.c_str()), 7, FALSE, FALSE}));
    loaded.GetImageSize(&size);
    EXPECT_EQ(size.cx, 12);
    // The editor's temporary file keeps the held picture's type.
    const std::string temporary = (folder / "work.mltmp").string();
    std::filesystem::copy_file(path, temporary, std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(loaded.LoadPicture(PictureRef{CString(temporary.c_str()), 8, FALSE, FALSE}));
    EXPECT_EQ(loaded.GetImageType(), static_cast<int>(kImageTypeBmp));
    // A missing file empties the entity; so does a picture the thumbnail panel no longer shows.
    EXPECT_FALSE(loaded.LoadPicture(PictureRef{CString((folder / "gone.bmp").string().c_str()), 9, FALSE, FALSE}));
    EXPECT_FALSE(loaded.IsValid());
    EXPECT_EQ(loaded.GetImageType(), -1);
    SetPictureShownQuery([](int id) { return id != 7; });
    EXPECT_FALSE(loaded.LoadPicture(PictureRef{CString(path.c_str()), 7, FALSE, TRUE}));
    EXPECT_TRUE(loaded.LoadPicture(PictureRef{CString(path.c_str()), 7, TRUE, TRUE}));
    SetPictureShownQuery(nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(EntityTest, ANewlyLoadedPictureHasNoPlaceUntilItIsDrawn)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mlt_entity_place";
    std::filesystem::create_directories(folder);
    const std::string first = (folder / "first.bmp").string();
    const std::string second = (folder / "second.bmp").string();
    ASSERT_TRUE(Ramp(30, 20).Save(first.c_str(), kImageTypeBmp));
    ASSERT_TRUE(Ramp(12, 10).Save(second.c_str(), kImageTypeBmp));
    CMltImageEntity loaded(FALSE);
    const RECT area{0, 0, 100, 100};
    ASSERT_TRUE(loaded.LoadPicture(PictureRef{CString(first.c_str()), 1, FALSE, FALSE}));
    ASSERT_TRUE(loaded.FitToRect(&area));
    EXPECT_FALSE(CRect(loaded.m_drawRect).IsRectEmpty());
    // Where the picture before was drawn is no place of the new one: the mouse finds none until it is drawn.
    ASSERT_TRUE(loaded.LoadPicture(PictureRef{CString(second.c_str()), 2, FALSE, FALSE}));
    EXPECT_TRUE(CRect(loaded.m_drawRect).IsRectEmpty());
    ASSERT_TRUE(loaded.FitToRect(&area));
    EXPECT_FALSE(CRect(loaded.m_drawRect).IsRectEmpty());
    std::filesystem::remove_all(folder);
}

// The picture view's entity over a 400 × 200 ramp file, drawn in a 208 × 208 area (fit 0.5): it keeps only the
// fitted copy, and reads the file again for whatever needs the whole picture.
class FittedViewTest : public EntityTest {
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        ASSERT_TRUE(Ramp(400, 200).Save(m_path.c_str(), kImageTypeBmp));
        view.SetLetsGoWhenFitted(true);
        ASSERT_TRUE(view.LoadPicture(PictureRef{CString(m_path.c_str()), 1, FALSE, FALSE}));
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        EntityTest::TearDown();
    }
    // Draws the view zoomed at the slider position into a fresh canvas; the colour at the draw rectangle's
    // top-left corner.
    COLORREF DrawAt(int sliderPos, const RECT& area = RECT{0, 0, 208, 208})
    {
        g_zoomSliderPos = sliderPos;
        CTestCanvas canvas(area.right, area.bottom);
        EXPECT_NE(view.DrawZoomed(canvas.dc, &area, FALSE, FALSE), 0) << sliderPos;
        return canvas.At(view.m_drawRect.left, view.m_drawRect.top);
    }
    void RemoveFile() { std::filesystem::remove(m_path); }

    CMltImageEntity view{FALSE};

private:
    std::filesystem::path m_folder = std::filesystem::temp_directory_path() / "mlt_entity_fitted_view";
    std::string m_path = (std::filesystem::create_directories(m_folder), (m_folder / "ramp.bmp").string());
};

TEST_F(FittedViewTest, FittedItKeepsOnlyTheViewCopyAndAt100PercentEveryPixelOfTheFile)
{
    const COLORREF fitted = DrawAt(10);
    EXPECT_FALSE(view.HoldsFullPicture());
    EXPECT_TRUE(view.IsValid());
    EXPECT_EQ(view.GetImageType(), static_cast<int>(kImageTypeBmp));
    // What an entity that holds the whole picture draws.
    Hold(400, 200);
    CTestCanvas canvas(208, 208);
    const RECT area{0, 0, 208, 208};
    entity.DrawZoomed(canvas.dc, &area, FALSE, FALSE);
    EXPECT_EQ(fitted, canvas.At(entity.m_drawRect.left, entity.m_drawRect.top));

    // At its own size: the file's pixels around the centre (200, 100), and no copy kept beside them.
    EXPECT_EQ(DrawAt(20), RGB(100, 0, 77));
    EXPECT_EQ(view.GetZoom(), 1.0F);
    EXPECT_TRUE(view.HoldsFullPicture());
    EXPECT_EQ(view.GetPreviewImage(), nullptr);
    EXPECT_EQ(DrawAt(30), RGB(175, 75, 77)); // 50 × 50 picture pixels at zoom 4

    // Back to fit, then the view grows: the copy is made anew at the new size straight from the file.
    DrawAt(10);
    EXPECT_FALSE(view.HoldsFullPicture());
    DrawAt(10, RECT{0, 0, 308, 308});
    ASSERT_NE(view.GetPreviewImage(), nullptr);
    EXPECT_EQ(view.GetPreviewImage()->GetWidth(), 300U);
    EXPECT_EQ(view.GetPreviewImage()->GetHeight(), 150U);
    EXPECT_FALSE(view.HoldsFullPicture());
}

// A JPEG file is decoded whole by neither the load nor the fitted drawing, which shows what the whole picture
// shrunken shows; its own size shows every pixel as decoded whole. A file that is no JPEG does not load.
TEST_F(FittedViewTest, AJpegIsReadAtTheSizeItIsShown)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mlt_entity_fitted_jpeg";
    std::filesystem::create_directories(folder);
    const std::string jpeg = (folder / "ramp.jpg").string();
    ASSERT_TRUE(Ramp(400, 200).Save(jpeg.c_str(), kImageTypeJpg));
    ASSERT_TRUE(view.LoadPicture(PictureRef{CString(jpeg.c_str()), 2, FALSE, FALSE}));
    EXPECT_FALSE(view.HoldsFullPicture());
    SIZE size{};
    view.GetImageSize(&size);
    EXPECT_EQ(size.cx, 400);
    EXPECT_EQ(size.cy, 200);
    EXPECT_EQ(view.GetImageType(), static_cast<int>(kImageTypeJpg));

    CMltImageEntity whole(FALSE);
    ASSERT_TRUE(whole.LoadPicture(PictureRef{CString(jpeg.c_str()), 2, FALSE, FALSE}));
    const RECT area{0, 0, 208, 208};
    for (const int sliderPos : {10, 20}) {
        SCOPED_TRACE(sliderPos);
        g_zoomSliderPos = sliderPos;
        CTestCanvas shown(208, 208);
        CTestCanvas expected(208, 208);
        view.DrawZoomed(shown.dc, &area, FALSE, FALSE);
        whole.DrawZoomed(expected.dc, &area, FALSE, FALSE);
        ASSERT_EQ(CRect(view.m_drawRect), CRect(whole.m_drawRect));
        // Decoded at half its size first, the fitted copy may differ from the whole picture's by rounding.
        const int tolerance = sliderPos == 10 ? 3 : 0;
        for (const CPoint at : {CPoint(20, 60), CPoint(104, 104), CPoint(190, 150)}) {
            const COLORREF a = shown.At(at.x, at.y);
            const COLORREF b = expected.At(at.x, at.y);
            EXPECT_NEAR(GetRValue(a), GetRValue(b), tolerance);
            EXPECT_NEAR(GetGValue(a), GetGValue(b), tolerance);
            EXPECT_NEAR(GetBValue(a), GetBValue(b), tolerance);
        }
    }

    std::ofstream(jpeg, std::ios::trunc) << "not really";
    view.m_edited = 1;
    EXPECT_FALSE(view.LoadPicture(PictureRef{CString(jpeg.c_str()), 2, FALSE, FALSE}));
    EXPECT_FALSE(view.IsValid());
    std::filesystem::remove_all(folder);
}

TEST_F(FittedViewTest, BetweenFitAndNaturalSizeTheWholePictureIsHeldAgain)
{
    DrawAt(10);
    DrawAt(15);
    EXPECT_TRUE(view.HoldsFullPicture());
    EXPECT_NE(view.GetPreviewImage(), nullptr);
}

TEST_F(FittedViewTest, EditsWorkOnTheWholePictureWhichThenIsNeverLetGo)
{
    DrawAt(10);
    ASSERT_FALSE(view.HoldsFullPicture());
    const RECT part{100, 50, 140, 70};
    ASSERT_TRUE(view.Crop(&part));
    SIZE size{};
    view.GetImageSize(&size);
    EXPECT_EQ(size.cx, 40);
    EXPECT_EQ(size.cy, 20);
    ASSERT_NE(view.GetImage(), nullptr);
    const RGBQUAD corner = view.GetImage()->GetPixelColor(0, 19); // rows count from the bottom
    EXPECT_EQ(RGB(corner.rgbRed, corner.rgbGreen, corner.rgbBlue), RGB(100, 50, 77));
    // The cut picture is in no file: drawn fitted it stays whole.
    DrawAt(10);
    EXPECT_TRUE(view.HoldsFullPicture());

    // A picture a caller may change, and one given by the caller, are no file's either.
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "given" : "taken");
        view.m_edited = 1;
        ASSERT_TRUE(view.LoadPicture(PictureRef{view.m_path, 1, FALSE, FALSE}));
        if (given) {
            const CxImage picture = Ramp(400, 200);
            view.SetImage(&picture);
        } else {
            ASSERT_NE(view.GetImage(), nullptr);
        }
        DrawAt(10);
        EXPECT_TRUE(view.HoldsFullPicture());
    }
}

TEST_F(FittedViewTest, AFileGoneMeanwhileEmptiesTheEntityWhenItsPixelsAreNeeded)
{
    DrawAt(10);
    RemoveFile();
    EXPECT_EQ(view.GetImage(), nullptr);
    EXPECT_FALSE(view.IsValid());
    EXPECT_EQ(view.GetImageType(), -1);
}

} // namespace
