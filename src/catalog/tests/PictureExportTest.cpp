// The export worker: what each choice of the options writes (name, type, size, quality, metadata), that a failed
// picture stops nothing else, and that no source picture is ever replaced unless its conversion in place asks.

#include "PictureExport.h"
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "CatalogPaths.h"
#include "FailureInjection.h"
#include "FileErrorCause.h"
#include "FileSystem.h"
#include "JpegHead.h"
#include "TestSupport.h"
#include "xImage.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <span>

namespace {

using mlt::test::ReadFileBytes;
using mlt::test::WriteFileBytes;

// An Exif block as a camera puts it first in its file; the export is to carry it over whole.
const std::string kExifSegment = std::string("\xFF\xE1\x00\x1A"
                                             "Exif\0\0"
                                             "II*\0\x08\0\0\0\0\0"
                                             "MLT-CAM\0",
    28);
// The TIFF structure inside it, which is the Exif that every format carries.
const std::string kExifTiff = kExifSegment.substr(10);

// The CRC-32 a PNG chunk ends with, over its type and data.
uint32_t PngChunkCrc(std::string_view bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

uint32_t BigEndian32(std::string_view bytes)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[0])) << 24
        | static_cast<uint32_t>(static_cast<unsigned char>(bytes[1])) << 16
        | static_cast<uint32_t>(static_cast<unsigned char>(bytes[2])) << 8 | static_cast<unsigned char>(bytes[3]);
}

struct PngChunk {
    std::string type;
    std::string data;
};

// The chunks of a PNG file in order; the test fails on a chunk that runs past the end or whose CRC is wrong.
std::vector<PngChunk> PngChunksOf(const std::string& file)
{
    std::vector<PngChunk> chunks;
    const std::string_view bytes(file);
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = BigEndian32(bytes.substr(at));
        if (length > bytes.size() - at - 12) {
            ADD_FAILURE() << "a chunk runs past the end of the file";
            break;
        }
        const std::string_view typeAndData = bytes.substr(at + 4, 4 + length);
        EXPECT_EQ(BigEndian32(bytes.substr(at + 8 + length)), PngChunkCrc(typeAndData)) << typeAndData.substr(0, 4);
        chunks.push_back({std::string(typeAndData.substr(0, 4)), std::string(typeAndData.substr(4))});
        at += 12 + length;
    }
    return chunks;
}

// Gives the file a mode no new file gets and, where this process may, the owner and group of others; whether it
// could give those.
bool MakeOthersOwn(const CString& path, mode_t mode)
{
    EXPECT_EQ(::chmod(WideToUtf8(path).c_str(), mode), 0);
    return ::chown(WideToUtf8(path).c_str(), 4321, 4322) == 0;
}

// The file has the mode and, where MakeOthersOwn could give them, the owner and group it gave.
void ExpectOthersOwn(const CString& path, mode_t mode, bool ownerGiven)
{
    struct stat file {};
    ASSERT_EQ(::stat(WideToUtf8(path).c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 07777, mode);
    if (ownerGiven) {
        EXPECT_EQ(file.st_uid, 4321U);
        EXPECT_EQ(file.st_gid, 4322U);
    }
}

class PictureExportTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        // The desktop's trash of the test, where a conversion in place sends its originals.
        ::setenv("XDG_DATA_HOME", WideToUtf8(DataFolder()).c_str(), 1);
        m_source = PathJoin(Folder(), u"source");
        m_target = PathJoin(Folder(), u"target");
        ASSERT_TRUE(CreateFolder(m_target));
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(WideToUtf8(m_target).c_str(), MNT_DETACH);
        ::unsetenv("XDG_DATA_HOME");
        CatalogFixture::TearDown();
    }

    CString DataFolder() const { return PathJoin(Folder(), u"data"); }
    // The files the trash holds, by name.
    std::set<std::string> Trashed() { return FileNamesIn(PathJoin(DataFolder(), u"Trash/files")); }

    // A 64 × 48 picture; a JPEG gets the Exif block.
    CString Picture(const char16_t* name, int width = 64, int height = 48)
    {
        const CString path = PathJoin(m_source, name);
        WritePicture(path, width, height);
        if (PathExtension(path) == u"jpg") {
            const std::string bytes = ReadFileBytes(path);
            WriteFileBytes(path, bytes.substr(0, 2) + kExifSegment + bytes.substr(2));
        }
        return path;
    }

    ExportResult Export(const ExportSettings& settings, const std::vector<CString>& sources, int quality = 0)
    {
        return CPictureExport(Catalog(), settings, quality).ExportPictures(sources);
    }

    ExportSettings ToTarget() const
    {
        ExportSettings settings;
        settings.path = m_target;
        return settings;
    }

    // A conversion in place of the source folder's pictures: into the type of the row when convertFormat is 1.
    ExportSettings InPlace(int convertFormat, int formatRow, int percent) const
    {
        ExportSettings settings;
        settings.operation = kExportConvertInPlace;
        settings.path = m_source;
        settings.convertFormat = convertFormat;
        settings.formatRow = formatRow;
        settings.percent = percent;
        return settings;
    }

    std::set<std::string> NamesIn(const CString& folder) { return FileNamesIn(folder); }

    bool MountSmallTarget(size_t bytes)
    {
        m_mounted = MountSmallFileSystem(m_target, bytes);
        return m_mounted;
    }

    const CScopedPictureExtensions m_extensions{{u".jpg", u".png", u".gif", u".bmp"}};
    CString m_source;
    CString m_target;
    bool m_mounted = false;
};

struct OptionsCase {
    const char* name;
    int convertFormat;
    int formatRow;
    int sizeMode;
    int percent;
    int width;
    int height;
    const char* writtenName;
    DWORD type;
    DWORD writtenWidth;
    DWORD writtenHeight;
    bool exifKept;
};

