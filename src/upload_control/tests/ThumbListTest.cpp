/*
 * Tests how a picture is fitted and painted into a thumbnail cell, and then the list window that
 * shows such cells. The list loads a folder on a background loader, so its tests pump messages
 * until the results have arrived before they count images or read pixels. Items and the image list
 * must stay in step: the tests check both sides after loading, turning and removing.
 */
#include "PanelTestSupport.h"
#include "ThumbPicture.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::UploadPanelTest;

CString Numbered(const char16_t* format, int number)
{
    CString text;
    text.Format(format, number);
    return text;
}

TEST(ThumbPicture, APictureFillsTheCellAcrossItsLongerSide)
{
    // Cells are 100 by 90, and the picture is centred with fractions dropped. 200 x 100 becomes
    // 100 x 50 with (90 - 50) / 2 = 20 rows above it; 100 x 200 becomes 45 x 90, and (100 - 45) /
    // 2 = 27.5 puts its left edge at 27.
    const struct {
        int width;
        int height;
        CRect place;
    } cases[] = {
        {200, 100, CRect(0, 20, 100, 70)},
        {100, 200, CRect(27, 0, 72, 90)},
        {300, 300, CRect(5, 0, 95, 90)},
        // Just below the aspect of the cell's height: the whole width.
        {1000, 899, CRect(0, 0, 100, 89)},
        {0, 100, CRect()},
    };
    for (const auto& [width, height, place] : cases)
        EXPECT_EQ(ThumbPlacement(width, height), place) << width << " x " << height;
}

TEST(ThumbPicture, TheCellIsWhiteAroundThePictureAndFramedInSilver)
{
    CxImage red(200, 100, 24);
    for (long y = 0; y < 100; ++y)
        for (long x = 0; x < 200; ++x)
            red.SetPixelColor(x, y, mlt::test::kRed);
    const std::vector<std::uint32_t> bits = ThumbBits(MakeThumbPicture(red, 200, 100));
    ASSERT_EQ(bits.size(), size_t{kThumbWidth * kThumbHeight});
    const auto at = [&](int x, int y) { return bits[static_cast<size_t>(y * kThumbWidth + x)]; };
    EXPECT_EQ(at(0, 0), 0xC0C0C0u) << "the frame";
    EXPECT_EQ(at(99, 89), 0xC0C0C0u);
    EXPECT_EQ(at(50, 10), 0xFFFFFFu) << "white above the picture";
    EXPECT_EQ(at(50, 80), 0xFFFFFFu) << "and below it";
    // These bits hold red in the high byte, 0xE6 being 230, unlike the COLORREF that GetPixel
    // returns. The picture covers rows 20 to 69; rows 21 and 68 lie one inside its edges.
    EXPECT_EQ(at(50, 21), 0xE60000u) << "the picture from row 20";
    EXPECT_EQ(at(50, 68), 0xE60000u);
    EXPECT_EQ(ThumbBits(MakeThumbPicture(CxImage(), 0, 0))[50 * kThumbWidth + 50], 0xFFFFFFu)
        << "a picture that cannot be read leaves the cell empty";
}

TEST(ThumbPicture, TheTypeComesFromTheExtensionInAnyCase)
{
    EXPECT_EQ(ImageTypeFromPath(u"/p/a.JPG"), kImageTypeJpg);
    EXPECT_EQ(ImageTypeFromPath(u"/p/a.jpeg"), kImageTypeJpg);
    EXPECT_EQ(ImageTypeFromPath(u"/p/a.Tiff"), kImageTypeTif);
    EXPECT_EQ(ImageTypeFromPath(u"/p/a.wbmp"), kImageTypeWbmp);
    EXPECT_EQ(ImageTypeFromPath(u"/p/notajpg"), kImageTypeNone);
    EXPECT_EQ(ImageTypeFromPath(u"/p/a.txt"), kImageTypeNone);
}

// The thumbnail list in the panel, whose image lists and window it needs.
class ThumbListTest : public UploadPanelTest {
protected:
    ThumbListTest() : m_list(OpenPanel().FolderList()) {}

    CThumbListCtrl& m_list;
};

TEST_F(ThumbListTest, AFolderShownWhileAnotherLoadsStopsThatLoaderMidFolder)
{
    mlt::test::CTempFolder many;
    const std::string picture = mlt::test::JpegPicture(1200, 900, mlt::test::kRed);
    for (int i = 0; i < 200; ++i)
        mlt::test::WriteFileBytes(many.File(Numbered(u"p%03d.jpg", i).GetString()), picture);
    Picture(u"green.jpg", 120, 60, mlt::test::kGreen);

    m_list.ShowFolder(many.Path());
    // ShowFolder returns while the loader is still at work. Waiting for the first thumbnail makes
    // sure that the stop below meets a loader in the middle of the folder.
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return m_list.GetImageList(LVSIL_NORMAL)->GetImageCount() > 0; }));
    // Ignoring the stop would mean 200 decodes: the count below shows that it stopped.
    m_list.WaitForLoader();
    // Thumbnails finished before the stop may still be on their way as messages; they have to
    // arrive before the count is taken.
    mlt::test::PumpFor(50);
    const int loaded = m_list.GetImageList(LVSIL_NORMAL)->GetImageCount();
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 200) << "the loader stopped before the folder's end";
    EXPECT_EQ(m_list.Items()[static_cast<size_t>(loaded)].width, 0) << "what it did not reach is not measured";

    // The next folder shows its own pictures only, however the earlier loader's work arrives.
    m_list.ShowFolder(many.Path());
    // The second call follows at once, while the first folder's loader may still be running. A
    // late result of it would show below as an extra image or a wrong size.
    m_list.ShowFolder(m_pictures.Path());
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !m_list.IsLoading(); }));
    mlt::test::PumpFor(50);
    ASSERT_EQ(m_list.GetItemCount(), 1);
    EXPECT_EQ(m_list.GetImageList(LVSIL_NORMAL)->GetImageCount(), 1);
    EXPECT_EQ(m_list.Items()[0].width, 120);
    EXPECT_EQ(m_list.Items()[0].height, 60);
    CBitmap thumbnail;
    m_list.CopyThumbnail(0, thumbnail);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&thumbnail);
    EXPECT_EQ(memory.GetPixel(50, 45), RGB(0, 190, 0));
    memory.SelectObject(old);
}

