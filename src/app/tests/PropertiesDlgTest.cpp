// The properties window: the size and date texts, the totals under folders, and each page filled from pictures
// and folders the tests write (the pictures' Exif blocks built byte by byte), with the tabs that switch them.

#include "PropertiesDlg.h"
#include "DesktopIcons.h"
#include "ExifBuilder.h"
#include "FileSystem.h"
#include "FolderTally.h"
#include "PropertyTexts.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using mlt::test::Bytes;
using mlt::test::CExifBuilder;
using mlt::test::ControlText;
using mlt::test::CTempFolder;

// Replaces any file already at the path. The stream closes when the function returns, so a test
// may read the file or its size straight afterwards.
void WriteBytes(const CString& path, const Bytes& bytes)
{
    std::ofstream out(WideToUtf8(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Only the length matters to the tallies: the content is one repeated byte, not a picture,
// whatever extension the caller gives the name.
void WriteFileOfSize(const CString& path, std::size_t size)
{
    WriteBytes(path, Bytes(size, 0x5A));
}

// A camera's picture as far as its Exif block and frame header go: 640 × 480.
Bytes CameraPicture()
{
    CExifBuilder exif(false);
    // Directory 0 is there from the start; this adds the second one, which holds the exposure
    // tags. A reader gets to it only through the 0x8769 link in directory 0, so without that link
    // every tag put under exifDirectory would go unread.
    const int exifDirectory = exif.AddDirectory();
    exif.AddAscii(0, 0x10F, "Maker Optical");
    exif.AddAscii(0, 0x110, "Model X100");
    exif.AddShort(0, 0x128, 2);
    exif.AddDirectoryLink(0, 0x8769, exifDirectory);
    exif.AddRational(exifDirectory, 0x829A, 1, 250);
    exif.AddRational(exifDirectory, 0x829D, 28, 10);
    exif.AddShort(exifDirectory, 0x8827, 400);
    exif.AddAscii(exifDirectory, 0x9003, "2009:05:17 14:03:21");
    exif.AddRational(exifDirectory, 0x9102, 4, 1);
    exif.AddShort(exifDirectory, 0x9209, 0x19);
    exif.AddRational(exifDirectory, 0x920A, 63, 10);
    // The sensor width is worked out, not stored: 3000 pixels across at 4000 pixels per inch
    // (0xA210 is 2, inches) make 0.75 inch, and 0.75 × 25.4 gives the 19.05 mm the Exif page
    // shows.
    exif.AddLong(exifDirectory, 0xA002, 3000);
    exif.AddRational(exifDirectory, 0xA20E, 4000, 1);
    exif.AddShort(exifDirectory, 0xA210, 2);
    exif.AddShort(exifDirectory, 0xA403, 1);
    // The frame header says 640 × 480 while the Exif tag above says 3000 pixels across. The two
    // differ so that the resolution row, "640 * 480", proves it comes from the frame, and the
    // sensor width proves it comes from the tag.
    return mlt::test::JpegFile({mlt::test::Segment(0xE1, exif.ExifPayload())}, 640, 480, 3);
}

// Three significant digits go with each unit: 4096 / 1024 is "4.00", 16384 / 1024 is "16.0",
// 153600 / 1024 is "150", and 1536000 / 1048576 = 1.4648 is cut to "1.46". Whole digits are not
// dropped, so 5120 MB keeps all four. The 5368709120 cases need 64 bits: held in 32 they would
// wrap to 1073741824, a plausible 1 GB.
TEST(PropertyTexts, SizesInTheLargestUnitWithTheExactCount)
{
    struct Case {
        std::uint64_t bytes;
        SizeUnits units;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, SizeUnits::UpToGigabytes, u"0 B (0 字节)"},
        {800, SizeUnits::UpToMegabytes, u"800 B (800 字节)"},
        {4096, SizeUnits::UpToMegabytes, u"4.00 KB (4,096 字节)"},
        {16384, SizeUnits::UpToMegabytes, u"16.0 KB (16,384 字节)"},
        {153600, SizeUnits::UpToMegabytes, u"150 KB (153,600 字节)"},
        {1536000, SizeUnits::UpToMegabytes, u"1.46 MB (1,536,000 字节)"},
        {5368709120, SizeUnits::UpToGigabytes, u"5.00 GB (5,368,709,120 字节)"},
        // The file page has no gigabytes, and a file past 4 GB keeps its whole size.
        {5368709120, SizeUnits::UpToMegabytes, u"5120 MB (5,368,709,120 字节)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.text), PropertySizeText(c.bytes, c.units)) << c.bytes;
}

// The last argument is the moment taken as now, which keeps the test independent of the day it
// runs on. Hours are written without a leading zero, minutes and seconds with one, as in 9:05:03.
TEST(PropertyTexts, DatesInLocalTimeWithTheDayNameOrToday)
{
    const std::time_t sunday = CTime(2026, 12, 13, 9, 5, 3).GetTime();
    const std::time_t monday = CTime(2026, 12, 14, 23, 59, 0).GetTime();
    const std::time_t saturday = CTime(2026, 12, 19, 0, 0, 0).GetTime();
    EXPECT_EQ(CString(u"2026年12月13日  星期日, 9:05:03"), PropertyDateText(sunday, true, monday));
    // An hour after the date is still the same calendar day, 10:05:03, so "today" replaces the day
    // name.
    EXPECT_EQ(CString(u"2026年12月13日  今天, 9:05:03"), PropertyDateText(sunday, true, sunday + 3600));
    // The flag set to false leaves out the time. Now lies five days after the date, which still
    // gives the plain day name.
    EXPECT_EQ(CString(u"2026年12月14日  星期一"), PropertyDateText(monday, false, saturday));
    // Now is earlier than the date here: a date in the future gets its day name as well, and
    // midnight is written 0:00:00.
    EXPECT_EQ(CString(u"2026年12月19日  星期六, 0:00:00"), PropertyDateText(saturday, true, monday));
}

TEST(PropertyTexts, SizeOnDiskInWholeClustersOfTheFileSystem)
{
    EXPECT_EQ(16384, ClusterSizeOfFileSystem(u"vfat"));
    EXPECT_EQ(4096, ClusterSizeOfFileSystem(u"ntfs3"));
    EXPECT_EQ(4096, ClusterSizeOfFileSystem(u"ext4"));
    // Anything above zero takes at least one whole cluster, an empty file takes none, and one byte
    // past a cluster takes a second: 4097 becomes 8192.
    EXPECT_EQ(4096u, RoundUpToClusters(1, 4096));
    EXPECT_EQ(16384u, RoundUpToClusters(1, 16384));
    EXPECT_EQ(0u, RoundUpToClusters(0, 4096));
    EXPECT_EQ(8192u, RoundUpToClusters(4097, 4096));
}

// One value of a record that holds nothing else, and the rows that show it.
TEST(PictureInfoValues, ExposuresUnitsAndAbsentTags)
{
    // These are positions in the array ExifValues returns, in the same order as the rows on the
    // Exif page; the full list is in the expected rows of
    // APicturesFilePageAndItsExifAsTheReaderReadsIt. A row added or moved on the page shifts these
    // numbers.
    constexpr std::size_t kCcdWidth = 3, kFocalLength = 4, kResolution = 5, kCompression = 6, kExposure = 8,
                          kAperture = 9, kResolutionUnit = 12;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can capture nothing and work on
        // the record they are handed.
        void (*set)(ExifInfo&);
        std::size_t row;
        const char16_t* text;
    };
    // The change from seconds to a fraction lies between 0.3 and 0.25: 0.3 is still written in
    // seconds, 0.25 becomes 1/4 and 0.004 becomes 1/250. The sensor width is held in inches, 0.75
    // × 25.4 = 19.05 mm. The resolution unit is held as its length in inches, 1 for an inch and
    // 0.3937 for a centimetre.
    const Case cases[] = {
        {"a long exposure", [](ExifInfo& e) { e.exposureTime = 2; }, kExposure, u"2.0 秒"},
        {"under a second", [](ExifInfo& e) { e.exposureTime = 0.4f; }, kExposure, u"0.4 秒"},
        {"the shortest in seconds", [](ExifInfo& e) { e.exposureTime = 0.3f; }, kExposure, u"0.3 秒"},
        {"a quarter", [](ExifInfo& e) { e.exposureTime = 0.25f; }, kExposure, u"1/4 秒"},
        {"a short one", [](ExifInfo& e) { e.exposureTime = 0.004f; }, kExposure, u"1/250 秒"},
        {"the sensor in millimetres", [](ExifInfo& e) { e.ccdWidth = 0.75f; }, kCcdWidth, u"19.05 mm"},
        {"inches", [](ExifInfo& e) { e.resolutionUnit = 1.0f; }, kResolutionUnit, u"英寸"},
        {"centimetres", [](ExifInfo& e) { e.resolutionUnit = 0.3937007874f; }, kResolutionUnit, u"厘米"},
    };
    for (const Case& c : cases) {
        // A zeroed record for each case, so that a value set by the case before cannot show in
        // this one.
        ExifInfo exif{};
        c.set(exif);
        EXPECT_EQ(CString(c.text), CPictureInfoPage::ExifValues(&exif)[c.row]) << c.what;
    }
    // Zero in a field stands for a tag the picture does not have. The rows listed below must then
    // be empty texts, not "0 mm" or a division by zero in the exposure's fraction.
    const ExifInfo none{};
    const auto values = CPictureInfoPage::ExifValues(&none);
    for (const std::size_t row :
        {kCcdWidth, kFocalLength, kResolution, kCompression, kExposure, kAperture, kResolutionUnit})
        EXPECT_EQ(CString(), values[row]) << "an absent tag leaves row " << row << " empty";
}

// A folder with two files, a sub-folder with one, a hidden folder with one inside, a hidden file and a link back
// to the folder itself.
class FolderTallies : public ::testing::Test {
protected:
    // The sizes sit on each side of a 4096-byte cluster: 1 and 10 below it, 4096 exactly one, 5000
    // just over. The 7 bytes in the hidden folder would show up in the total if the walk went in.
    // CreateFolderTree comes first because it also makes the top folder that the rest is put in.
    void SetUp() override
    {
        m_top = m_folder.File(u"top");
        ASSERT_TRUE(CreateFolderTree(PathJoin(m_top, u"sub")));
        ASSERT_TRUE(CreateFolder(PathJoin(m_top, u".hidden")));
        WriteFileOfSize(PathJoin(m_top, u"a.jpg"), 1);
        WriteFileOfSize(PathJoin(m_top, u"b.jpg"), 5000);
        WriteFileOfSize(PathJoin(m_top, u"sub/c.jpg"), 4096);
        WriteFileOfSize(PathJoin(m_top, u".hidden/d.jpg"), 7);
        WriteFileOfSize(PathJoin(m_top, u".notes"), 10);
        // A walk that followed this link would come back to the top folder and count everything
        // again, level after level.
        std::filesystem::create_directory_symlink(ToFsPath(m_top), ToFsPath(PathJoin(m_top, u"loop")));
    }

    CTempFolder m_folder;
    CString m_top;
};

// The top folder itself is not counted, which leaves "sub" as the one folder. The hidden folder
// and the link raise the file count but add no bytes: 1 + 5000 + 4096 + 10 = 9107, on disk one,
// two, one and one clusters, 20480.
TEST_F(FolderTallies, HiddenEntriesAndLinksCountAsFilesAndAreNotEntered)
{
    FolderTally tally;
    TallyFolder(m_top, 4096, tally);
    EXPECT_EQ(1, tally.folders);
    EXPECT_EQ(6, tally.files) << "a, b, c, the hidden folder, the hidden file and the link";
    EXPECT_EQ(1u + 5000 + 4096 + 10, tally.size);
    EXPECT_EQ(4096u + 8192 + 4096 + 4096, tally.sizeOnDisk);

    // A folder that does not exist leaves the tally at zero instead of failing.
    FolderTally empty;
    TallyFolder(PathJoin(m_top, u"sub/none"), 4096, empty);
    EXPECT_EQ(0, empty.files + empty.folders);

    // The flag is already up when the walk begins, so it has to be looked at before the first
    // entry is counted, not only between folders.
    std::atomic<bool> stop{true};
    FolderTally stopped;
    TallyFolder(m_top, 4096, stopped, &stop);
    EXPECT_EQ(0, stopped.files + stopped.folders) << "a raised stop ends the walk at once";
}

// TallyItem adds to the tally it is given, so one tally serves a whole selection. "sub" counts as
// a folder, unlike the top folder in TallyFolder, and brings c.jpg with its 4096 bytes; a.jpg adds
// one file and one byte, 4097 together; the missing file adds nothing.
TEST_F(FolderTallies, ASelectedFolderCountsItselfAndAFileCountsOnce)
{
    FolderTally tally;
    TallyItem(PathJoin(m_top, u"sub"), 4096, tally);
    TallyItem(PathJoin(m_top, u"a.jpg"), 4096, tally);
    TallyItem(PathJoin(m_top, u"gone.jpg"), 4096, tally);
    EXPECT_EQ(1, tally.folders);
    EXPECT_EQ(2, tally.files);
    EXPECT_EQ(4097u, tally.size);
}

// The window made as the main window makes it, hidden, and shown by the test.
class PropertiesWindow : public ::testing::Test {
protected:
    // The window has no parent and stays hidden until a test shows it, so pages can be filled
    // first. If creation fails, the assertion keeps the test body from running on a window that is
    // not there.
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_dialog.Create(nullptr));
        m_dialog.MoveWindow(40, 40, CPropertiesDlg::kWidth, CPropertiesDlg::kHeight);
    }
    void TearDown() override { m_dialog.DestroyWindow(); }

    // Fills both the file page and the Exif page, then brings the general tab to the front and
    // puts the selection page away, so each call ends on the file page whatever showed before. For
    // a path that is gone the call still goes through, and the file page keeps its earlier texts.
    void ShowPicture(const CString& path)
    {
        m_dialog.SetPageKind(CPropertiesDlg::kFilePage);
        const std::optional<ExifInfo> exif = ReadPictureExif(path);
        m_dialog.ShowFile(path);
        // The record is a local of this method, while InfoRows reads the page after it has
        // returned, so the pointer is good only during this call. Null stands for a picture
        // without Exif and empties the values.
        m_dialog.ShowPictureInfo(exif ? &*exif : nullptr);
        m_dialog.OnGeneralTab();
        m_dialog.HideSelectionPage();
        m_dialog.ShowWindow(SW_SHOW);
    }

    // Each row is the label, a tab and the value. An absent value leaves the tab as the last
    // character, which the test of a picture without Exif relies on.
    std::vector<CString> InfoRows()
    {
        std::vector<CString> rows;
        for (const TestControlItem& item : m_dialog.PictureInfoPage().GetTestControlItems(false))
            rows.push_back(item.text);
        return rows;
    }

    CTempFolder m_folder;
    CPropertiesDlg m_dialog;
};

TEST_F(PropertiesWindow, APicturesFilePageAndItsExifAsTheReaderReadsIt)
{
    const Bytes picture = CameraPicture();
    const CString path = m_folder.File(u"Beach.jpg");
    WriteBytes(path, picture);
    ShowPicture(path);

    CFilePropertiesPage& page = m_dialog.FilePage();
    EXPECT_TRUE(page.IsWindowVisible());
    EXPECT_TRUE(m_dialog.GetDlgItem(CPropertiesDlg::kExifTabId)->IsWindowVisible());
    EXPECT_EQ(CString(u"Beach.jpg"), ControlText(page, CFilePropertiesPage::kNameId));
    // The type name depends on the desktop the test runs on, so the expected text is asked for in
    // the same way instead of being spelled out.
    EXPECT_EQ(DesktopFileTypeName(path, false), ControlText(page, CFilePropertiesPage::kTypeId));
    EXPECT_EQ(m_folder.Path(), ControlText(page, CFilePropertiesPage::kLocationId));
    EXPECT_EQ(
        PropertySizeText(picture.size(), SizeUnits::UpToMegabytes), ControlText(page, CFilePropertiesPage::kSizeId));
    // The cluster size follows from the volume that holds the temporary folder, so the expected
    // text is computed. The rounding and the wording have their own tests with fixed numbers
    // above.
    EXPECT_EQ(PropertySizeText(RoundUpToClusters(picture.size(), ClusterSizeOfVolume(path)), SizeUnits::UpToMegabytes),
        ControlText(page, CFilePropertiesPage::kSizeOnDiskId));
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(m_dialog.GetSafeHwnd(), "properties_file_page");

    m_dialog.OnExifTab();
    EXPECT_FALSE(page.IsWindowVisible());
    EXPECT_TRUE(m_dialog.PictureInfoPage().IsWindowVisible());
    // The values follow from the tags in CameraPicture: 63/10 gives 6.30 mm, 28/10 gives 2.8,
    // 1/250 stays a fraction, and unit 2 is inches. Comparing the whole list also fixes the number
    // of rows and their order.
    const std::vector<CString> expected = {
        u"相机制造商\tMaker Optical",
        u"照相机型号\tModel X100",
        u"拍摄时间\t2009:05:17 14:03:21",
        u"CCD宽度\t19.05 mm",
        u"焦距\t6.30 mm",
        u"分辨率\t640 * 480",
        u"压缩率\t4 bits/pixel",
        u"闪光灯\t使用了闪光灯",
        u"曝光时间\t1/250 秒",
        u"光圈值\t2.8 F",
        u"白平衡\t手动白平衡",
        u"ISO速率\tISO 400",
        u"分辨率单位\t英寸",
    };
    EXPECT_EQ(expected, InfoRows());
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(m_dialog.GetSafeHwnd(), "properties_exif_page");
}

TEST_F(PropertiesWindow, APictureWithoutExifOrAPathThatIsGone)
{
    const CString path = m_folder.File(u"plain.jpg");
    WriteBytes(path, mlt::test::JpegFile({}, 32, 16, 3));
    // A picture without an Exif block and a file that is missing give the same answer, no record,
    // so a caller cannot tell them apart by it.
    EXPECT_FALSE(ReadPictureExif(path).has_value());
    EXPECT_FALSE(ReadPictureExif(m_folder.File(u"none.jpg")).has_value());

    ShowPicture(m_folder.File(u"other.jpg")); // gone: the page keeps its texts
    // The camera's picture fills every row first, so that the empty rows checked below prove the
    // old values were cleared and not merely never set.
    WriteBytes(m_folder.File(u"first.jpg"), CameraPicture());
    ShowPicture(m_folder.File(u"first.jpg"));
    ShowPicture(path);
    EXPECT_EQ(CString(u"plain.jpg"), ControlText(m_dialog.FilePage(), CFilePropertiesPage::kNameId));
    // The tab is the last character of the row, at length minus one, exactly when no value follows
    // it.
    for (const CString& row : InfoRows())
        EXPECT_EQ(row.GetLength() - 1, row.Find(u'\t')) << "an empty value: " << WideToUtf8(row);

    ShowPicture(m_folder.File(u"gone.jpg"));
    EXPECT_EQ(CString(u"plain.jpg"), ControlText(m_dialog.FilePage(), CFilePropertiesPage::kNameId));
}

// A named pipe with a picture's name: a reader that opened it would wait for a writer, and the window with it.
TEST_F(PropertiesWindow, ANamedPipeWithAPicturesNameGivesNoExifAtOnce)
{
    const CString pipe = m_folder.File(u"pipe.jpg");
    ASSERT_EQ(0, ::mkfifo(WideToUtf8(pipe).c_str(), 0600));
    // Starts as true, so the final check also fails if the read never ran to its end.
    bool read = true;
    EXPECT_TRUE(mlt::test::EndsWithoutWaitingOnPipe(pipe, [&] { read = ReadPictureExif(pipe).has_value(); }))
        << "the read waited for a writer";
    EXPECT_FALSE(read);
}

// Clicks on other items while the window shows: each step names the page that then shows and the name on it.
TEST_F(PropertiesWindow, TheShownPageFollowsTheItemClicked)
{
    const CString beach = m_folder.File(u"Beach.jpg");
    WriteBytes(beach, CameraPicture());
    const CString plain = m_folder.File(u"plain.jpg");
    WriteBytes(plain, mlt::test::JpegFile({}, 32, 16, 3));
    const CString trip = m_folder.File(u"Trip");
    ASSERT_TRUE(CreateFolder(trip));
    enum class Shown { File, Exif, Folder };
    struct Step {
        const char* what;
        std::function<void()> act;
        Shown shown;
        CString name;
    };
    // The path is captured by value because the parameter is gone once follow returns, and one
    // caller passes a temporary, trip with a slash added. The dialog is reached through the
    // fixture, which outlives the steps.
    const auto follow = [&](const CString& path) { return [&, path] { m_dialog.FollowItem(path); }; };
    // The steps build on each other: each starts from the page the one before left, so their order
    // matters. The rules they walk through: a picture keeps the Exif page open if it was open, a
    // folder always takes over with the folder page, and a picture clicked after a folder comes up
    // on the file page. The slash at the end of the folder's path must not reach the name shown.
    const Step steps[] = {
        {"another picture on the file page", follow(plain), Shown::File, u"plain.jpg"},
        {"the Exif tab", [&] { m_dialog.OnExifTab(); }, Shown::Exif, u"plain.jpg"},
        {"a picture on the Exif page", follow(beach), Shown::Exif, u"Beach.jpg"},
        {"back to the general tab, the file page has followed too", [&] { m_dialog.OnGeneralTab(); }, Shown::File,
            u"Beach.jpg"},
        {"a folder, its cell's path as the grid gives it", follow(trip + u"/"), Shown::Folder, u"Trip"},
        {"a picture on the folder page", follow(plain), Shown::File, u"plain.jpg"},
        {"the Exif tab again", [&] { m_dialog.OnExifTab(); }, Shown::Exif, u"plain.jpg"},
        {"a folder on the Exif page", follow(trip), Shown::Folder, u"Trip"},
    };
    ShowPicture(beach);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(step.shown == Shown::File, m_dialog.FilePage().IsWindowVisible());
        EXPECT_EQ(step.shown == Shown::Exif, m_dialog.PictureInfoPage().IsWindowVisible());
        EXPECT_EQ(step.shown == Shown::Folder, m_dialog.FolderPage().IsWindowVisible());
        EXPECT_EQ(step.shown != Shown::Folder, m_dialog.GetDlgItem(CPropertiesDlg::kExifTabId)->IsWindowVisible());
        if (step.shown == Shown::Folder) {
            EXPECT_EQ(step.name, ControlText(m_dialog.FolderPage(), CFolderPropertiesPage::kNameId));
        } else {
            EXPECT_EQ(step.name, ControlText(m_dialog.FilePage(), CFilePropertiesPage::kNameId));
            // Only Beach.jpg has a maker, so the first Exif row tells which picture the Exif page
            // holds. It is checked while the file page shows too, because the hidden page has to
            // be up to date when its tab is clicked.
            const bool withExif = step.name == u"Beach.jpg";
            EXPECT_EQ(withExif, InfoRows().front() == u"相机制造商\tMaker Optical") << "the Exif page followed";
        }
    }
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(m_dialog.GetSafeHwnd(), "properties_followed_to_folder");

    // The page of several items stays as it is.
    m_dialog.SetPageKind(CPropertiesDlg::kSeveralPictures);
    m_dialog.ShowSelectionPage();
    m_dialog.FollowItem(beach);
    EXPECT_TRUE(m_dialog.SelectionPage().IsWindowVisible());
    EXPECT_FALSE(m_dialog.FilePage().IsWindowVisible());
    EXPECT_FALSE(m_dialog.FolderPage().IsWindowVisible());
}