class ExportOptionsTest : public PictureExportTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(ExportOptionsTest, WritesTheChosenTypeAndSizeUnderItsName)
{
    const OptionsCase& c = GetParam();
    const CString source = Picture(u"p.jpg", 100, 50);
    ExportSettings settings = ToTarget();
    settings.convertFormat = c.convertFormat;
    settings.formatRow = c.formatRow;
    settings.sizeMode = c.sizeMode;
    settings.percent = c.percent;
    settings.width = c.width;
    settings.height = c.height;
    const ExportResult result = Export(settings, {source});
    ASSERT_EQ(result.written, 1);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(NamesIn(m_target), (std::set<std::string>{c.writtenName}));

    const CString written = PathJoin(m_target, Utf8ToCString(c.writtenName));
    CxImage picture;
    ASSERT_TRUE(picture.Load(WideToUtf8(written).c_str(), c.type));
    EXPECT_EQ(picture.GetType(), c.type);
    EXPECT_EQ(picture.GetWidth(), c.writtenWidth);
    EXPECT_EQ(picture.GetHeight(), c.writtenHeight);
    EXPECT_EQ(ReadFileBytes(written).find(kExifTiff) != std::string::npos, c.exifKept);
    EXPECT_TRUE(IsRegularFile(source)) << "a copy keeps its source";
}

