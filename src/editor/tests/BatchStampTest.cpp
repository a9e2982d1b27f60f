// The batch tools' work on files without their windows: where the mark or text goes, what each picture becomes,
// the names of the written files, a picture that fails among others, a cancel, and the metadata kept.

#include "BatchStamp.h"

#include "ExifBuilder.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>

namespace {

using mlt::test::CTempFolder;

CxImage Filled(DWORD width, DWORD height, RGBQUAD colour)
{
    CxImage picture(width, height, 24);
    for (DWORD y = 0; y < height; ++y) {
        for (DWORD x = 0; x < width; ++x)
            picture.SetPixelColor(static_cast<long>(x), static_cast<long>(y), colour);
    }
    return picture;
}

// RGBQUAD lists blue, green, red and a reserved byte, in that order; these three read the same
// either way, but the coloured values further down do not.
constexpr RGBQUAD kBlack{0, 0, 0, 0};
constexpr RGBQUAD kWhite{255, 255, 255, 0};
constexpr RGBQUAD kGrey{100, 100, 100, 0};

// A failed ASSERT leaves just this function, not the test that called it; the test goes on with
// the failure recorded.
void WritePicture(const CString& path, const CxImage& picture, DWORD type = kImageTypeJpg)
{
    ASSERT_TRUE(picture.Save(WideToUtf8(path).c_str(), type)) << WideToUtf8(path);
}

// The result of Load is dropped: a file that cannot be read shows in the returned picture, so
// tests that care ask IsValid. The type is fixed to JPEG, and a PNG has to be loaded by the test
// itself.
CxImage ReadPicture(const CString& path)
{
    CxImage picture;
    picture.Load(WideToUtf8(path).c_str(), kImageTypeJpg);
    return picture;
}

// A mark that sets every pixel it covers to white at full weight.
CBatchWatermarkStamp WhiteMarkStamp(SIZE size, BatchPlacement placement)
{
    return CBatchWatermarkStamp(
        Filled(static_cast<DWORD>(size.cx), static_cast<DWORD>(size.cy), kWhite), 100, placement);
}

// Counts the steps a run reports and can ask it to stop after a given number of them. The count is
// atomic because some runs here are given two threads.
class CCountingProgress : public IBatchProgress {
public:
    explicit CCountingProgress(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    // A negative limit never cancels; a limit of 2 answers true from the second step on.
    bool IsCancelled() override { return m_cancelAfter >= 0 && m_steps >= m_cancelAfter; }
    void Step() override { ++m_steps; }
    int Steps() const { return m_steps; }

private:
    int m_cancelAfter;
    std::atomic<int> m_steps{0};
};

TEST(BatchPlacement, EachPositionPutsTheItemByItsMargins)
{
    // An 800 x 600 picture, a 100 x 50 item, margins 10 and 20; y from the top.
    struct Case {
        int position;
        POINT expected;
    };
    // Left and top are the margins themselves. Right is 800 - 100 - 10 = 690 and bottom 600 - 50 -
    // 20 = 530. The centre is 800 / 2 - 100 / 2 = 350 across and 600 / 2 - 50 / 2 = 275 down, with
    // no margin in it.
    const Case cases[] = {
        {kBatchTopLeft, {10, 20}},
        {kBatchTopCentre, {350, 20}},
        {kBatchTopRight, {690, 20}},
        {kBatchMiddleLeft, {10, 275}},
        {kBatchCentre, {350, 275}},
        {kBatchMiddleRight, {690, 275}},
        {kBatchBottomLeft, {10, 530}},
        {kBatchBottomCentre, {350, 530}},
        {kBatchBottomRight, {690, 530}},
    };
    for (const Case& c : cases) {
        const POINT place = PlaceBatchItem({c.position, 10, 20}, {800, 600}, {100, 50});
        EXPECT_EQ(c.expected.x, place.x) << c.position;
        EXPECT_EQ(c.expected.y, place.y) << c.position;
    }
}

TEST(BatchPlacement, HalvesAreIntegerHalvesOfAreaAndItem)
{
    // 801 / 2 - 101 / 2 = 400 - 50; an item larger than the area starts before it.
    EXPECT_EQ(350, PlaceBatchItem({kBatchCentre, 0, 0}, {801, 601}, {101, 51}).x);
    // Down the picture: 601 / 2 - 51 / 2 = 300 - 25.
    EXPECT_EQ(275, PlaceBatchItem({kBatchCentre, 0, 0}, {801, 601}, {101, 51}).y);
    // 50 - 100 - 10 = -60: the place is not held back at 0, so the item keeps its right margin and
    // loses its left part.
    EXPECT_EQ(-60, PlaceBatchItem({kBatchTopRight, 10, 0}, {50, 50}, {100, 10}).x);
}

TEST(BatchPlacement, MarginsUsedFollowThePositionsRowAndColumn)
{
    struct Case {
        int position;
        bool horizontal;
        bool vertical;
    };
    // A margin counts where the position lies against an edge: the centre column leaves the
    // horizontal one unused, the middle row the vertical one, and the centre both.
    const Case cases[] = {{kBatchTopLeft, true, true}, {kBatchTopCentre, false, true}, {kBatchMiddleLeft, true, false},
        {kBatchCentre, false, false}, {kBatchMiddleRight, true, false}, {kBatchBottomCentre, false, true},
        {kBatchBottomRight, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.horizontal, MarginsUsedBy(c.position).horizontal) << c.position;
        EXPECT_EQ(c.vertical, MarginsUsedBy(c.position).vertical) << c.position;
    }
}

TEST(BatchMark, ScaleAndTurnAsAsked)
{
    const CxImage mark = Filled(40, 20, kWhite);
    struct Case {
        int scale;
        BOOL turn;
        int angle;
        DWORD width;
        DWORD height;
    };
    // The scale is a percentage of both sides, so 150 makes 60 x 30 of 40 x 20. A quarter turn
    // swaps width and height.
    const Case cases[] = {
        {100, FALSE, 0, 40, 20},
        {150, FALSE, 0, 60, 30},
        {50, FALSE, 0, 20, 10},
        // The angle counts only with the turn box.
        {100, FALSE, 90, 40, 20},
        {100, TRUE, 0, 40, 20},
        {100, TRUE, 90, 20, 40},
    };
    for (const Case& c : cases) {
        const CxImage prepared = PrepareBatchMark(mark, c.scale, c.turn, c.angle);
        EXPECT_EQ(c.width, prepared.GetWidth()) << c.scale << " " << c.angle;
        EXPECT_EQ(c.height, prepared.GetHeight()) << c.scale << " " << c.angle;
    }
}

// A pin belongs to one path. The pinned stamp still places its mark by the margins on another
// picture, and a stamp without a pin does so even on the path that the other one has pinned.
TEST(BatchWatermarkStamp, MarksThePlaceOnEachPictureAndThePinnedPlaceOnTheEditedOne)
{
    const CBatchWatermarkStamp unpinned = WhiteMarkStamp({10, 5}, {kBatchBottomRight, 3, 4});
    CBatchWatermarkStamp pinned = WhiteMarkStamp({10, 5}, {kBatchBottomRight, 3, 4});
    pinned.PinPlace(u"/pictures/edited.jpg", {2, 1});

    CxImage other = Filled(40, 30, kBlack);
    ASSERT_TRUE(pinned.Stamp(other, u"/pictures/other.jpg"));
    CxImage again = Filled(40, 30, kBlack);
    ASSERT_TRUE(unpinned.Stamp(again, u"/pictures/edited.jpg"));
    CxImage edited = Filled(40, 30, kBlack);
    ASSERT_TRUE(pinned.Stamp(edited, u"/pictures/edited.jpg"));

    // Bottom-right with margins 3 and 4: columns 27..36, rows 21..25 from the top, i.e. 4..8 from the bottom.
    for (const CxImage* picture : {&other, &again}) {
        // The mark's left column is 40 - 10 - 3 = 27 and its top row 30 - 5 - 4 = 21.
        // GetPixelColor counts rows from the bottom, so the last row, 25, is read as 30 - 1 - 25 =
        // 4. These two points are opposite corners of the mark.
        EXPECT_EQ(255, picture->GetPixelColor(27, 4).rgbRed);
        EXPECT_EQ(255, picture->GetPixelColor(36, 8).rgbRed);
        // The next three points lie just outside the mark: right of it, above it, and diagonally
        // off its lower left corner.
        EXPECT_EQ(0, picture->GetPixelColor(37, 8).rgbRed);
        EXPECT_EQ(0, picture->GetPixelColor(36, 9).rgbRed);
        EXPECT_EQ(0, picture->GetPixelColor(26, 3).rgbRed);
    }
    // Pinned: left 2, bottom edge 1 up from the picture's bottom.
    EXPECT_EQ(255, edited.GetPixelColor(2, 1).rgbRed);
    // From (2, 1) the 10 x 5 mark covers columns 2 to 11 and rows 1 to 5, so this is its far
    // corner and the next point is one column past it.
    EXPECT_EQ(255, edited.GetPixelColor(11, 5).rgbRed);
    EXPECT_EQ(0, edited.GetPixelColor(12, 5).rgbRed);
    // This point lies where the margins would have put the mark, so white here would mean that the
    // pin was passed over or that the mark was set twice.
    EXPECT_EQ(0, edited.GetPixelColor(30, 6).rgbRed);
}

TEST(BatchTextStamp, WritesTheMasksWhitePixelsInTheColourOrMixed)
{
    // A 3 x 2 mask with its white pixels at (0, 0) and (2, 1), rows from the top; grey is not text.
    CxImage mask = Filled(3, 2, kBlack);
    // SetPixelColor counts rows from the bottom, so y = 1 is the upper of the two rows.
    mask.SetPixelColor(0, 1, kWhite);
    mask.SetPixelColor(2, 0, kWhite);
    // One step short of white in blue alone: near white must not count as text either.
    mask.SetPixelColor(1, 1, RGBQUAD{254, 255, 255, 0});
    const COLORREF red = RGB(200, 0, 0);
    struct Case {
        BOOL transparent;
        int transparency;
        RGBQUAD expected; // on grey 100
    };
    // The transparency is the percentage of the picture that shows through. At 33, red is (200 *
    // 67 + 100 * 33) / 100 = 167 and the others 100 * 33 / 100 = 33. Without the transparent
    // switch the 50 of the first case has no effect. The 200 stands third because red does in
    // RGBQUAD.
    const Case cases[] = {
        {FALSE, 50, {0, 0, 200, 0}},
        {TRUE, 0, {0, 0, 200, 0}},
        {TRUE, 50, {50, 50, 150, 0}},
        {TRUE, 100, {100, 100, 100, 0}},
        {TRUE, 33, {33, 33, 167, 0}},
    };
    for (const Case& c : cases) {
        const CBatchTextStamp stamp(mask, red, {kBatchTopLeft, 5, 6}, c.transparent, c.transparency);
        CxImage picture = Filled(20, 10, kGrey);
        ASSERT_TRUE(stamp.Stamp(picture, u"/p.jpg"));
        // Mask (0, 0) lands at (5, 6) from the top: row 3 from the bottom; mask (2, 1) at (7, 7): row 2.
        for (const POINT at : {POINT{5, 3}, POINT{7, 2}}) {
            const RGBQUAD pixel = picture.GetPixelColor(at.x, at.y, false);
            EXPECT_EQ(c.expected.rgbRed, pixel.rgbRed) << c.transparency;
            EXPECT_EQ(c.expected.rgbGreen, pixel.rgbGreen) << c.transparency;
            EXPECT_EQ(c.expected.rgbBlue, pixel.rgbBlue) << c.transparency;
        }
        // The first point lies under the mask's almost white pixel, the next three under its black
        // ones, and the last just left of the mask; the picture's grey has to show at each.
        for (const POINT at : {POINT{6, 3}, POINT{6, 2}, POINT{7, 3}, POINT{5, 2}, POINT{4, 3}})
            EXPECT_EQ(100, picture.GetPixelColor(at.x, at.y, false).rgbRed) << at.x << "," << at.y;
    }
}

TEST(BatchTextStamp, TextReachingPastThePictureIsCut)
{
    // The text's left edge falls at 10 - 30 = -20, so just its columns 20 to 29 land on the
    // picture, and its rows are cut likewise. Both far corners must still be written.
    const CBatchTextStamp stamp(Filled(30, 30, kWhite), RGB(0, 0, 255), {kBatchBottomRight, 0, 0}, FALSE, 0);
    CxImage picture = Filled(10, 10, kBlack);
    ASSERT_TRUE(stamp.Stamp(picture, u"/p.jpg"));
    EXPECT_EQ(255, picture.GetPixelColor(0, 0).rgbBlue);
    EXPECT_EQ(255, picture.GetPixelColor(9, 9).rgbBlue);
}

// Gives each test a temporary folder of its own, so the tests can reuse file names and count what
// is left in the folder.
class BatchRun : public testing::Test {
protected:
    // Writes a 64 x 48 JPEG of one colour into the test's folder and gives its path. The tests
    // compare its bytes read back from disk, since JPEG need not keep the pixels exactly.
    CString Source(const char16_t* name, RGBQUAD colour = kBlack)
    {
        const CString path = m_folder.File(name);
        WritePicture(path, Filled(64, 48, colour));
        return path;
    }

