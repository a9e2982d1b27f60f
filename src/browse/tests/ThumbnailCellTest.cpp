// The thumbnail cell: decoding its stored thumbnail while painting, its loads, its geometry and what it draws.

#include "ThumbnailCell.h"

#include "AppState.h"
#include "BrowseState.h"
#include "BrowseTestCatalogue.h"
#include "CatalogCaches.h"
#include "GuiTestSupport.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "ResourceModule.h"
#include "StatusSettings.h"
#include "TestCanvas.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "ThumbDecorations.h"
#include "UiFont.h"
#include "Unicode.h"
#include "WorkQueues.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using mlt::test::CTestCanvas;
using mlt::test::JpegOf;
using mlt::test::kWhite;

constexpr COLORREF kPictureColour = RGB(40, 120, 200);
constexpr COLORREF kFrameGrey = RGB(204, 204, 204);
constexpr COLORREF kSelectionOrange = RGB(255, 156, 0);
constexpr COLORREF kSelectedCaptionBack = RGB(251, 239, 225);

// Each channel is compared on its own, and all three must lie within the tolerance. JPEG is lossy
// and blending rounds, so a pixel of a decoded picture seldom has exactly the colour put in: 40
// may come back as 43, which passes, while 53 does not.
bool Near(COLORREF actual, COLORREF expected, int tolerance = 12)
{
    const auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    return close(GetRValue(actual), GetRValue(expected)) && close(GetGValue(actual), GetGValue(expected))
        && close(GetBValue(actual), GetBValue(expected));
}

// RECT has no comparison of its own, so both go through CRect, which compares the four edges.
bool Same(const RECT& a, const RECT& b)
{
    return CRect(a) == CRect(b);
}

CxImage Plain(int width, int height, COLORREF colour)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, colour);
    }
    return picture;
}

// Noise compresses badly: its JPEG is far longer than a usual thumbnail.
CxImage Noise(int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
    // The fixed seed gives the same noise in every run, so the length of its JPEG does not vary
    // from one run to the next.
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, random() & 0xFFFFFF);
    }
    return picture;
}

// Each test gets its own catalogue in its own temporary folder. The members are built before SetUp
// and destroyed after TearDown, so the catalogue is closed while its folder object still exists.
class ThumbnailCellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, which could not store
        // a thumbnail without the catalogue.
        ASSERT_TRUE(OpenBrowseTestCatalogue(m_folder.Path()));
        g_lastFolder.Empty();
    }

    void TearDown() override { CloseBrowseTestCatalogue(); }

    // A picture cell whose thumbnail is stored in the blob file.
    void Store(CThumbnailCell& cell, const std::vector<BYTE>& blob, int sourceWidth = 1600, int sourceHeight = 1200)
    {
        // The blob file gives back the offset at which it put the bytes, and a negative one means
        // failure. The cell finds its thumbnail by this offset and the length.
        cell.m_thumbOffset = g_mainCatalog->WriteThumbnailBlob(blob.data(), static_cast<int>(blob.size()));
        // A failure leaves this helper but not the test that called it; the cell then has neither
        // length nor source size.
        ASSERT_GE(cell.m_thumbOffset, 0);
        cell.m_thumbLength = static_cast<int>(blob.size());
        // The source size is needed for drawing too: a cell whose width and height are 0 does not
        // read its blob.
        cell.m_sourceWidth = sourceWidth;
        cell.m_sourceHeight = sourceHeight;
    }

    // The thumbnail of 160 by 120 has the same 4:3 shape as the default source size of 1600 by
    // 1200. The path is only text for the cell; no file is written there, so what is drawn comes
    // from the blob.
    void MakePictureCell(CThumbnailCell& cell, int id, const char16_t* path, COLORREF colour = kPictureColour)
    {
        CxImage picture = Plain(160, 120, colour);
        Store(cell, JpegOf(picture));
        cell.m_pictureId = id;
        cell.m_path = path;
    }

    CString WritePicture(const char16_t* name, int width, int height)
    {
        CString path = m_folder.File(name);
        CxImage picture = Plain(width, height, kPictureColour);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_TRUE(picture.Save(WideToUtf8(path).c_str(), kImageTypeJpg));
        return path;
    }

    mlt::test::CTempFolder m_folder;
    mlt::test::CResourceScope m_resources{&ProgramResourceModule()};
};