INSTANTIATE_TEST_SUITE_P(Options, ExportOptionsTest,
    ::testing::Values(OptionsCase{"HalfSizeKeepsTypeAndExif", 0, 0, 1, 50, 0, 0, "p.jpg", kImageTypeJpg, 50, 25, true},
        OptionsCase{"SetSizeIgnoresPercent", 0, 0, 0, 50, 30, 40, "p.jpg", kImageTypeJpg, 30, 40, true},
        OptionsCase{"DoubleSize", 0, 0, 1, 200, 0, 0, "p.jpg", kImageTypeJpg, 200, 100, true},
        OptionsCase{"UnchangedIsTheFileItself", 0, 0, 1, 100, 0, 0, "p.jpg", kImageTypeJpg, 100, 50, true},
        OptionsCase{"Png", 1, 3, 1, 100, 0, 0, "p.png", kImageTypePng, 100, 50, true},
        OptionsCase{"Gif", 1, 2, 1, 40, 0, 0, "p.gif", kImageTypeGif, 40, 20, false},
        OptionsCase{"Bmp", 1, 1, 0, 0, 10, 10, "p.bmp", kImageTypeBmp, 10, 10, false},
        OptionsCase{"RowOutsideTheListIsJpeg", 1, 7, 1, 50, 0, 0, "p.jpg", kImageTypeJpg, 50, 25, true}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

TEST_F(PictureExportTest, APngCarriesTheSourcesExifInItsOwnChunkBeforeThePixels)
{
    // Some programs put their XMP segment, another APP1, before the Exif.
    const CString withExif = Picture(u"e.jpg", 100, 50);
    const std::string xmp = std::string("\xFF\xE1\x00\x2B"
                                        "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>",
        45);
    const std::string jpeg = ReadFileBytes(withExif);
    WriteFileBytes(withExif, jpeg.substr(0, 2) + xmp + jpeg.substr(2));
    const CString withoutExif = PathJoin(m_source, u"plain.jpg");
    WritePicture(withoutExif, 100, 50);
    // An Exif segment whose body is no TIFF structure is not carried over.
    const CString brokenExif = PathJoin(m_source, u"broken.jpg");
    WritePicture(brokenExif, 100, 50);
    const std::string broken = ReadFileBytes(brokenExif);
    WriteFileBytes(brokenExif,
        broken.substr(0, 2)
            + std::string("\xFF\xE1\x00\x10"
                          "Exif\0\0"
                          "XX*\0\x08\0\0\0",
                18)
            + broken.substr(2));
    ExportSettings settings = ToTarget();
    settings.convertFormat = 1;
    settings.formatRow = 3;
    settings.percent = 50;
    ASSERT_EQ(Export(settings, {withExif, withoutExif, brokenExif}).written, 3);

    const std::vector<PngChunk> chunks = PngChunksOf(ReadFileBytes(PathJoin(m_target, u"e.png")));
    std::vector<std::string> types;
    for (const PngChunk& chunk : chunks)
        types.push_back(chunk.type);
    const auto exif = std::find(types.begin(), types.end(), "eXIf");
    ASSERT_NE(exif, types.end()) << "no eXIf chunk";
    EXPECT_EQ(std::count(types.begin(), types.end(), "eXIf"), 1);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_LT(exif, std::find(types.begin(), types.end(), "IDAT")) << "eXIf must come before the pixels";
    EXPECT_EQ(types.back(), "IEND");
    EXPECT_EQ(chunks[static_cast<size_t>(exif - types.begin())].data, kExifTiff);

    CxImage picture;
    ASSERT_TRUE(picture.Load(WideToUtf8(PathJoin(m_target, u"e.png")).c_str(), kImageTypePng));
    EXPECT_EQ(picture.GetWidth(), 50U);
    EXPECT_EQ(picture.GetHeight(), 25U);

    for (const char16_t* name : {u"plain.png", u"broken.png"}) {
        for (const PngChunk& chunk : PngChunksOf(ReadFileBytes(PathJoin(m_target, name))))
            EXPECT_NE(chunk.type, "eXIf") << "no Exif to carry gives a PNG without it";
    }
}

TEST(ExportTypeRows, GiveTheSaveTypeAndExtensionOfEachRow)
{
    const std::pair<int, const char16_t*> expected[]
        = {{3, u".jpg"}, {1, u".bmp"}, {2, u".gif"}, {4, u".png"}, {3, u".jpg"}, {3, u".jpg"}};
    const int rows[] = {0, 1, 2, 3, 4, -1};
    for (size_t i = 0; i < std::size(rows); ++i) {
        CString extension;
        BatchConvertExtension(rows[i], &extension);
        EXPECT_EQ(BatchConvertTypeCode(rows[i]), expected[i].first) << rows[i];
        EXPECT_EQ(extension, expected[i].second) << rows[i];
    }
}

TEST_F(PictureExportTest, TheJpegQualityIsTheOneAsked)
{
    const CString source = Picture(u"q.jpg", 320, 240);
    ExportSettings settings = ToTarget();
    settings.percent = 99;
    ASSERT_EQ(Export(settings, {source}, 30).written, 1);
    ASSERT_EQ(Export(settings, {source}, 95).written, 1);
    EXPECT_LT(GetFileSize(PathJoin(m_target, u"q.jpg")), GetFileSize(PathJoin(m_target, u"q (2).jpg")));
}

TEST_F(PictureExportTest, TakenNamesGiveNumberedNamesAndNothingIsReplaced)
{
    const CString source = Picture(u"a.jpg");
    ExportSettings settings = ToTarget();
    settings.convertFormat = 1;
    settings.formatRow = 3;
    WriteFileBytes(PathJoin(m_target, u"a.png"), "another picture");
    ASSERT_EQ(Export(settings, {source}).written, 1);
    EXPECT_EQ(NamesIn(m_target), (std::set<std::string>{"a.png", "a (2).png"}));
    EXPECT_EQ(ReadFileBytes(PathJoin(m_target, u"a.png")), "another picture");

    // With every numbered name taken the picture fails rather than replace one.
    for (int n = 3; n <= 99; ++n) {
        CString name;
        name.Format(u"a (%d).png", n);
        WriteFileBytes(PathJoin(m_target, name), "taken");
    }
    const ExportResult full = Export(settings, {source});
    EXPECT_EQ(full.written, 0);
    ASSERT_EQ(full.failures.size(), 1U);
    EXPECT_EQ(full.failures[0].error, EEXIST);
    EXPECT_EQ(NamesIn(m_target).size(), 99U) << "no temporary file is left";
}

TEST_F(PictureExportTest, NoSourceIsEverReplaced)
{
    const CString jpeg = Picture(u"s.jpg");
    const CString png = Picture(u"s.png");
    const std::string jpegBytes = ReadFileBytes(jpeg);
    const std::string pngBytes = ReadFileBytes(png);

    // Into the sources' own folder, reduced or not.
    ExportSettings intoSourceFolder;
    intoSourceFolder.path = m_source;
    for (const int percent : {50, 100}) {
        intoSourceFolder.percent = percent;
        EXPECT_EQ(Export(intoSourceFolder, {jpeg}).written, 1);
    }
    EXPECT_EQ(ReadFileBytes(jpeg), jpegBytes);
    EXPECT_EQ(NamesIn(m_source), (std::set<std::string>{"s.jpg", "s.png", "s (2).jpg", "s (3).jpg"}));

    // Converted in place to PNG, s.jpg must not take the other source's name.
    EXPECT_EQ(Export(InPlace(1, 3, 100), {jpeg}).written, 1);
    EXPECT_EQ(ReadFileBytes(png), pngBytes);
    EXPECT_FALSE(PathExists(jpeg)) << "converted in place, the source gives way to its conversion";
    EXPECT_EQ(ReadFileBytes(PathJoin(DataFolder(), u"Trash/files/s.jpg")), jpegBytes) << "and goes to the trash";
    EXPECT_TRUE(IsRegularFile(PathJoin(m_source, u"s (2).png")));
}

// One picture saved under a name the user chose: a copy of its file, or a conversion to the type the name asks;
// whatever the name held goes to the trash, and the picture chosen as its own copy stays as it is.
TEST_F(PictureExportTest, SavingOnePictureAsANameCopiesOrConvertsAndTrashesWhatTheNameHeld)
{
    const CString source = Picture(u"p.jpg", 100, 50);
    const std::string sourceBytes = ReadFileBytes(source);
    WriteFileBytes(PathJoin(m_target, u"taken.jpg"), "another picture");
    const struct {
        const char* what;
        CString target;
        DWORD type;
        std::set<std::string> trashed;
    } cases[] = {
        {"a new name of its own type", PathJoin(m_target, u"copy.jpeg"), kImageTypeJpg, {}},
        {"a name of another type", PathJoin(m_target, u"copy.png"), kImageTypePng, {}},
        {"a type the export does not write", PathJoin(m_target, u"copy.tif"), kImageTypeJpg, {}},
        {"a name that holds a file", PathJoin(m_target, u"taken.jpg"), kImageTypeJpg, {"taken.jpg"}},
        {"its own name", source, kImageTypeJpg, {"taken.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            CPictureExport(Catalog(), SaveAsSettings(c.target)).ExportPictureAs(source, c.target), 0);
        CxImage picture;
        ASSERT_TRUE(picture.Load(WideToUtf8(c.target).c_str(), c.type));
        EXPECT_EQ(picture.GetType(), c.type);
        EXPECT_EQ(picture.GetWidth(), 100U);
        if (c.type == kImageTypeJpg) {
            EXPECT_EQ(ReadFileBytes(c.target), sourceBytes) << "a copy of the file as it is";
        }
        EXPECT_EQ(Trashed(), c.trashed);
        EXPECT_EQ(ReadFileBytes(source), sourceBytes);
    }
    EXPECT_EQ(ReadFileBytes(PathJoin(DataFolder(), u"Trash/files/taken.jpg")), "another picture");
    EXPECT_EQ(NamesIn(m_target), (std::set<std::string>{"copy.jpeg", "copy.png", "copy.tif", "taken.jpg"}))
        << "no temporary file is left";
    EXPECT_EQ(NamesIn(m_source), (std::set<std::string>{"p.jpg"}));
}

// A file saved over takes the place of the one the name held with its mode, owner and group: a picture kept from
// others stays so, whatever the source's mode or the program's umask.
TEST_F(PictureExportTest, ASaveAsOverAFileKeepsWhoMayReadIt)
{
    const CString source = Picture(u"p.jpg", 100, 50);
    ASSERT_EQ(::chmod(WideToUtf8(source).c_str(), 0644), 0);
    for (const char16_t* name : {u"private.jpg", u"private.png"}) {
        SCOPED_TRACE(WideToUtf8(name));
        const CString target = PathJoin(m_target, name);
        WriteFileBytes(target, "a picture of one's own");
        const bool ownerGiven = MakeOthersOwn(target, 0600);
        ASSERT_EQ(
            CPictureExport(Catalog(), SaveAsSettings(target)).ExportPictureAs(source, target), 0);
        ExpectOthersOwn(target, 0600, ownerGiven);
    }
}

TEST_F(PictureExportTest, ASaveAsThatFailsLeavesWhatTheNameHeld)
{
    const CString source = Picture(u"p.jpg", 400, 300);
    const CString taken = PathJoin(m_target, u"taken.bmp");
    if (!MountSmallTarget(16 * 1024))
        GTEST_SKIP() << "this machine cannot mount a small file system";
    WriteFileBytes(taken, "another picture");
    // A BMP of 400 × 300 takes 360 kB: no room for it.
    EXPECT_EQ(
        CPictureExport(Catalog(), SaveAsSettings(taken)).ExportPictureAs(source, taken), ENOSPC);
    EXPECT_EQ(ReadFileBytes(taken), "another picture");
    EXPECT_EQ(NamesIn(m_target), (std::set<std::string>{"taken.bmp"})) << "no temporary file is left";
    EXPECT_TRUE(Trashed().empty());
}

// A name the user chose that a folder holds is no file to replace: the folder stays with its pictures, whether the
// picture would be copied or converted.
TEST_F(PictureExportTest, ASaveAsOntoAFolderLeavesTheFolderWithItsPictures)
{
    const CString source = Picture(u"p.jpg", 100, 50);
    for (const char16_t* name : {u"album.jpg", u"album.png"}) {
        const CString folder = PathJoin(m_target, name);
        WriteFileBytes(PathJoin(folder, u"inside.jpg"), "a picture in the folder");
        EXPECT_EQ(CPictureExport(Catalog(), SaveAsSettings(folder)).ExportPictureAs(source, folder),
            EISDIR);
        EXPECT_EQ(ReadFileBytes(PathJoin(folder, u"inside.jpg")), "a picture in the folder");
        EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"inside.jpg"})) << "no temporary file is left";
    }
    EXPECT_EQ(NamesIn(m_target), (std::set<std::string>{"album.jpg", "album.png"}));
    EXPECT_TRUE(Trashed().empty());
}

struct InPlaceCase {
    const char* name;
    int convertFormat;
    int percent;
    const char* written;
    DWORD type;
};

class ConversionInPlaceTest : public PictureExportTest, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(ConversionInPlaceTest, ThePictureKeepsItsRowsUnderItsNewFileAndTheOriginalGoesToTheTrash)
{
    const InPlaceCase& c = GetParam();
    const CString source = Picture(u"p.jpg", 80, 60);
    const std::string original = ReadFileBytes(source);
    const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE);
    ASSERT_GT(pictureId, 0);
    // The size its thumbnail gives, as the thumbnail worker stores it.
    Catalog().Execute(u"update PICTURE_INFO set PIC_NWIDTH = 80, PIC_NHIGTH = 60 where PIC_ID = ?", {pictureId});
    CCacheEditor().SetPictureThumbnailRange(pictureId, 0, 0, 80, 60);
    AlbumRecord album;
    album.name = u"walks";
    ASSERT_GT(Catalog().CreateAlbum(album), 0);
    Catalog().ApplyDropToNode({DropItem{.id = pictureId}}, u"walks", -1, 1);
    ASSERT_EQ(1, Catalog().SetPicturesTag({pictureId}, u"hill"));
    Catalog().Execute(u"insert into PIC_PER_RELATION (ID, PIC_ID, PIC_PER_POSX1, PIC_PER_POSY1, PIC_PER_POSX2, "
                      u"PIC_PER_POSY2) values (9, ?, 20, 10, 40, 30)",
        {pictureId});
    CCacheEditor().AddFace({9, pictureId, 0, 20, 10, 40, 30});
    const std::vector<std::string> rowsBefore = Rows("select PIC_ID, PIC_DIR_ID, PIC_TAG_ID from PICTURE_INFO");
    const bool ownerGiven = MakeOthersOwn(source, 0640);

    const ExportResult result = Export(InPlace(c.convertFormat, 3, c.percent), {source});
    ASSERT_EQ(result.written, 1);

    const CString written = PathJoin(m_source, Utf8ToCString(c.written));
    EXPECT_EQ(NamesIn(m_source), (std::set<std::string>{c.written}));
    CxImage picture;
    ASSERT_TRUE(picture.Load(WideToUtf8(written).c_str(), c.type));
    const int width = static_cast<int>(picture.GetWidth());
    EXPECT_EQ(width, 80 * c.percent / 100);
    EXPECT_EQ(ReadFileBytes(PathJoin(DataFolder(), u"Trash/files/p.jpg")), original);
    EXPECT_TRUE(IsRegularFile(PathJoin(DataFolder(), u"Trash/info/p.jpg.trashinfo")));
    // The conversion keeps the original's mode, owner and group.
    ExpectOthersOwn(written, 0640, ownerGiven);

    EXPECT_EQ(Rows("select PIC_ID, PIC_DIR_ID, PIC_TAG_ID from PICTURE_INFO"), rowsBefore) << "no row came or went";
    EXPECT_EQ(Catalog().GetPicturePath(pictureId), written);
    EXPECT_EQ(Catalog().GetPictureIdByPath(written), pictureId);
    EXPECT_EQ(Int("select PIC_NWIDTH from PICTURE_INFO where PIC_ID = ?", {pictureId}), width);
    EXPECT_EQ(CachedValues(g_pictureIdToAlbumIds, pictureId).size(), 1U);
    const int scaled = c.percent / 50;
    EXPECT_EQ(Rows("select PIC_PER_POSX1, PIC_PER_POSY1, PIC_PER_POSX2, PIC_PER_POSY2 from PIC_PER_RELATION"),
        (std::vector<std::string>{std::to_string(20 * scaled / 2) + "|" + std::to_string(10 * scaled / 2) + "|"
            + std::to_string(40 * scaled / 2) + "|" + std::to_string(30 * scaled / 2)}));
    {
        CCacheReadLock lock;
        ASSERT_TRUE(g_pictureInfoCache.contains(pictureId));
        EXPECT_EQ(g_pictureInfoCache.at(pictureId)->width, width);
        const auto face = g_facesByPicture.find(pictureId);
        ASSERT_NE(face, g_facesByPicture.end());
        EXPECT_EQ(face->second->x2, 40 * scaled / 2);
        if (written != source) {
            EXPECT_FALSE(g_pictureIdByPath.PictureOf(PicturePathKey(source)).has_value());
        }
    }
    ExpectCacheInvariants();
}