    CTempFolder m_folder;
};

TEST_F(BatchRun, OutputsTakeTheFirstFreeNameAndSourcesStay)
{
    const CString source = Source(u"a.jpg");
    const std::string sourceBytes = mlt::test::ReadFileBytes(source);
    const CString out = PathJoin(m_folder.Path(), u"out");
    CreateFolder(out);
    // With the plain name and numbers 2 and 3 taken, the first free name is the one with 4.
    for (const char16_t* taken : {u"a.jpg", u"a (2).jpg", u"a (3).jpg"})
        mlt::test::WriteFileBytes(PathJoin(out, taken), "taken");

    const BatchRunResult result = RunBatchStamp({source}, WhiteMarkStamp({8, 8}, {}), {FALSE, out}, nullptr);

    EXPECT_EQ(1, result.written);
    EXPECT_TRUE(result.failures.empty());
    const CxImage written = ReadPicture(PathJoin(out, u"a (4).jpg"));
    ASSERT_TRUE(written.IsValid());
    // The mark is expected over the middle of the picture. JPEG loses a little, so the white is
    // checked by a bound and not as exactly 255.
    EXPECT_GT(written.GetPixelColor(32, 24).rgbRed, 240);
    for (const char16_t* taken : {u"a.jpg", u"a (2).jpg", u"a (3).jpg"})
        EXPECT_EQ("taken", mlt::test::ReadFileBytes(PathJoin(out, taken)));
    EXPECT_EQ(sourceBytes, mlt::test::ReadFileBytes(source));
}

// Pictures of one name from different folders, written at once into one folder, each get a name of their own.
TEST_F(BatchRun, PicturesOfOneNameIntoOneFolderKeepApart)
{
    const CTempFolder other;
    const CString dark = Source(u"j.jpg", kBlack);
    const CString light = other.File(u"j.jpg");
    WritePicture(light, Filled(64, 48, kGrey));
    const CString out = PathJoin(m_folder.Path(), u"out");
    CreateFolder(out);

    const BatchRunResult result = RunBatchStamp({dark, light}, WhiteMarkStamp({8, 8}, {}), {FALSE, out}, nullptr, 2);

    EXPECT_EQ(2, result.written);
    // Which picture gets the plain name depends on the thread that comes first, so the two are
    // compared without order. The corner lies outside the mark and keeps the picture's own colour:
    // 0 / 50 = 0 for black and 100 / 50 = 2 for grey.
    std::multiset<int> corners;
    for (const char16_t* name : {u"j.jpg", u"j (2).jpg"})
        corners.insert(ReadPicture(PathJoin(out, name)).GetPixelColor(0, 0).rgbRed / 50);
    EXPECT_EQ((std::multiset<int>{kBlack.rgbRed / 50, kGrey.rgbRed / 50}), corners);
}

TEST_F(BatchRun, IntoTheSourcesOwnFolderNeverReplacesTheSource)
{
    const CString source = Source(u"b.jpg");
    const std::string sourceBytes = mlt::test::ReadFileBytes(source);
    // The source itself takes the plain name in this folder, so the output has to move on to the
    // one numbered 2 even though no earlier output exists.
    const BatchRunResult result
        = RunBatchStamp({source}, WhiteMarkStamp({8, 8}, {}), {FALSE, m_folder.Path()}, nullptr);
    EXPECT_EQ(1, result.written);
    EXPECT_EQ(sourceBytes, mlt::test::ReadFileBytes(source));
    EXPECT_TRUE(ReadPicture(m_folder.File(u"b (2).jpg")).IsValid());
}

TEST_F(BatchRun, OverwriteReplacesEachPictureInPlace)
{
    const CString source = Source(u"c.jpg");
    // Writing over needs no output folder, so an empty one must not be treated as an error here.
    const BatchRunResult result = RunBatchStamp({source}, WhiteMarkStamp({8, 8}, {}), {TRUE, CString()}, nullptr);
    EXPECT_EQ(1, result.written);
    EXPECT_GT(ReadPicture(source).GetPixelColor(32, 24).rgbRed, 240);
    // Nothing left beside it.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(ToFsPath(m_folder.Path())), {}));
}

TEST_F(BatchRun, AFailingPictureIsReportedAndTheOthersAreWritten)
{
    const CString first = Source(u"1.jpg");
    const CString broken = m_folder.File(u"2.jpg");
    mlt::test::WriteFileBytes(broken, "not a picture");
    const CString missing = m_folder.File(u"gone.jpg");
    const CString last = Source(u"3.jpg");
    const CString out = PathJoin(m_folder.Path(), u"out");
    CreateFolder(out);
    CCountingProgress progress;

    // The two bad pictures stand between the good ones, so the run has to go on after a failure to
    // reach the last.
    const BatchRunResult result
        = RunBatchStamp({first, broken, missing, last}, WhiteMarkStamp({8, 8}, {}), {FALSE, out}, &progress, 2);

    EXPECT_EQ(2, result.written);
    EXPECT_FALSE(result.cancelled);
    ASSERT_EQ(2U, result.failures.size());
    // Failures are expected in the order of the list, whichever of the two threads met its picture
    // first.
    EXPECT_EQ(broken, result.failures[0].path);
    EXPECT_EQ(missing, result.failures[1].path);
    EXPECT_EQ(ENOENT, result.failures[1].error);
    EXPECT_EQ(4, progress.Steps()) << "every picture counts on the popup";
    EXPECT_TRUE(ReadPicture(PathJoin(out, u"1.jpg")).IsValid());
    EXPECT_TRUE(ReadPicture(PathJoin(out, u"3.jpg")).IsValid());
    // A failed picture must not leave an empty or partial output under its name.
    EXPECT_FALSE(PathExists(PathJoin(out, u"2.jpg")));
    EXPECT_EQ("not a picture", mlt::test::ReadFileBytes(broken));
}

TEST_F(BatchRun, APictureOfSeveralFramesIsRefusedNotCutToOne)
{
    // Two frames of one white pixel: a stamp would keep only the first.
    const std::string frame = std::string("\x2C\0\0\0\0\1\0\1\0\0\2\2\x44\1\0", 15);
    const std::string animation = std::string("GIF89a\1\0\1\0\x80\0\0\0\0\0\xFF\xFF\xFF", 19) + frame + frame + ";";
    const CString source = m_folder.File(u"moving.gif");
    mlt::test::WriteFileBytes(source, animation);
    // Both ways of writing are tried. The folder given for the second is the source's own, so a
    // single count of its entries shows that neither way left a file.
    for (const BOOL overwrite : {TRUE, FALSE}) {
        const BatchRunResult result = RunBatchStamp(
            {source}, WhiteMarkStamp({1, 1}, {}), {overwrite, overwrite ? CString() : m_folder.Path()}, nullptr);
        EXPECT_EQ(0, result.written);
        ASSERT_EQ(1U, result.failures.size());
        EXPECT_EQ(ENOTSUP, result.failures[0].error);
        EXPECT_NE(std::string::npos, WideToUtf8(FileErrorCause(result.failures[0].error)).find("多帧"))
            << "the user is told the picture holds more than one frame";
        EXPECT_EQ(animation, mlt::test::ReadFileBytes(source));
        EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(ToFsPath(m_folder.Path())), {}));
    }
}