TEST_F(ThumbnailCellTest, DrawingDecodesTheStoredThumbnailOnceAndFailsOnANullContext)
{
    CxImage noise = Noise(400, 300);
    const std::vector<BYTE> longBlob = JpegOf(noise);
    // If the noise compressed to 20480 bytes or less, the second case would no longer test a long
    // blob, so the test stops here instead of passing for nothing.
    ASSERT_GT(longBlob.size(), 20480U);
    CxImage plain = Plain(160, 120, kPictureColour);
    struct Case {
        const char* what;
        std::vector<BYTE> blob;
    };
    const Case cases[] = {{"usual thumbnail", JpegOf(plain)}, {"blob longer than the old shared buffer", longBlob}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestCanvas canvas(120, 140);
        CThumbnailCell cell;
        Store(cell, c.blob);
        RECT area{0, 0, 120, 140};
        // The failing call comes first on purpose: it must leave the cell in kNew, or the call
        // after it would have nothing left to decode.
        EXPECT_EQ(0, cell.Draw(nullptr, &area, 0, 0, 0));
        EXPECT_EQ(CThumbnailCell::kNew, cell.GetLoadState());
        EXPECT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, 0));
        EXPECT_EQ(CThumbnailCell::kFromBlob, cell.GetLoadState());
        // The decoded picture stays in the cell after the drawing.
        EXPECT_EQ(1, cell.IsLoaded());
    }
}

TEST_F(ThumbnailCellTest, AStoredThumbnailThatCannotBeReadShowsThePlaceholderAndIsMadeAnew)
{
    CxImage plain = Plain(160, 120, kPictureColour);
    const std::vector<BYTE> stored = JpegOf(plain);
    const CString path = WritePicture(u"p.jpg", 320, 240);
    // A blob file damaged where the thumbnail lies, and a range past the end of a blob file made anew.
    const struct {
        const char* what;
        std::vector<BYTE> blob;
        // The garbled blob has the length of the real JPEG, so only its content is wrong. The
        // other case stores a good JPEG and then moves the offset 1048576 bytes on, past what was
        // written.
        int offsetShift;
    } cases[] = {{"garbled", std::vector<BYTE>(stored.size(), 0x5A), 0}, {"gone", stored, 1 << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The queue is shared by the whole program; emptying it makes sure that the job taken
        // below was queued in this pass.
        g_thumbnailJobQueue.RemoveAll();
        CThumbnailCell cell;
        Store(cell, c.blob);
        cell.m_thumbOffset += c.offsetShift;
        cell.m_pictureId = 17;
        cell.m_path = path;
        CTestCanvas canvas(120, 140);
        // Draw changes the rectangle it is given: (0, 0, 120, 140) comes back as (2, 2, 118, 122),
        // the part above the caption. The check of the corner below therefore looks at (2, 2),
        // where a loaded picture has its frame.
        RECT area{0, 0, 120, 140};
        // Drawing the placeholder counts as success, so the result alone does not tell whether the
        // thumbnail could be read; IsLoaded does.
        EXPECT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, 0));
        EXPECT_EQ(0, cell.IsLoaded());
        // The placeholder, without the picture frame.
        EXPECT_FALSE(Near(canvas.At(area.left, area.top), kFrameGrey, 2));

        // The picture is queued once for a new stored thumbnail; the cell now waits for the loader.
        ThumbnailRecord job;
        // Taking the job also empties the queue, so the count of 0 after the second drawing shows
        // that the repaint added none.
        ASSERT_TRUE(g_thumbnailJobQueue.Take(job));
        EXPECT_EQ(17, job.pictureId);
        EXPECT_EQ(path, job.fullPath);
        // A fresh rectangle is needed, since the first drawing has already shrunk the other one.
        RECT again{0, 0, 120, 140};
        EXPECT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &again, 0, 0, 0));
        EXPECT_EQ(0, g_thumbnailJobQueue.GetCount()) << "a repaint queues nothing more";
        // The length must be 0 for the next step: LoadEmbedded refuses a cell that still has a
        // stored length.
        EXPECT_EQ(0, cell.m_thumbLength);
        EXPECT_EQ(1, cell.LoadEmbedded()) << "the file's own thumbnail is read as for a picture without one";
        EXPECT_EQ(CThumbnailCell::kEmbedded, cell.GetLoadState());
    }
}