INSTANTIATE_TEST_SUITE_P(Conversions, ConversionInPlaceTest,
    ::testing::Values(InPlaceCase{"ToPngAtItsSize", 1, 100, "p.png", kImageTypePng},
        InPlaceCase{"ToPngAtHalfSize", 1, 50, "p.png", kImageTypePng},
        InPlaceCase{"ItsOwnTypeAtHalfSize", 0, 50, "p.jpg", kImageTypeJpg}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

TEST_F(PictureExportTest, AConversionInPlaceThatFailsLeavesTheOriginalAndItsRowAsTheyWere)
{
    enum class Fault { NoTrash, FullDisk };
    const struct {
        const char* name;
        Fault fault;
        int error;
    } cases[] = {
        // The trash cannot be made on a read-only disk: the original is not given up for a conversion.
        {"no trash", Fault::NoTrash, EROFS},
        // The mount comes last: where mounting is refused the test ends there.
        {"no room for the conversion", Fault::FullDisk, ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CMountGuard> mount;
        if (c.fault == Fault::FullDisk) {
            ASSERT_TRUE(CreateFolder(m_source));
            if (!MountSmallFileSystem(m_source, 64 * 1024))
                GTEST_SKIP() << "this machine cannot mount a small file system";
            mount.emplace(m_source);
        }
        const CString source = Picture(u"p.jpg", 400, 300);
        const std::string original = ReadFileBytes(source);
        const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE);
        ASSERT_GT(pictureId, 0);
        const std::vector<std::string> rowsBefore = Rows("select * from PICTURE_INFO");
        if (c.fault == Fault::NoTrash) {
            ASSERT_TRUE(CreateFolder(DataFolder()));
            if (!MountReadOnly(DataFolder()))
                GTEST_SKIP() << "this machine cannot mount a folder read-only";
            mount.emplace(DataFolder());
        }

        // BMP: 360 kB for 400 × 300
        const ExportResult result = Export(InPlace(1, 1, 100), {source});
        EXPECT_EQ(result.written, 0);
        ASSERT_EQ(result.failures.size(), 1U);
        EXPECT_EQ(result.failures[0].error, c.error);
        EXPECT_EQ(NamesIn(m_source), (std::set<std::string>{"p.jpg"})) << "no conversion nor temporary file is left";
        EXPECT_EQ(ReadFileBytes(source), original);
        EXPECT_EQ(Rows("select * from PICTURE_INFO"), rowsBefore);
        EXPECT_EQ(Catalog().GetPictureIdByPath(source), pictureId);
        mount.reset();
        Catalog().Execute(u"delete from PICTURE_INFO");
        EmptyCatalogCaches();
        std::filesystem::remove_all(ToFsPath(m_source));
        std::filesystem::remove_all(ToFsPath(DataFolder()));
    }
}

// Whatever moment a crash or a power cut stops a replacement at, the replaced file is whole under its name, or its
// whole successor is there and the file lies in the trash: never is it in the trash alone, nor anywhere.
TEST_F(PictureExportTest, AReplacedFileIsUnderItsNameOrInTheTrashAtEveryMoment)
{
    enum class Replacement { SaveAsCopy, SaveAsConversion, ConversionInPlace };
    const struct {
        const char* what;
        Replacement replacement;
        const char16_t* replacedName;
    } cases[] = {
        {"a copy saved over a file", Replacement::SaveAsCopy, u"taken.jpg"},
        {"a conversion saved over a file", Replacement::SaveAsConversion, u"taken.bmp"},
        {"a picture converted in place at half its size", Replacement::ConversionInPlace, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CString source = Picture(u"p.jpg", 80, 60);
        const CString replaced = c.replacedName != nullptr ? PathJoin(m_target, c.replacedName) : source;
        if (replaced != source)
            WriteFileBytes(replaced, "another picture");
        const std::string original = ReadFileBytes(replaced);
        const auto replace = [&] {
            if (c.replacement == Replacement::ConversionInPlace) {
                Export(InPlace(0, 0, 50), {source});
            } else {
                CPictureExport(Catalog(), SaveAsSettings(replaced)).ExportPictureAs(source, replaced);
            }
        };
        struct Moment {
            std::optional<std::string> underName;
            bool inTrash = false;
            bool operator==(const Moment&) const = default;
        };
        const auto now = [&] {
            Moment moment;
            if (std::string bytes; ReadWholeFile(replaced, bytes))
                moment.underName = std::move(bytes);
            for (const std::string& name : Trashed()) {
                std::string bytes;
                moment.inTrash = moment.inTrash
                    || (ReadWholeFile(PathJoin(DataFolder(), u"Trash/files/" + Utf8ToCString(name)), bytes)
                        && bytes == original);
            }
            return moment;
        };
        std::vector<Moment> moments;
        const mlt::test::TracedRun run = mlt::test::StopBeforeEachSystemCall(replace, [&] {
            if (Moment moment = now(); moments.empty() || !(moments.back() == moment))
                moments.push_back(std::move(moment));
        });
        if (run == mlt::test::TracedRun::Untraceable)
            GTEST_SKIP() << "this machine does not let a test follow its child's system calls";
        ASSERT_EQ(mlt::test::TracedRun::Ended, run) << "the replacement ended in its child";

        const Moment end = now();
        ASSERT_TRUE(end.underName.has_value() && end.underName != original) << "the file was replaced in the end";
        EXPECT_TRUE(end.inTrash);
        for (size_t i = 0; i < moments.size(); ++i) {
            const Moment& moment = moments[i];
            EXPECT_TRUE(moment.underName == original || (moment.underName == end.underName && moment.inTrash))
                << "moment " << i << ": " << (moment.underName ? "another file" : "nothing") << " under its name, "
                << (moment.inTrash ? "" : "not ") << "in the trash";
        }
        std::filesystem::remove_all(ToFsPath(DataFolder()));
        std::filesystem::remove_all(ToFsPath(m_source));
        std::filesystem::remove_all(ToFsPath(m_target));
        ASSERT_TRUE(CreateFolder(m_target));
    }
}

// Whatever moment a crash stops a conversion under a new name at, the picture's row names a file that is there, the
// original or its conversion: a row left naming nothing would be taken by the next scan for a picture deleted, and
// its albums, tags and faces would go with it.
TEST_F(PictureExportTest, AConvertedPicturesRowNamesAFileThatIsThereAtEveryMoment)
{
    const CString source = Picture(u"p.jpg", 80, 60);
    const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE);
    ASSERT_GT(pictureId, 0);
    const auto rowName = [&] { return Rows("select PIC_FILENAME from PICTURE_INFO where PIC_ID = ?", {pictureId}); };
    std::set<std::string> namedButMissing;
    const mlt::test::TracedRun run = mlt::test::StopBeforeEachSystemCall(
        [&] { Export(InPlace(1, 3, 100), {source}); },
        [&] {
            for (const std::string& name : rowName())
                if (!IsRegularFile(PathJoin(m_source, Utf8ToCString(name))))
                    namedButMissing.insert(name);
        });
    if (run == mlt::test::TracedRun::Untraceable)
        GTEST_SKIP() << "this machine does not let a test follow its child's system calls";
    ASSERT_EQ(mlt::test::TracedRun::Ended, run) << "the conversion ended in its child";

    EXPECT_EQ(rowName(), std::vector<std::string>{"p.png"}) << "the row follows the conversion in the end";
    EXPECT_EQ(NamesIn(m_source), (std::set<std::string>{"p.png"}));
    EXPECT_TRUE(namedButMissing.empty()) << "the row named a file that was not there: " << *namedButMissing.begin();
}

// An original that cannot leave its name (an immutable file, which even the superuser may not remove) leaves the
// conversion to another name undone: the conversion gone, the row back on the original, nothing in the trash.
TEST_F(PictureExportTest, AConversionWhoseOriginalCannotLeaveItsNameIsUndone)
{
    const CString source = Picture(u"p.jpg", 80, 60);
    const std::string original = ReadFileBytes(source);
    const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE);
    ASSERT_GT(pictureId, 0);
    if (!mlt::test::SetImmutable(WideToUtf8(source), true))
        GTEST_SKIP() << "this file system or process cannot make a file immutable";

    const ExportResult result = Export(InPlace(1, 3, 100), {source});
    mlt::test::SetImmutable(WideToUtf8(source), false);

    EXPECT_EQ(result.written, 0);
    ASSERT_EQ(result.failures.size(), 1U);
    EXPECT_EQ(result.failures[0].error, EPERM);
    EXPECT_EQ(NamesIn(m_source), (std::set<std::string>{"p.jpg"}));
    EXPECT_TRUE(ReadFileBytes(source) == original);
    EXPECT_TRUE(Trashed().empty());
    EXPECT_EQ(Rows("select PIC_FILENAME from PICTURE_INFO where PIC_ID = ?", {pictureId}),
        std::vector<std::string>{"p.jpg"});
}

// The catalogue that cannot follow a conversion in place leaves it undone: the original back under its name and
// out of the trash, the conversion gone, the rows as they were.
TEST_F(PictureExportTest, AConversionInPlaceTheCatalogueCannotFollowIsUndone)
{
    const struct {
        const char* what;
        int convertFormat;
        int percent;
    } cases[] = {
        {"under its own name at half its size", 0, 50},
        {"to PNG under a name of its own", 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CString source = Picture(u"p.jpg", 80, 60);
        const std::string original = ReadFileBytes(source);
        const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE);
        ASSERT_GT(pictureId, 0);
        Catalog().Execute(u"update PICTURE_INFO set PIC_NWIDTH = 80, PIC_NHIGTH = 60 where PIC_ID = ?", {pictureId});
        const std::vector<std::string> rowsBefore = Rows("select * from PICTURE_INFO");

        ExportResult result;
        {
            CFailingCatalog failing;
            failing.DenyReading("PICTURE_INFO", "PIC_NWIDTH");
            result = CPictureExport(failing, InPlace(c.convertFormat, 3, c.percent))
                         .ExportPictures({source});
        }
        EXPECT_EQ(result.written, 0);
        ASSERT_EQ(result.failures.size(), 1U);
        EXPECT_EQ(result.failures[0].error, EIO);
        EXPECT_EQ(NamesIn(m_source), (std::set<std::string>{"p.jpg"})) << "no conversion nor temporary file is left";
        EXPECT_TRUE(ReadFileBytes(source) == original) << "the original is back under its name";
        EXPECT_TRUE(Trashed().empty());
        EXPECT_TRUE(FileNamesIn(PathJoin(DataFolder(), u"Trash/info")).empty());
        EXPECT_EQ(Rows("select * from PICTURE_INFO"), rowsBefore);
        EXPECT_EQ(Catalog().GetPictureIdByPath(source), pictureId);
        Catalog().Execute(u"delete from PICTURE_INFO");
        EmptyCatalogCaches();
        std::filesystem::remove_all(ToFsPath(m_source));
        std::filesystem::remove_all(ToFsPath(DataFolder()));
    }
}

// A JPEG cut short (a copy or a download that stopped) still decodes, its missing part grey: a conversion that gives
// up the original refuses it, naming the cause, and leaves it as it was; one that keeps the original goes on.
TEST_F(PictureExportTest, AJpegCutShortIsConvertedOnlyIntoACopy)
{
    const CString source = Picture(u"cut.jpg", 400, 300);
    std::string bytes = ReadFileBytes(source);
    // Its scans stop before the last quarter of the picture.
    bytes.resize(bytes.size() * 3 / 4);
    WriteFileBytes(source, bytes);
    ASSERT_FALSE(JpegReachesItsEnd(std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size())));
    const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE);
    const std::vector<std::string> rowsBefore = Rows("select * from PICTURE_INFO");

    ExportSettings moveReduced = ToTarget();
    moveReduced.operation = kExportMove;
    moveReduced.percent = 50;
    ExportSettings copyReduced = ToTarget();
    copyReduced.percent = 50;
    const struct {
        const char* what;
        ExportSettings settings;
        bool refused;
    } cases[] = {
        {"converted in place to PNG", InPlace(1, 3, 100), true},
        {"converted in place at half its size", InPlace(0, 0, 50), true},
        {"moved at half its size", moveReduced, true},
        {"copied at half its size", copyReduced, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportResult result = Export(c.settings, {source});
        EXPECT_TRUE(ReadFileBytes(source) == bytes) << "the picture stays as it was";
        EXPECT_EQ(NamesIn(m_source), (std::set<std::string>{"cut.jpg"}));
        EXPECT_TRUE(Trashed().empty());
        EXPECT_EQ(Rows("select * from PICTURE_INFO"), rowsBefore);
        EXPECT_EQ(Catalog().GetPicturePath(pictureId), source);
        if (!c.refused) {
            EXPECT_EQ(result.written, 1);
            EXPECT_EQ(NamesIn(m_target), (std::set<std::string>{"cut.jpg"}));
            continue;
        }
        EXPECT_EQ(result.written, 0);
        ASSERT_EQ(result.failures.size(), 1U);
        EXPECT_EQ(result.failures[0].error, kPictureCutShort);
        EXPECT_TRUE(NamesIn(m_target).empty());
    }
    // Saved under another name, it is a copy too.
    const CString copy = PathJoin(m_target, u"copy.png");
    EXPECT_EQ(CPictureExport(Catalog(), SaveAsSettings(copy)).ExportPictureAs(source, copy), 0);
    EXPECT_TRUE(ReadFileBytes(source) == bytes);
}