// A JPEG cut short (a copy or a download that stopped) decodes with its missing part grey, which a stamp would write
// as part of the picture: it is refused, and the user told that the file is incomplete, not some other cause.
TEST_F(BatchRun, AJpegCutShortIsRefusedForWhatItIs)
{
    const CString source = Source(u"cut.jpg");
    std::string bytes = mlt::test::ReadFileBytes(source);
    // Its scans stop before their end.
    bytes.resize(bytes.size() - 16);
    mlt::test::WriteFileBytes(source, bytes);
    // Shows that decoding alone does not reject the file; the refusal expected below must
    // therefore come from the run noticing the missing end.
    ASSERT_TRUE(ReadPicture(source).IsValid()) << "cut short, the picture still decodes";
    for (const BOOL overwrite : {TRUE, FALSE}) {
        const BatchRunResult result = RunBatchStamp(
            {source}, WhiteMarkStamp({1, 1}, {}), {overwrite, overwrite ? CString() : m_folder.Path()}, nullptr);
        EXPECT_EQ(0, result.written);
        ASSERT_EQ(1U, result.failures.size());
        EXPECT_EQ(kPictureCutShort, result.failures[0].error) << WideToUtf8(FileErrorCause(result.failures[0].error));
        EXPECT_EQ(bytes, mlt::test::ReadFileBytes(source));
        EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(ToFsPath(m_folder.Path())), {}));
    }
}