// With several items selected the general tab stands for the selection page; switching to the file
// or folder page here would show an item nobody chose. The Exif tab is hidden, as there is no
// single picture to describe.
TEST_F(PropertiesWindow, TheGeneralTabChangesNothingForASelection)
{
    m_dialog.SetPageKind(CPropertiesDlg::kSeveralPictures);
    m_dialog.ShowSelectionPage();
    m_dialog.ShowWindow(SW_SHOW);
    m_dialog.OnGeneralTab();
    EXPECT_TRUE(m_dialog.SelectionPage().IsWindowVisible());
    EXPECT_FALSE(m_dialog.FilePage().IsWindowVisible());
    EXPECT_FALSE(m_dialog.FolderPage().IsWindowVisible());
    EXPECT_FALSE(m_dialog.GetDlgItem(CPropertiesDlg::kExifTabId)->IsWindowVisible());
}

TEST_F(PropertiesWindow, AFoldersTotalsArriveFromTheCount)
{
    const CString trip = m_folder.File(u"Trip");
    ASSERT_TRUE(CreateFolderTree(PathJoin(trip, u"day 1")));
    WriteFileOfSize(PathJoin(trip, u"a.jpg"), 1000);
    WriteFileOfSize(PathJoin(trip, u"day 1/b.jpg"), 2000);
    WriteFileOfSize(PathJoin(trip, u"day 1/c.png"), 3000);
    const CString empty = m_folder.File(u"Empty");
    ASSERT_TRUE(CreateFolder(empty));

    CFolderPropertiesPage& page = m_dialog.FolderPage();
    m_dialog.SetPageKind(CPropertiesDlg::kFolderPage);
    // A fill while the first count may still run: only the last one's totals show.
    m_dialog.ShowFolder(empty);
    // The second fill overtakes the first. Totals from the empty folder arriving late would read
    // "0 files" and fail the checks below.
    m_dialog.ShowFolder(trip);
    m_dialog.OnGeneralTab();
    m_dialog.ShowWindow(SW_SHOW);
    // Name, type and place are there before any message is pumped; only the totals wait for the
    // count.
    EXPECT_EQ(CString(u"Trip"), ControlText(page, CFolderPropertiesPage::kNameId));
    EXPECT_EQ(CString(u"文件夹"), ControlText(page, CFolderPropertiesPage::kTypeId));
    EXPECT_EQ(m_folder.Path(), ControlText(page, CFolderPropertiesPage::kLocationId));
    // The contents text stays empty until the count has delivered, so its first text marks the
    // arrival of all the totals.
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !ControlText(page, CFolderPropertiesPage::kContentsId).IsEmpty(); }));
    // "day 1" is the one folder: the folder shown does not count itself, unlike the items of a
    // selection. The size is 1000 + 2000 + 3000 = 6000 bytes, and 6000 / 1024 = 5.86 KB.
    EXPECT_EQ(CString(u"3 个文件, 1个文件夹"), ControlText(page, CFolderPropertiesPage::kContentsId));
    EXPECT_EQ(CString(u"5.86 KB (6,000 字节)"), ControlText(page, CFolderPropertiesPage::kSizeId));
    // Rounding one byte up gives exactly one cluster, and each of the three files is small enough
    // to fit in one of 4096 bytes or more.
    EXPECT_EQ(PropertySizeText(3 * RoundUpToClusters(1, ClusterSizeOfVolume(trip)), SizeUnits::UpToGigabytes),
        ControlText(page, CFolderPropertiesPage::kSizeOnDiskId));
    EXPECT_FALSE(m_dialog.GetDlgItem(CPropertiesDlg::kExifTabId)->IsWindowVisible());
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(m_dialog.GetSafeHwnd(), "properties_folder_page");

    m_dialog.ShowFolder(empty);
    // Waiting for a text that is not empty could be satisfied by the totals of the folder shown
    // before, so this waits for the count itself to end; the short pump after it lets messages
    // still queued arrive.
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !page.IsCounting(); }));
    mlt::test::PumpFor(20);
    EXPECT_EQ(CString(u"0 个文件, 0个文件夹"), ControlText(page, CFolderPropertiesPage::kContentsId));
    EXPECT_EQ(CString(u"0 B (0 字节)"), ControlText(page, CFolderPropertiesPage::kSizeId));
}