TEST_F(ThumbnailCellTest, ACellWithoutSourceSizeOrAFolderCellReadsNoBlob)
{
    // Each case lacks one condition for reading the blob: the plain cell has a length but no
    // source size, and the folder has both but is of the wrong kind.
    for (const int kind : {0, CThumbnailCell::kFolderKind}) {
        SCOPED_TRACE(kind);
        CTestCanvas canvas(120, 140);
        CThumbnailCell cell;
        cell.m_kind = kind;
        cell.m_thumbOffset = 0;
        cell.m_thumbLength = 5000; // nothing stored there: reading it would fail the drawing
        cell.m_sourceWidth = kind == 0 ? 0 : 800;
        cell.m_sourceHeight = kind == 0 ? 0 : 600;
        RECT area{0, 0, 120, 140};
        EXPECT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, 0));
        EXPECT_EQ(CThumbnailCell::kNew, cell.GetLoadState());
        // A placeholder or folder picture, without the picture frame or the shadow.
        EXPECT_FALSE(Near(canvas.At(area.left, area.top), kFrameGrey, 2));
        // The right edge is exclusive, so for the cell of 120 by 140 this is column 118, the first
        // one a picture's shadow would colour.
        EXPECT_EQ(kWhite, canvas.At(area.right, area.top + 10));
    }
}

TEST_F(ThumbnailCellTest, LoadsFromTheFileAndFrees)
{
    const CString path = WritePicture(u"beach.jpg", 640, 480);
    CThumbnailCell cell;
    cell.m_path = path;
    // One cell is taken through its states in order: new, then loaded from the file, then replaced
    // by a larger picture, then freed. Each step starts from the state the one before it left.
    ASSERT_EQ(1, cell.LoadEmbedded());
    EXPECT_EQ(CThumbnailCell::kEmbedded, cell.GetLoadState());
    // The cell was given only a path; the load fills in the source size from the file.
    EXPECT_EQ(640, cell.m_sourceWidth);
    EXPECT_EQ(480, cell.m_sourceHeight);
    EXPECT_EQ(0, cell.LoadEmbedded()) << "already loaded";

    // A large load is allowed over an embedded one and takes its place. The 640 by 480 file is
    // reduced to a width of 200.
    ASSERT_EQ(1, cell.LoadLarge(200));
    EXPECT_EQ(CThumbnailCell::kReduced, cell.GetLoadState());
    EXPECT_EQ(1, cell.IsLargeLoaded());
    EXPECT_EQ(200, cell.Image().Width());

    cell.FreeImage();
    EXPECT_EQ(0, cell.IsLoaded());
    EXPECT_FALSE(cell.Image().IsLoaded());
    // The result is 1 although nothing is loaded: freeing the picture does not make a second large
    // load possible. A caller must therefore ask the image itself whether there is one.
    EXPECT_EQ(1, cell.LoadLarge(400)) << "a large load is made once";
    EXPECT_FALSE(cell.Image().IsLoaded());

    CThumbnailCell stored;
    stored.m_path = path;
    // The length is invented and no blob is written. The file does exist, so the refusal can come
    // only from the length, which LoadEmbedded goes by without looking for the bytes.
    stored.m_thumbLength = 900;
    EXPECT_EQ(0, stored.LoadEmbedded()) << "a cell with a stored thumbnail draws that one";

    CThumbnailCell missing;
    missing.m_path = m_folder.File(u"gone.jpg");
    EXPECT_EQ(0, missing.LoadEmbedded());
    EXPECT_EQ(0, missing.LoadLarge(200));
    // A file that cannot be opened leaves the cell as new as it was, after both kinds of load.
    EXPECT_EQ(CThumbnailCell::kNew, missing.GetLoadState());
    EXPECT_EQ(0, missing.IsLoaded());
}