TEST_F(BatchRun, AMissingOutputFolderFailsEveryPictureAndWritesNothing)
{
    const CString source = Source(u"d.jpg");
    // An empty path and a folder that does not exist get the same error, and the count at the end
    // shows that the missing folder was not created either.
    for (const CString& folder : {CString(), PathJoin(m_folder.Path(), u"nowhere")}) {
        const BatchRunResult result = RunBatchStamp({source}, WhiteMarkStamp({8, 8}, {}), {FALSE, folder}, nullptr);
        EXPECT_EQ(0, result.written);
        ASSERT_EQ(1U, result.failures.size());
        EXPECT_EQ(ENOTDIR, result.failures[0].error);
    }
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(ToFsPath(m_folder.Path())), {}));
}

TEST_F(BatchRun, CancelStopsBeforeTheNextPictureAndKeepsWhatWasWritten)
{
    std::vector<CString> sources;
    for (const char16_t* name : {u"e1.jpg", u"e2.jpg", u"e3.jpg", u"e4.jpg"})
        sources.push_back(Source(name));
    const CString out = PathJoin(m_folder.Path(), u"out");
    CreateFolder(out);
    // The run is given one thread, which makes the cancel exact: the first two pictures are
    // written and counted, and the question before the third is answered with true.
    CCountingProgress progress(2);

    const BatchRunResult result = RunBatchStamp(sources, WhiteMarkStamp({8, 8}, {}), {FALSE, out}, &progress, 1);

    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(2, result.written);
    EXPECT_TRUE(PathExists(PathJoin(out, u"e2.jpg")));
    EXPECT_FALSE(PathExists(PathJoin(out, u"e3.jpg")));
    EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(ToFsPath(out)), {})) << "no temporary file left";
}

