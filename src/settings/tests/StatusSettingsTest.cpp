/*
 * Checks how the status settings, held in global variables, pass to and from StatusSetting.ini,
 * and with them the list format, the sort codes, the machine id and the picture name test. Tests
 * write an ini text or set the globals, load or save, and then look at the globals or the file.
 * The globals outlive each test, so a test has to load or set whatever it checks.
 */
#include "StatusSettings.h"
#include "FileSystem.h"
#include "MachineId.h"
#include "ProfileFile.h"
#include "SettingsFixture.h"
#include "SettingsLists.h"

#include <gtest/gtest.h>

using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

namespace {

const std::vector<CString> kDefaults
    = {u".jpg", u".jpeg", u".bmp", u".gif", u".tif", u".png", u".emf", u".tga", u".wmf", u".ico", u".pcx"};

class StatusSettingsTest : public SettingsFixture {
protected:
    void WriteStatus(const std::string& text) { WriteFileBytes(File(u"StatusSetting.ini"), text); }
};

TEST_F(StatusSettingsTest, MissingFileGivesTheDefaults)
{
    // Values differing from the defaults prove that loading resets the globals even when there is
    // no file.
    g_thumbSliderPos = 11;
    g_lastFolder = u"stale";
    LoadStatusSettings();
    EXPECT_EQ(Folder(), g_programFolder);
    EXPECT_EQ(0, g_showMode);
    EXPECT_EQ(20, g_thumbSliderPos);
    EXPECT_TRUE(g_lastFolder.IsEmpty());
    EXPECT_EQ(0, g_sortMode);
    EXPECT_EQ(kDefaults, g_pictureExtensions);
    EXPECT_EQ(0, g_minPictureWidth);
    EXPECT_TRUE(g_recentTags.empty());
}

TEST_F(StatusSettingsTest, OutOfRangeValuesAreReplaced)
{
    // The slider accepts 10 and 30 but turns 5 and 35 into the default 20; the show mode accepts 1
    // and 2 but turns -1 and 3 into 0.
    const struct {
        const char* slider;
        const char* show;
        int expectedSlider;
        int expectedShow;
    } cases[] = {{"35", "3", 20, 0}, {"5", "-1", 20, 0}, {"10", "2", 10, 2}, {"30", "1", 30, 1}};
    for (const auto& c : cases) {
        WriteStatus(
            std::string("[SliderSetting]\nSliderPos:=") + c.slider + "\n[ShowModeSetting]\nShowMode:=" + c.show + "\n");
        LoadStatusSettings();
        EXPECT_EQ(c.expectedSlider, g_thumbSliderPos) << c.slider;
        EXPECT_EQ(c.expectedShow, g_showMode) << c.show;
    }
}

TEST_F(StatusSettingsTest, EmptyExtensionListRestoresDefaultsAndResetsSizeLimits)
{
    // The empty list also discards the stored 640 and 480: both limits load as 0.
    WriteStatus("[FilterStrListSetting]\nFilterStrList:=\n[FilterPicWidthSetting]\nFilterPicWidth:=640\n"
                "[FilterPicHeightSetting]\nFilterPicHeight:=480\n");
    LoadStatusSettings();
    EXPECT_EQ(kDefaults, g_pictureExtensions);
    EXPECT_EQ(0, g_minPictureWidth);
    EXPECT_EQ(0, g_minPictureHeight);

    // The same sizes count once the list holds one extension.
    WriteStatus("[FilterStrListSetting]\nFilterStrList:=.jpg/\n[FilterPicWidthSetting]\nFilterPicWidth:=640\n"
                "[FilterPicHeightSetting]\nFilterPicHeight:=480\n");
    LoadStatusSettings();
    EXPECT_EQ(std::vector<CString>{u".jpg"}, g_pictureExtensions);
    EXPECT_EQ(640, g_minPictureWidth);
    EXPECT_EQ(480, g_minPictureHeight);
}

TEST_F(StatusSettingsTest, SortModesMapToTheirStoredCodesAndBack)
{
    // Indexed by mode: modes 4 to 7 are stored as 7, 4, 6 and 5. Mode 8 is past the last one and
    // is stored as 0, so it comes back as 0.
    const int stored[] = {0, 1, 2, 3, 7, 4, 6, 5, 0};
    for (int mode = 0; mode <= 8; ++mode) {
        EXPECT_EQ(stored[mode], SortModeToStoredCode(mode)) << mode;
        EXPECT_EQ(mode == 8 ? 0 : mode, SortModeFromStoredCode(SortModeToStoredCode(mode))) << mode;
    }
    EXPECT_EQ(0, SortModeFromStoredCode(9));
    EXPECT_EQ(0, SortModeToStoredCode(-1));
}

TEST_F(StatusSettingsTest, SaveAndLoadRoundTrip)
{
    g_showMode = 2;
    g_thumbSliderPos = 27;
    // Over 300 characters and partly non-ASCII, so both a fixed-size path buffer and a wrong
    // encoding would show.
    g_lastFolder = u"/home/用户/Pictures/a folder with a very long name " + CString(u'x', 300);
    g_lastAlbumId = 12;
    g_lastDate = u"2009-10-01";
    g_lastPersonId = 4;
    g_sortMode = 4;
    g_pictureExtensions = {u".jpg", u".jpeg", u".png"};
    g_minPictureWidth = 100;
    g_minPictureHeight = 80;
    g_recentTags = {u"家", u"sea", u"mountains"};
    SaveStatusSettings();

    const std::string file = ReadFileBytes(File(u"StatusSetting.ini"));
    EXPECT_NE(std::string::npos, file.find("[SortSetting]\nSort:=7\n"));
    EXPECT_NE(std::string::npos, file.find("[AblumSetting]\nAblum:=12\n"));
    EXPECT_NE(std::string::npos, file.find("FilterStrList:=.jpg/.jpeg/.png/\n"));
    EXPECT_NE(std::string::npos, file.find("[IPCONFIG]\nMAC ADDRESS:="));
    EXPECT_LT(file.find("[IPCONFIG]"), file.find("[TagStrListSetting]")) << "tags are written last";

    const CString folder = g_lastFolder;
    // Cleared so that the values checked below for these globals can come only from the file.
    g_showMode = g_thumbSliderPos = g_lastAlbumId = g_lastPersonId = g_sortMode = 0;
    g_lastFolder.Empty();
    g_recentTags.clear();
    LoadStatusSettings();
    EXPECT_EQ(2, g_showMode);
    EXPECT_EQ(27, g_thumbSliderPos);
    EXPECT_EQ(folder, g_lastFolder) << "long paths are not cut";
    EXPECT_EQ(12, g_lastAlbumId);
    EXPECT_EQ(CString(u"2009-10-01"), g_lastDate);
    EXPECT_EQ(4, g_lastPersonId);
    EXPECT_EQ(4, g_sortMode);
    EXPECT_EQ((std::vector<CString>{u".jpg", u".jpeg", u".png"}), g_pictureExtensions);
    EXPECT_EQ((std::vector<CString>{u"家", u"sea", u"mountains"}), g_recentTags);
}

TEST_F(StatusSettingsTest, CachedMachineIdIsKept)
{
    // The text is not shaped like an address, yet it is returned as stored, and a save must not
    // replace it with the adapter's own.
    WriteStatus("[IPCONFIG]\nMAC ADDRESS:=set by hand\n");
    EXPECT_EQ(CString(u"set by hand"), GetMachineId());
    SaveStatusSettings();
    EXPECT_EQ(CString(u"set by hand"), GetMachineId());
}

TEST(SettingsLists, ParseAndFormat)
{
    // The results are as if one closing slash were dropped and the rest split at slashes, leaving
    // out an empty tail: "a//" becomes "a/" and gives one item, while "a//b/" keeps its empty
    // middle item.
    const struct {
        const char16_t* value;
        std::vector<CString> items;
    } cases[] = {
        {u"", {}},
        {u"/", {}},
        {u".jpg/.jpeg/", {u".jpg", u".jpeg"}},
        {u"a//b/", {u"a", u"", u"b"}},
        {u"a/b", {u"a", u"b"}},
        {u"//", {u""}},
        {u"a//", {u"a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.items, ParseSettingsList(c.value)) << WideToUtf8(c.value);
    EXPECT_EQ(CString(u".jpg/.jpeg/"), FormatSettingsList({u".jpg", u".jpeg"}));
    EXPECT_EQ(CString(), FormatSettingsList({}));
}

// A value grown by a fault to millions of items is read in one pass: start-up must not stall on it.
TEST(SettingsLists, AHugeListIsReadInOnePass)
{
    constexpr int kItems = 1'000'000;
    std::u16string value;
    for (int i = 0; i < kItems; ++i)
        value += u"ab/";
    const std::vector<CString> items = ParseSettingsList(CString(value));
    ASSERT_EQ(static_cast<size_t>(kItems), items.size());
    EXPECT_EQ(CString(u"ab"), items.back());
}

TEST(MachineId, FirstNonLoopbackInterfaceWithAnAddress)
{
    mlt::test::CTempFolder net;
    WriteFileBytes(PathJoin(net.Path(), u"lo/address"), "00:00:00:00:00:00\n");
    // Loopback does not count, so the placeholder is returned.
    EXPECT_EQ(CString(u"unknowuser00"), GetAdapterAddressFrom(net.Path()));
    WriteFileBytes(PathJoin(net.Path(), u"wlan0/address"), "0a:1b:2c:3d:4e:5f\n");
    WriteFileBytes(PathJoin(net.Path(), u"eth0/address"), "00:00:00:00:00:00\n");
    WriteFileBytes(PathJoin(net.Path(), u"docker0/address"), "garbage\n");
    // By name docker0 and eth0 come before wlan0, but neither garbage nor an all-zero address is
    // accepted; the result is upper-cased with dashes for colons.
    EXPECT_EQ(CString(u"0A-1B-2C-3D-4E-5F"), GetAdapterAddressFrom(net.Path()));
    // Sorts before wlan0, so it wins although it was added later.
    WriteFileBytes(PathJoin(net.Path(), u"enp1s0/address"), "52:54:00:12:34:56\n");
    EXPECT_EQ(CString(u"52-54-00-12-34-56"), GetAdapterAddressFrom(net.Path())) << "interfaces taken by name";
    EXPECT_EQ(CString(u"unknowuser00"), GetAdapterAddressFrom(net.File(u"missing")));
}

TEST(PictureFileName, ExtensionsFromTheSettings)
{
    g_pictureExtensions = {u".jpg", u".JPEG", u".png"};
    // Case is ignored on both sides, and the last dot decides: a bare "jpg" fails while ".png"
    // with no stem passes.
    const std::pair<const char16_t*, BOOL> cases[] = {
        {u"photo.jpg", TRUE},
        {u"PHOTO.JPG", TRUE},
        {u"a.b.jpeg", TRUE},
        {u"photo.jpg.txt", FALSE},
        {u"jpg", FALSE},
        {u".png", TRUE},
        {u"noextension", FALSE},
        {u"x.pn", FALSE},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(expected, IsPictureFileName(name)) << WideToUtf8(name);
}

} // namespace