TEST_F(ThumbnailCellTest, GridStripAndMosaicGeometry)
{
    struct Case {
        RECT cell;
        int strip;
    };
    // The second grid cell, (10, 20, 170, 200), loses 2 on every side and 16 below for the
    // caption: its picture area is (12, 22, 168, 182) and its caption band (12, 182, 168, 198).
    // The strip cell, (5, 5, 125, 95), has no caption, so its area is (7, 7, 123, 93).
    const Case cases[] = {
        {{0, 0, 100, 120}, 0},
        {{10, 20, 170, 200}, 0},
        {{0, 0, 60, 60}, 0},
        {{5, 5, 125, 95}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell.left << "," << c.cell.top << "," << c.cell.right << ","
                                        << c.cell.bottom << " strip " << c.strip);
        CTestCanvas canvas(200, 220);
        CThumbnailCell cell;
        MakePictureCell(cell, 1, u"/pictures/a.jpg");
        // Draw gets a copy, because it writes the picture area back into the rectangle while the
        // case's own is still needed for the comparisons.
        RECT area = c.cell;
        ASSERT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, c.strip));

        const int captionHeight = c.strip ? 0 : 16;
        const RECT expectedArea{c.cell.left + 2, c.cell.top + 2, c.cell.right - 2, c.cell.bottom - 2 - captionHeight};
        EXPECT_TRUE(Same(c.cell, cell.GetCellRect()));
        EXPECT_TRUE(Same(expectedArea, area));
        // Fitted inside the area with a margin of 2, keeping the 4:3 shape.
        const RECT& picture = cell.GetPictureRect();
        EXPECT_GE(picture.left, area.left + 2);
        EXPECT_LE(picture.right, area.right - 2);
        EXPECT_GE(picture.top, area.top + 2);
        EXPECT_LE(picture.bottom, area.bottom - 2);
        // The shape is compared by cross-multiplying, which avoids a division. The first cell
        // leaves room for 92 by 96, so a picture of 92 by 69 gives 276 on both sides; one row less
        // gives 272, within the tolerance of 6.
        EXPECT_NEAR((picture.right - picture.left) * 3, (picture.bottom - picture.top) * 4, 6);
        if (!c.strip) {
            const RECT band = cell.GetCaptionBand();
            // The band begins where the drawing left the area's bottom, so picture area and
            // caption touch without a gap.
            const RECT expectedBand{c.cell.left + 2, area.bottom, c.cell.right - 2, area.bottom + 16};
            EXPECT_TRUE(Same(expectedBand, band));
        }

        CThumbnailCell mosaicCell;
        MakePictureCell(mosaicCell, 2, u"/pictures/b.jpg");
        const RECT empty{};
        // The mosaic rectangle is empty until the cell has been drawn in a mosaic, and again once
        // its image is freed.
        EXPECT_TRUE(Same(empty, mosaicCell.GetMosaicRect()));
        RECT mosaicArea = c.cell;
        // The 1 after the rectangle asks for the mosaic, where the cell takes neither a margin nor
        // a caption from the area.
        ASSERT_EQ(1, mosaicCell.Draw(canvas.dc.GetSafeHdc(), &mosaicArea, 1, 0, 0));
        EXPECT_TRUE(Same(c.cell, mosaicArea)) << "the mosaic keeps its rectangle";
        EXPECT_TRUE(Same(c.cell, mosaicCell.GetMosaicRect()));
        mosaicCell.FreeImage();
        EXPECT_TRUE(Same(empty, mosaicCell.GetMosaicRect()));
    }
}