TEST_F(BatchRun, AJpegKeepsItsExif)
{
    mlt::test::CExifBuilder exif(false);
    exif.AddAscii(0, 0x010F, "Batch maker");
    const mlt::test::Bytes payload = exif.ExifPayload();
    const CString plain = Source(u"f.jpg");
    std::string bytes = mlt::test::ReadFileBytes(plain);
    std::string app1 = "\xFF\xE1";
    // The segment's length takes two bytes, high one first, and counts itself but not the marker:
    // a payload of 300 bytes gives 302, written as 0x01 0x2E.
    app1 += static_cast<char>((payload.size() + 2) >> 8);
    app1 += static_cast<char>((payload.size() + 2) & 0xFF);
    app1.append(payload.begin(), payload.end());
    // A JPEG opens with a two-byte start marker, so offset 2 puts the segment directly behind it.
    bytes.insert(2, app1);
    mlt::test::WriteFileBytes(plain, bytes);
    const std::string payloadText(payload.begin(), payload.end());

    const CString out = PathJoin(m_folder.Path(), u"out");
    CreateFolder(out);
    // The copy is made first, because the second run replaces the very file that this one reads.
    RunBatchStamp({plain}, WhiteMarkStamp({8, 8}, {}), {FALSE, out}, nullptr);
    RunBatchStamp({plain}, WhiteMarkStamp({8, 8}, {}), {TRUE, CString()}, nullptr);

    EXPECT_NE(std::string::npos, mlt::test::ReadFileBytes(PathJoin(out, u"f.jpg")).find(payloadText));
    EXPECT_NE(std::string::npos, mlt::test::ReadFileBytes(plain).find(payloadText));
}