// A move converts its picture into another disk's folder and then deletes the source: the conversion is under its
// name on that disk, as a power cut right after the move would leave it, before the source goes.
TEST_F(PictureExportTest, AMovedConversionIsOnItsDiskBeforeItsSourceGoes)
{
    mlt::test::CTestMount disk(m_target);
    if (!disk.OnDiskImage(8 << 20))
        GTEST_SKIP() << "disk images cannot be made or mounted here";
    const CString source = Picture(u"m.jpg", 80, 60);
    ExportSettings settings = ToTarget();
    settings.operation = kExportMove;
    settings.percent = 50;

    ASSERT_EQ(Export(settings, {source}).written, 1);
    ASSERT_FALSE(PathExists(source));
    mlt::test::CPowerCutView afterPowerCut;
    ASSERT_TRUE(afterPowerCut.Of(disk));

    EXPECT_EQ(NamesIn(afterPowerCut.Folder()), (std::set<std::string>{"m.jpg"}));
    EXPECT_TRUE(ReadFileBytes(PathJoin(afterPowerCut.Folder(), u"m.jpg"))
        == ReadFileBytes(PathJoin(m_target, u"m.jpg")));
}

TEST_F(PictureExportTest, AMoveTakesTheCataloguedPictureAlongOrKeepsItsSourceWhenItFails)
{
    const CString source = Picture(u"m.jpg");
    const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE);
    ExportSettings settings = ToTarget();
    settings.operation = kExportMove;
    ASSERT_EQ(Export(settings, {source}).written, 1);
    EXPECT_FALSE(PathExists(source));
    EXPECT_EQ(Catalog().GetPicturePath(pictureId), PathJoin(m_target, u"m.jpg"));

    // A reduced move into a folder it may not write to leaves the source where it was.
    const CString second = Picture(u"n.jpg");
    settings.percent = 50;
    ASSERT_EQ(::chmod(WideToUtf8(m_target).c_str(), 0500), 0);
    std::optional<ExportResult> result;
    mlt::test::RunWithPermissionsEnforced([&] { result = Export(settings, {second}); });
    ::chmod(WideToUtf8(m_target).c_str(), 0700);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->written, 0);
    EXPECT_TRUE(IsRegularFile(second));
}