// The columns of the caption row where text was drawn.
std::pair<int, int> InkedColumns(const CTestCanvas& canvas, const RECT& row)
{
    // The limits start crossed over. In a row without ink they stay so, for columns 2 to 137 as
    // first 138 and last 1, and the caller's check that first is not above last fails.
    int first = row.right;
    int last = row.left - 1;
    for (int x = row.left; x < row.right; ++x) {
        for (int y = row.top; y < row.bottom; ++y) {
            // The wide tolerance lets the faintest edges of smoothed letters pass as background.
            if (!Near(canvas.At(x, y), kWhite, 30)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

// The text is measured by the pixels it leaves on the canvas, so the test depends neither on the
// font's widths nor on how the cell computes the position.
TEST_F(ThumbnailCellTest, ANarrowCaptionIsCentredAndAWideOneFillsTheRow)
{
    struct Case {
        const char16_t* path;
        int captionIsText;
        bool wide;
    };
    // The third case sets the flag that takes the path itself as the caption text, so even a text
    // that is no file name must be centred.
    const Case cases[] = {
        {u"/pictures/a.jpg", 0, false},
        {u"a very long file name of a holiday picture.jpg", 0, true},
        {u"Holiday", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        CTestCanvas canvas(140, 160);
        CThumbnailCell cell;
        MakePictureCell(cell, 1, c.path);
        cell.m_captionIsText = c.captionIsText;
        RECT area{0, 0, 140, 160};
        ASSERT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, 0));
        // Below the picture's shadow, which reaches 4 rows into the caption row.
        const RECT row{area.left, area.bottom + 4, area.right, area.bottom + 16};
        const auto [first, last] = InkedColumns(canvas, row);
        ASSERT_LE(first, last) << "no caption drawn";
        if (c.wide) {
            // For the canvas of 140 columns the row runs from 2 to 137: the ink must begin before
            // column 8 and end after column 125.
            EXPECT_LT(first - row.left, 6);
            EXPECT_LT(row.right - 1 - last, 12);
        } else {
            EXPECT_GT(first - row.left, 20);
            // The two gaps may differ by 3, since an odd remainder cannot be halved and letters
            // carry some blank space at their sides: 50 on the left and 52 on the right still
            // count as centred.
            EXPECT_LE(std::abs((first - row.left) - (row.right - 1 - last)), 3);
        }
    }
}

TEST_F(ThumbnailCellTest, FramesShadowSelectionAndDropTarget)
{
    CTestCanvas canvas(140, 160);
    CThumbnailCell cell;
    MakePictureCell(cell, 9, u"/pictures/a.jpg");
    RECT area{0, 0, 140, 160};
    ASSERT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, 0));
    // Picture area (2, 2, 138, 142); its frame, then a shadow to the right of the cell's inner rectangle.
    EXPECT_TRUE(mlt::test::Shows(canvas,
        {{2, 2, kFrameGrey}, {137, 60, kFrameGrey}, {138, 60, RGB(200, 200, 200)}, {139, 60, RGB(220, 220, 220)},
            {6, 150, kWhite}}));

    CTestCanvas selected(140, 160);
    // The picture's id being in the map is what selects it; the value beside it is 0. The id is
    // the one given to the cell above.
    g_selectedItems[9] = 0;
    area = {0, 0, 140, 160};
    ASSERT_EQ(1, cell.Draw(selected.dc.GetSafeHdc(), &area, 0, 0, 0));
    // The selection frame takes the place of both the grey frame and the shadow, and reaches down
    // to row 158, around the caption as well, whose background changes too.
    EXPECT_TRUE(mlt::test::Shows(selected,
        {{2, 2, kSelectionOrange}, {138, 60, kSelectionOrange}, {70, 158, kSelectionOrange},
            {8, 150, kSelectedCaptionBack}}));

    // Without this the selection's frame would still be drawn and mix with the drop target's.
    g_selectedItems.clear();
    // The target's id and the drag over the grid are both set before drawing. The frame then lies
    // in the outermost pixels, 0 and 1, outside the picture area that begins at 2.
    g_dropTargetId = 9;
    g_dragOverGrid = 1;
    CTestCanvas dropTarget(140, 160);
    area = {0, 0, 140, 160};
    ASSERT_EQ(1, cell.Draw(dropTarget.dc.GetSafeHdc(), &area, 0, 0, 0));
    EXPECT_TRUE(mlt::test::Shows(dropTarget, {{0, 0, RGB(192, 192, 192)}, {1, 80, RGB(192, 192, 192)}}));
}

TEST_F(ThumbnailCellTest, MosaicPicksAndPinsAreDrawnThereOnly)
{
    CTestCanvas canvas(100, 100);
    CThumbnailCell cell;
    MakePictureCell(cell, 4, u"/pictures/a.jpg");
    cell.m_pinned = 1;
    // The cell is selected and picked at once, so the mosaic has to choose between two frames.
    g_selectedItems[4] = 0;
    g_mosaicPickedItems[4] = 0;
    RECT area{10, 10, 90, 70};
    ASSERT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 1, 0, 0));
    // The pick's frame runs along the rectangle's top and in column 90, one past its exclusive
    // right edge, with a white line further in at 87. The green pixel in the lower left corner
    // belongs to the pin.
    EXPECT_TRUE(mlt::test::Shows(canvas,
        {{50, 10, RGB(0, 228, 254)}, {90, 40, RGB(0, 228, 254)}, {87, 40, RGB(255, 255, 255)},
            {14, 62, RGB(0, 153, 0)}}));
    EXPECT_NE(kSelectionOrange, canvas.At(10, 10)) << "no selection frame in the mosaic";

    CTestCanvas grid(100, 100);
    area = {10, 10, 90, 90};
    // Only the selection is taken away. The pick and the pin are still set, so their absence below
    // is due to the grid.
    g_selectedItems.clear();
    ASSERT_EQ(1, cell.Draw(grid.dc.GetSafeHdc(), &area, 0, 0, 0));
    // The grid's picture area is (12, 12, 88, 72), so these two pixels lie on its left edge and in
    // its lower left corner, where a frame or a pin would show.
    EXPECT_FALSE(Near(grid.At(12, 40), RGB(0, 228, 254), 30));
    EXPECT_FALSE(Near(grid.At(14, 70), RGB(0, 153, 0), 30));
}