TEST_F(BatchRun, APictureOfAnotherTypeIsWrittenInItsOwnType)
{
    const CString png = m_folder.File(u"g.png");
    WritePicture(png, Filled(16, 16, kBlack), kImageTypePng);
    const BatchRunResult result = RunBatchStamp({png}, WhiteMarkStamp({4, 4}, {}), {TRUE, CString()}, nullptr);
    EXPECT_EQ(1, result.written);
    const std::string bytes = mlt::test::ReadFileBytes(png);
    EXPECT_EQ("\x89PNG", bytes.substr(0, 4));
    CxImage written;
    ASSERT_TRUE(written.Load(WideToUtf8(png).c_str(), kImageTypePng));
    // PNG keeps pixels exactly, so the full 255 is expected, unlike in the JPEG tests. A centred 4
    // x 4 mark starts at 16 / 2 - 4 / 2 = 6 and covers 7.
    EXPECT_EQ(255, written.GetPixelColor(7, 7).rgbRed);
}

// The names in a folder with their bytes, the mount's filler aside.
std::map<std::string, std::string> FilesIn(const CString& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(folder))) {
        const std::string name = entry.path().filename().string();
        if (name != WideToUtf8(mlt::test::CTestMount::kFillerName))
            files[name] = mlt::test::ReadFileBytes(FromFsPath(entry.path()));
    }
    return files;
}