// A picture moved as it is stays the same file wherever it lands, with what other programs keep beside its bytes
// and whose it is, also where its name is taken or the catalogue does not know it.
TEST_F(PictureExportTest, AMoveAsItIsKeepsTheFileItselfUnderAFreeName)
{
    const std::string comment = "harbour at dawn";
    const struct {
        const char* what;
        bool catalogued;
        bool nameTaken;
        const char16_t* landsAs;
    } cases[] = {
        {"a picture the catalogue does not know", false, false, u"m.jpg"},
        {"a catalogued picture whose name is taken", true, true, u"m (2).jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CString source = Picture(u"m.jpg");
        const std::string bytes = ReadFileBytes(source);
        const std::string native = WideToUtf8(source);
        if (::setxattr(native.c_str(), "user.xdg.comment", comment.data(), comment.size(), 0) != 0)
            GTEST_SKIP() << "the file system keeps no extended attributes here";
        const bool ownerGiven = MakeOthersOwn(source, 0640);
        struct stat before {};
        ASSERT_EQ(::stat(native.c_str(), &before), 0);
        if (c.catalogued) {
            ASSERT_GT(Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE), 0);
        }
        if (c.nameTaken)
            WriteFileBytes(PathJoin(m_target, u"m.jpg"), "another picture");
        ExportSettings settings = ToTarget();
        settings.operation = kExportMove;

        const ExportResult result = Export(settings, {source});
        EXPECT_EQ(result.written, 1);
        EXPECT_TRUE(result.failures.empty());
        EXPECT_FALSE(PathExists(source));
        const CString moved = PathJoin(m_target, c.landsAs);
        EXPECT_EQ(ReadFileBytes(moved), bytes);
        std::string kept(64, '\0');
        const ssize_t size = ::getxattr(WideToUtf8(moved).c_str(), "user.xdg.comment", kept.data(), kept.size());
        kept.resize(size < 0 ? 0 : static_cast<size_t>(size));
        EXPECT_EQ(kept, comment);
        ExpectOthersOwn(moved, 0640, ownerGiven);
        struct stat after {};
        ASSERT_EQ(::stat(WideToUtf8(moved).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "on one file system the file itself moves, nothing is copied";
        if (c.nameTaken) {
            EXPECT_EQ(ReadFileBytes(PathJoin(m_target, u"m.jpg")), "another picture");
        }
        std::filesystem::remove_all(ToFsPath(m_target));
        ASSERT_TRUE(CreateFolder(m_target));
    }
}

TEST_F(PictureExportTest, AMoveWhoseSourceCannotGoLeavesNoCopyBehind)
{
    const CString source = Picture(u"m.jpg");
    const std::string bytes = ReadFileBytes(source);
    const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE);
    if (!MountReadOnly(m_source))
        GTEST_SKIP() << "this machine cannot mount a folder read-only";
    const CMountGuard mount(m_source);
    ExportSettings settings = ToTarget();
    settings.operation = kExportMove;
    // As it is, with its rows, and reduced on its way.
    for (const int percent : {100, 50}) {
        SCOPED_TRACE(percent);
        settings.percent = percent;
        const ExportResult result = Export(settings, {source});
        EXPECT_EQ(result.written, 0);
        ASSERT_EQ(result.failures.size(), 1U);
        EXPECT_EQ(result.failures[0].error, EROFS);
        EXPECT_TRUE(NamesIn(m_target).empty()) << "a failed move leaves the files as they were";
        EXPECT_EQ(ReadFileBytes(source), bytes);
        EXPECT_EQ(Catalog().GetPicturePath(pictureId), source);
    }
}

TEST_F(PictureExportTest, AMoveIntoThePicturesOwnFolderChangesNothing)
{
    const CString source = Picture(u"m.jpg");
    const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(source), FALSE, FALSE);
    const std::string bytes = ReadFileBytes(source);
    const std::vector<std::string> rows = Rows("select * from PICTURE_INFO");
    ExportSettings settings;
    settings.path = m_source;
    settings.operation = kExportMove;
    // As it is, and reduced on its way: neither takes a "(2)" name beside the picture or strands its row.
    for (const int percent : {100, 50}) {
        SCOPED_TRACE(percent);
        settings.percent = percent;
        const ExportResult result = Export(settings, {source});
        EXPECT_TRUE(result.failures.empty());
        EXPECT_EQ((std::set<std::string>{"m.jpg"}), NamesIn(m_source));
        EXPECT_EQ(bytes, ReadFileBytes(source));
        EXPECT_EQ(source, Catalog().GetPicturePath(pictureId));
        EXPECT_EQ(rows, Rows("select * from PICTURE_INFO"));
    }
}