TEST_F(ThumbnailCellTest, TheHighlightDimsTheBordersOfAFaceThumbnail)
{
    CTestCanvas canvas(140, 160);
    CThumbnailCell cell;
    // A white picture makes the dimmed colour easy to work out: half of 128 and half of 255 make
    // 191.
    MakePictureCell(cell, 1, u"/pictures/a.jpg", kWhite);
    // The call returns 1 for the value 2 as well, yet the cell stays as it was; 1 does highlight
    // it.
    EXPECT_EQ(1, cell.SetHighlighted(2));
    EXPECT_EQ(0, cell.IsHighlighted());
    EXPECT_EQ(1, cell.SetHighlighted(1));
    // Drawn as a strip, the cell has no caption, so the area keeps its full height of 144.
    RECT area{0, 0, 132, 148};
    ASSERT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, 1));
    // Area (2, 2, 130, 146): half grey over white in the top band and the side bands, the middle untouched.
    const COLORREF dimmed = RGB(191, 191, 191);
    EXPECT_TRUE(Near(canvas.At(60, 8), dimmed, 3));
    EXPECT_TRUE(Near(canvas.At(10, 60), dimmed, 3));
    EXPECT_TRUE(Near(canvas.At(125, 60), dimmed, 3));
    EXPECT_TRUE(Near(canvas.At(60, 60), kWhite, 6));
    EXPECT_TRUE(Near(canvas.At(60, 17), RGB(128, 128, 128), 3)) << "the inner frame";
}