// A disk that refuses the write: the picture is counted as failed with the disk's own cause, its source stays
// whole, and nothing is left in the folder written to, under a final name or a temporary one.
TEST_F(BatchRun, AWriteTheDiskRefusesLeavesEveryFileAsItWasAndIsReported)
{
    enum class Trouble { Full, ReadOnly };
    struct Case {
        const char* name;
        Trouble trouble;
        BOOL overwrite;
        int error;
    };
    const Case cases[] = {
        {"full disk, written over", Trouble::Full, TRUE, ENOSPC},
        {"full disk, into a folder", Trouble::Full, FALSE, ENOSPC},
        {"read-only disk, written over", Trouble::ReadOnly, TRUE, EROFS},
        {"read-only disk, into a folder", Trouble::ReadOnly, FALSE, EROFS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CTempFolder place;
        const CString disk = PathJoin(place.Path(), u"disk");
        CreateFolder(disk);
        // Declared after the folder it sits in, the mount is destroyed before that folder is.
        mlt::test::CTestMount mount(disk);
        if (c.trouble == Trouble::Full && !mount.Fresh(256 * 1024))
            GTEST_SKIP() << "mounting file systems is not allowed here";
        // Written over, the source has to be on the refusing disk. Otherwise it lies in the test's
        // own folder, so that reading works and the output alone meets the trouble.
        const CString source = c.overwrite ? PathJoin(disk, u"h.jpg") : m_folder.File(u"h.jpg");
        WritePicture(source, Filled(64, 48, kBlack));
        // The disk starts to refuse after the source is written, since in the cases that write
        // over, the source lies on that disk. Skipping ends the whole test, not just this case.
        const bool refusing = c.trouble == Trouble::Full ? mount.Fill() : mount.ReadOnly();
        if (!refusing)
            GTEST_SKIP() << "mounting file systems is not allowed here";
        // Taken once the disk refuses, so that any difference afterwards comes from the run.
        const std::map<std::string, std::string> before = FilesIn(disk);
        const std::string sourceBytes = mlt::test::ReadFileBytes(source);
        CCountingProgress progress;

        const BatchRunResult result
            = RunBatchStamp({source}, WhiteMarkStamp({8, 8}, {}), {c.overwrite, disk}, &progress, 1);

        EXPECT_EQ(0, result.written);
        ASSERT_EQ(1U, result.failures.size());
        EXPECT_EQ(c.error, result.failures[0].error) << WideToUtf8(FileErrorCause(result.failures[0].error));
        EXPECT_EQ(1, progress.Steps());
        EXPECT_EQ(sourceBytes, mlt::test::ReadFileBytes(source));
        EXPECT_EQ(before, FilesIn(disk));
    }
}

// A picture listed under a link and under its own name is one file: written over, it gets the stamp once, not
// once for each name.
TEST_F(BatchRun, APictureListedUnderALinkAndItsNameIsStampedOnce)
{
    const CString picture = Source(u"i.jpg");
    const CString link = m_folder.File(u"link to i.jpg");
    // The target is relative and is resolved from the link's own folder, where the picture lies.
    std::filesystem::create_symlink("i.jpg", ToFsPath(link));
    // Half the mark's white over the picture's black each time: once is mid grey, twice far lighter.
    const CBatchWatermarkStamp halfWhite(Filled(64, 48, kWhite), 50, {});
    // One thread takes the two names in turn; two may hold both at once. The single stamp has to
    // hold either way.
    for (const unsigned threads : {1U, 2U}) {
        SCOPED_TRACE(threads);
        // Black again for each round, or the second would start from the grey that the first left.
        WritePicture(picture, Filled(64, 48, kBlack));
        CCountingProgress progress;

        const BatchRunResult result = RunBatchStamp({link, picture}, halfWhite, {TRUE, CString()}, &progress, threads);

        EXPECT_TRUE(result.failures.empty());
        EXPECT_EQ(2, progress.Steps()) << "the popup counts every listed picture";
        // The link must stay a link: had the new file been put in its place, the link's name would
        // hold a separate picture.
        EXPECT_TRUE(std::filesystem::is_symlink(ToFsPath(link)));
        const BYTE red = ReadPicture(picture).GetPixelColor(32, 24).rgbRed;
        // The margin of 8 leaves room for JPEG's loss and for rounding, yet stays far from the 191
        // of a second stamp.
        EXPECT_NEAR(127, red, 8);
    }
}

} // namespace