enum class ExportStop { MissingSource, UnreadablePicture, NoPermission, FullDisk };

struct ExportStopCase {
    ExportStop stop;
    const char* name;
    // -1: fewer than all.
    int written;
    int error;
};

class ExportStopTest : public PictureExportTest, public ::testing::WithParamInterface<ExportStopCase> {};

TEST_P(ExportStopTest, AFailedPictureIsReportedAndTheOthersGoOn)
{
    const ExportStopCase& c = GetParam();
    std::vector<CString> sources{Picture(u"1.jpg", 400, 300), Picture(u"2.jpg", 400, 300), Picture(u"3.jpg", 400, 300)};
    switch (c.stop) {
    case ExportStop::MissingSource:
        ASSERT_TRUE(DeleteFile(sources[1]));
        break;
    case ExportStop::UnreadablePicture:
        WriteFileBytes(sources[1], "not a picture");
        break;
    case ExportStop::NoPermission:
        ASSERT_EQ(::chmod(WideToUtf8(m_target).c_str(), 0500), 0);
        break;
    case ExportStop::FullDisk:
        // Room for one reduced picture of six pages, not two: which of the pictures written at once fills the
        // disk is up to the threads.
        if (!MountSmallTarget(8 * 4096))
            GTEST_SKIP() << "this machine cannot mount a small file system";
        break;
    }
    ExportSettings settings = ToTarget();
    settings.convertFormat = 1;
    settings.formatRow = 1; // BMP: 4 pages for a 100 × 75 picture
    settings.percent = 25;
    std::optional<ExportResult> result;
    mlt::test::RunWithPermissionsEnforced([&] { result = Export(settings, sources); });
    ::chmod(WideToUtf8(m_target).c_str(), 0700);
    ASSERT_TRUE(result);
    if (c.written >= 0) {
        EXPECT_EQ(result->written, c.written);
    }
    EXPECT_LT(result->written, 3);
    EXPECT_EQ(result->failures.size(), static_cast<size_t>(3 - result->written));
    for (const ExportFailure& failure : result->failures)
        EXPECT_EQ(failure.error, c.error) << WideToUtf8(failure.source);
    EXPECT_EQ(NamesIn(m_target).size(), static_cast<size_t>(result->written)) << "no half or hidden file is left";
    for (const std::string& name : NamesIn(m_target))
        EXPECT_EQ(GetFileSize(PathJoin(m_target, Utf8ToCString(name))), 54 + 300 * 75) << name;
}