TEST_F(ThumbnailCellTest, TheWebMarkSitsInTheLowerRightCornerByKind)
{
    // Everything the unmarked cell draws, for comparing the corner with.
    CTestCanvas plain(140, 160);
    CThumbnailCell unmarked;
    MakePictureCell(unmarked, 1, u"/pictures/a.jpg");
    RECT area{0, 0, 140, 160};
    ASSERT_EQ(1, unmarked.Draw(plain.dc.GetSafeHdc(), &area, 0, 0, 0));
    // The rectangle is copied as the drawing left it, (2, 2, 138, 142), and serves for all the
    // marked cells, which are drawn in the same place.
    const RECT picture = area;

    struct Case {
        int mark;
        int width;
    };
    // With the picture area ending at 138, a mark 10 wide should first show at column 128 and the
    // one 20 wide at 118, each give or take one.
    for (const Case c : {Case{0, 0}, Case{1, 10}, Case{2, 10}, Case{3, 20}}) {
        SCOPED_TRACE(c.mark);
        CTestCanvas canvas(140, 160);
        CThumbnailCell cell;
        MakePictureCell(cell, 1, u"/pictures/a.jpg");
        cell.m_webMark = c.mark;
        area = {0, 0, 140, 160};
        ASSERT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, 0));
        // Starting from the right edge means that no difference at all leaves the value there,
        // which is what a cell without a mark must give.
        int firstChanged = picture.right;
        for (int x = picture.left; x < picture.right; ++x) {
            for (int y = picture.top; y < picture.bottom; ++y) {
                // Both cells are drawn from the same picture, path and size, so a differing pixel
                // can come only from the mark. It must also lie in the lowest 11 rows.
                if (canvas.At(x, y) != plain.At(x, y)) {
                    firstChanged = std::min(firstChanged, x);
                    EXPECT_GE(y, picture.bottom - 11);
                }
            }
        }
        // The mark's first column may be its transparent white.
        if (c.width == 0)
            EXPECT_EQ(picture.right, firstChanged);
        else
            EXPECT_NEAR(picture.right - c.width, firstChanged, 1);
    }
}