TEST_F(ThumbListTest, TheHoverButtonsTurnThePictureAndItsThumbnail)
{
    Picture(u"wide.jpg", 200, 100, mlt::test::kRed);
    ShowFolder(m_pictures.Path());
    CRect thumbnail;
    m_list.GetItemRect(0, &thumbnail, LVIR_ICON);
    const CPoint turnLeft = thumbnail.TopLeft() + CPoint(9, 81);
    const CPoint turnRight = thumbnail.TopLeft() + CPoint(91, 81);
    // The pointer has to move over the thumbnail before the press, because the buttons belong to
    // hovering. Returns the item's rotation after the click.
    const auto press = [&](CPoint point) {
        mlt::test::SendMouse(m_list, mlt::test::Mouse::Move, point);
        mlt::test::SendMouse(m_list, mlt::test::Mouse::LeftDown, point);
        mlt::test::SendMouse(m_list, mlt::test::Mouse::LeftUp, point);
        return m_list.Items()[0].rotation;
    };
    // The rotation counts quarter turns to the right, modulo 4: left from 0 wraps round to 3, and
    // right from 3 goes back to 0.
    EXPECT_EQ(press(turnLeft), 3) << "a fresh picture turned left";
    EXPECT_EQ(press(turnRight), 0);
    for (const int rotation : {1, 2, 3, 0})
        EXPECT_EQ(press(turnRight), rotation);
    EXPECT_EQ(press(turnRight), 1);

    // Turned a quarter, the wide picture stands upright in its cell.
    mlt::test::PumpFor(20);
    CBitmap turned;
    m_list.CopyThumbnail(0, turned);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&turned);
    // Turned, the 200 x 100 picture is placed like one of 100 x 200, in columns 27 to 71 over the
    // full height. Unturned, both pixels would have the opposite colours: row 5 white, column 10
    // red.
    EXPECT_EQ(memory.GetPixel(50, 5), RGB(230, 0, 0));
    EXPECT_EQ(memory.GetPixel(10, 45), RGB(255, 255, 255));
    memory.SelectObject(old);

    // A double click on a button does not move the picture to the upload list.
    mlt::test::SendMouse(m_list, mlt::test::Mouse::Move, turnLeft);
    mlt::test::SendMouse(m_list, mlt::test::Mouse::LeftDoubleClick, turnLeft);
    mlt::test::PumpFor(30);
    EXPECT_EQ(m_panel->UploadList().GetItemCount(), 0);
}

TEST_F(ThumbListTest, RemovingAnItemKeepsTheOthersWithEverythingTheyHad)
{
    CThumbListCtrl& upload = m_panel->UploadList();
    CImageList images;
    images.Create(kThumbWidth, kThumbHeight, ILC_COLOR24, 0, 1);
    std::vector<ThumbItem> items(3);
    const COLORREF colours[] = {RGB(230, 0, 0), RGB(0, 190, 0), RGB(0, 0, 230)};
    for (int i = 0; i < 3; ++i) {
        // Every number differs from item to item, so a field left behind or taken from a neighbour
        // shows up after the removal.
        items[static_cast<size_t>(i)] = {0, 0, 0, 10 + i, i, 100 + i, 50 + i, u"n", Numbered(u"/p/%d.jpg", i)};
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&memory, kThumbWidth, kThumbHeight);
        CBitmap* old = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, kThumbWidth, kThumbHeight, colours[i]);
        // GDI lets a bitmap be selected into one device context at a time, so it is released here
        // before the image list reads it.
        memory.SelectObject(old);
        images.Add(&bitmap, nullptr);
    }
    upload.AppendItems(images, items);
    upload.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    upload.RemoveSelected();

    ASSERT_EQ(upload.GetItemCount(), 2);
    ASSERT_EQ(upload.Items().size(), 2u);
    EXPECT_EQ(upload.GetImageList(LVSIL_NORMAL)->GetImageCount(), 2);
    // Pairs of the new index and the old one: with the middle item gone, old item 2 moves to index
    // 1 and must still have id 12, size 102 x 52 and its blue thumbnail.
    for (const auto& [index, was] : {std::pair{0, 0}, std::pair{1, 2}}) {
        const ThumbItem& item = upload.Items()[static_cast<size_t>(index)];
        EXPECT_EQ(item.pictureId, 10 + was);
        EXPECT_EQ(item.rotation, was);
        EXPECT_EQ(item.width, 100 + was);
        EXPECT_EQ(item.height, 50 + was);
        CBitmap thumbnail;
        upload.CopyThumbnail(index, thumbnail);
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap* old = memory.SelectObject(&thumbnail);
        EXPECT_EQ(memory.GetPixel(50, 45), colours[was]) << "its own thumbnail";
        memory.SelectObject(old);
    }
}

} // namespace