INSTANTIATE_TEST_SUITE_P(Stops, ExportStopTest,
    ::testing::Values(ExportStopCase{ExportStop::MissingSource, "MissingSource", 2, ENOENT},
        ExportStopCase{ExportStop::UnreadablePicture, "UnreadablePicture", 2, EILSEQ},
        ExportStopCase{ExportStop::NoPermission, "NoPermission", 0, EACCES},
        ExportStopCase{ExportStop::FullDisk, "FullDisk", -1, ENOSPC}),
    [](const ::testing::TestParamInfo<ExportStopCase>& info) { return std::string(info.param.name); });

// The pictures already in hand when the cancel comes are finished on their threads; none is started after it.
TEST_F(PictureExportTest, ACancelStopsBeforeTheNextPicture)
{
    std::vector<CString> sources;
    for (const char16_t* name : {u"1.jpg", u"2.jpg", u"3.jpg", u"4.jpg", u"5.jpg", u"6.jpg", u"7.jpg", u"8.jpg"})
        sources.push_back(Picture(name));
    windows.cancelAfterSteps = 0;
    ExportSettings settings = ToTarget();
    settings.percent = 50;
    const ExportResult result = Export(settings, sources);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.written, 0);
    EXPECT_TRUE(result.failures.empty()) << "a picture not started did not fail";
    EXPECT_TRUE(NamesIn(m_target).empty());
}

} // namespace