TEST_F(ThumbnailCellTest, FaceBoxesAreScaledIntoThePictureAndNameTheLastNamedFace)
{
    CThumbnailCell cell;
    MakePictureCell(cell, 21, u"/pictures/family.jpg", kWhite);
    {
        // The caches are shared, so they are filled under their lock. The block ends before the
        // drawing, which thus runs without this test holding it.
        std::unique_lock hold(g_catalogCacheLock);
        PictureRecord record;
        record.pictureId = 21;
        record.thumbOffset = cell.m_thumbOffset;
        record.thumbLength = cell.m_thumbLength;
        // The map holds the iterator that the insertion returned, not a record of its own, so an
        // entry is valid only as long as its record stays in the list.
        g_pictureInfoCache[21] = g_pictureRecords.insert(g_pictureRecords.end(), record);
        // In a source of 1600 by 1200, the first face takes the left and top quarter of each side
        // and has no person. The second fills the lower right quadrant and belongs to person 5,
        // who is named below.
        for (const FaceRecord& face :
            {FaceRecord{1, 21, 0, 0, 0, 400, 300}, FaceRecord{2, 21, 5, 800, 600, 1600, 1200}})
            g_facesByPicture.emplace(21, g_faceRecords.insert(g_faceRecords.end(), face));
        g_personNameById[5] = u"Anna";
    }
    g_showFaceBoxes = 1;
    CTestCanvas canvas(140, 160);
    RECT area{0, 0, 140, 160};
    ASSERT_EQ(1, cell.Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, 0));
    const RECT& p = cell.GetPictureRect();
    const int w = p.right - p.left;
    const int h = p.bottom - p.top;
    // Halfway along the bottom edge of the first box, which ends at a quarter of the width and of
    // the height. The next pixel lies halfway down the left edge of the second box, at half the
    // width.
    EXPECT_TRUE(Near(canvas.At(p.left + w / 8, p.top + h / 4 - 1), RGB(255, 0, 0), 20));
    EXPECT_TRUE(Near(canvas.At(p.left + w / 2, p.top + h * 3 / 4), RGB(255, 0, 0), 20));
    // The name stands between spaces, and the face without a person adds nothing to the text.
    EXPECT_EQ(CString(u" Anna "), cell.GetPersonNames());

    // A folder whose id is that picture's shows no faces.
    CThumbnailCell folder;
    // The face boxes are still switched on and the caches still filled, so the kind of the cell is
    // all that keeps the boxes away.
    folder.m_kind = CThumbnailCell::kFolderKind;
    folder.m_pictureId = 21;
    folder.m_sourceWidth = 1600;
    folder.m_sourceHeight = 1200;
    CTestCanvas folderCanvas(140, 160);
    area = {0, 0, 140, 160};
    ASSERT_EQ(1, folder.Draw(folderCanvas.dc.GetSafeHdc(), &area, 0, 0, 0));
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 140; ++x)
            ASSERT_NE(RGB(255, 0, 0), folderCanvas.At(x, y)) << x << "," << y;
    }

    std::unique_lock hold(g_catalogCacheLock);
    // The maps are emptied before the lists they point into, so no entry is left with an iterator
    // to a record that is gone.
    g_facesByPicture.clear();
    g_faceRecords.clear();
    g_pictureInfoCache.clear();
    g_pictureRecords.clear();
    g_personNameById.clear();
}

TEST_F(ThumbnailCellTest, PictureOfAFewCells)
{
    constexpr int kSide = 130;
    // Four cells of 130 side by side with 5 to spare at each end make 530 columns.
    CTestCanvas canvas(4 * kSide + 10, kSide + 20, RGB(255, 255, 255));
    CThumbnailCell normal;
    MakePictureCell(normal, 1, u"/pictures/harbour at dawn.jpg", RGB(70, 130, 180));
    normal.m_webMark = CThumbnailCell::kUploaded;
    CThumbnailCell selected;
    MakePictureCell(selected, 2, u"/pictures/a long name of a mountain walk in spring.jpg", RGB(90, 160, 90));
    selected.m_webMark = CThumbnailCell::kUploadedAndImported;
    g_selectedItems[2] = 0;
    CThumbnailCell highlighted;
    MakePictureCell(highlighted, 3, u"/pictures/garden.jpg", RGB(200, 150, 90));
    highlighted.SetHighlighted(1);
    CThumbnailCell folder;
    folder.m_kind = CThumbnailCell::kFolderKind;
    folder.m_pictureId = 4;
    folder.m_path = u"/pictures/2026";
    CThumbnailCell* cells[] = {&normal, &selected, &highlighted, &folder};
    for (int i = 0; i < 4; ++i) {
        // The cells touch without a gap: the last one, for i = 3, spans columns 395 to 525.
        RECT area{5 + i * kSide, 10, 5 + (i + 1) * kSide, 10 + kSide + 4};
        EXPECT_EQ(1, cells[i]->Draw(canvas.dc.GetSafeHdc(), &area, 0, 0, 0));
    }
    // The saved picture is for looking at; the test itself checks only that each cell could be
    // drawn.
    canvas.Save("thumbnail_cells");
}

} // namespace