TEST_F(PropertiesWindow, SeveralItemsTheirCommonTypePlaceAndTotals)
{
    for (const char16_t* name : {u"a.jpg", u"b.jpg", u"c.jpg"})
        WriteFileOfSize(m_folder.File(name), 1000);
    WriteFileOfSize(m_folder.File(u"d.png"), 1000);
    const CString one = m_folder.File(u"one");
    const CString two = m_folder.File(u"two");
    ASSERT_TRUE(CreateFolderTree(PathJoin(one, u"inner")));
    ASSERT_TRUE(CreateFolder(two));
    WriteFileOfSize(PathJoin(one, u"inner/e.jpg"), 2048);

    CSelectionPropertiesPage& page = m_dialog.SelectionPage();
    m_dialog.SetPageKind(CPropertiesDlg::kSeveralPictures);
    m_dialog.ShowSelectionPage();
    m_dialog.ShowWindow(SW_SHOW);
    struct Case {
        std::vector<CString> items;
        CString type;
        const char16_t* contents;
        const char16_t* size;
    };
    // The second case has a missing file, which adds nothing: 2000 / 1024 = 1.95 KB from two
    // files. In the third, the selected folders count themselves, so "one", "two" and "inner" make
    // three folders beside the single file of 2048 bytes.
    const Case cases[] = {
        {{m_folder.File(u"a.jpg"), m_folder.File(u"b.jpg"), m_folder.File(u"c.jpg")},
            u"类型均为 " + DesktopFileTypeName(u"a.jpg", false), u"3 个文件, 0个文件夹", u"2.93 KB (3,000 字节)"},
        {{m_folder.File(u"a.jpg"), m_folder.File(u"d.png"), m_folder.File(u"gone.gif")}, u"多种类型",
            u"2 个文件, 0个文件夹", u"1.95 KB (2,000 字节)"},
        {{one, two}, u"类型均为 文件夹", u"1 个文件, 3个文件夹", u"2.00 KB (2,048 字节)"},
    };
    for (const Case& c : cases) {
        // The texts are read straight after the call with no pumping between, so the totals of a
        // selection have to be complete when ShowItems returns, unlike those of the folder page.
        page.ShowItems(c.items);
        EXPECT_EQ(c.type, ControlText(page, CSelectionPropertiesPage::kTypeId));
        EXPECT_EQ(CString(c.contents), ControlText(page, CSelectionPropertiesPage::kContentsId));
        EXPECT_EQ(CString(c.size), ControlText(page, CSelectionPropertiesPage::kSizeId));
        EXPECT_EQ(u"全部位于 " + m_folder.Path(), ControlText(page, CSelectionPropertiesPage::kLocationId));
    }
    page.ShowItems(cases[0].items);
    mlt::test::PumpFor(50);
    mlt::test::SaveScreenshot(m_dialog.GetSafeHwnd(), "properties_selection_page");
}

} // namespace
