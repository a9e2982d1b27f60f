/*
 * Tests CExifReader on small JPEG files built in memory, from a complete camera record to damaged
 * blocks and files. CExifBuilder lays out the directories, Segment and JpegFile wrap them into a
 * file, and CExifRead runs the reader and keeps the record, the error text and the sections for
 * the checks. Two kinds of failure are told apart: a broken Exif block leaves the read successful,
 * with isExif false and a text set, whereas a broken file makes the read itself return false.
 */
#include "ExifReader.h"
#include "ExifBuilder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace mlt::test;

namespace {

// Runs a reader over the bytes of a file held in memory; the reader lives as long as this object, as the
// record's thumbnail pointer needs.
class CExifRead {
public:
    // The stream works on this object's own buffer and is closed before the constructor ends. m_ok
    // stays false if the stream cannot be opened. The default flag 1 has comments and the Exif
    // block decoded.
    explicit CExifRead(Bytes file, int flags = 1) : m_file(std::move(file)), m_reader(&m_info)
    {
        std::FILE* stream = fmemopen(m_file.data(), m_file.size(), "rb");
        m_ok = stream != nullptr && m_reader.ReadJpegSections(stream, flags);
        if (stream != nullptr)
            std::fclose(stream);
    }

    bool Ok() const { return m_ok; }
    const ExifInfo& Info() const { return m_info; }
    std::string Error() const { return m_reader.GetErrorText(); }
    const CExifReader& Reader() const { return m_reader; }

private:
    Bytes m_file;
    // Declared before m_reader, which is given its address: members are initialised in this order,
    // so the record is already cleared when the reader is constructed.
    ExifInfo m_info{};
    CExifReader m_reader;
    bool m_ok = false;
};

Bytes ExifSegment(const CExifBuilder& exif)
{
    return Segment(0xE1, exif.ExifPayload());
}

// Every field the reader fills, in IFD0, an Exif directory below it, and IFD1 with a thumbnail. As cameras do,
// IFD1 repeats make, model, orientation and resolution with the thumbnail's values, which must not win.
CExifBuilder FullCamera(bool bigEndian)
{
    // Directory 0 is IFD0 and needs no AddDirectory. The other two are reached through links: a
    // tag entry for the Exif directory and the next-directory link for IFD1.
    CExifBuilder exif(bigEndian);
    const int exifDirectory = exif.AddDirectory();
    const int thumbnailDirectory = exif.AddDirectory();
    exif.AddAscii(0, 0x10F, "Maker Optical");
    exif.AddAscii(0, 0x110, "Model X100");
    exif.AddShort(0, 0x112, 6);
    // Different x and y resolutions let the test notice if the two are swapped.
    exif.AddRational(0, 0x11A, 72, 1);
    exif.AddRational(0, 0x11B, 300, 1);
    exif.AddShort(0, 0x128, 2);
    exif.AddDirectoryLink(0, 0x8769, exifDirectory);
    exif.LinkNext(0, thumbnailDirectory);

    exif.AddRational(exifDirectory, 0x829A, 1, 250);
    exif.AddRational(exifDirectory, 0x829D, 28, 10);
    exif.AddShort(exifDirectory, 0x8822, 2);
    exif.AddShort(exifDirectory, 0x8827, 400);
    exif.AddUndefined(exifDirectory, 0x9000, {'0', '2', '2', '0'});
    exif.AddAscii(exifDirectory, 0x9003, "2009:05:17 14:03:21");
    exif.AddRational(exifDirectory, 0x9102, 4, 1);
    // The last argument marks the rational as signed, which the negative numerator needs.
    exif.AddRational(exifDirectory, 0x9203, -15, 10, true);
    exif.AddRational(exifDirectory, 0x9204, -2, 3, true);
    exif.AddRational(exifDirectory, 0x9206, 35, 10);
    exif.AddShort(exifDirectory, 0x9207, 5);
    exif.AddShort(exifDirectory, 0x9208, 1);
    exif.AddShort(exifDirectory, 0x9209, 0x19);
    exif.AddRational(exifDirectory, 0x920A, 63, 10);
    // Deliberately unlike the 640 x 480 of the frame header, so the test can tell which of the two
    // sizes ends up in width and height.
    exif.AddLong(exifDirectory, 0xA002, 3000);
    exif.AddLong(exifDirectory, 0xA003, 2000);
    exif.AddRational(exifDirectory, 0xA20E, 4000, 1);
    exif.AddRational(exifDirectory, 0xA20F, 4000, 1);
    exif.AddShort(exifDirectory, 0xA210, 2);
    exif.AddShort(exifDirectory, 0xA403, 1);

    exif.AddAscii(thumbnailDirectory, 0x10F, "Thumbnail maker");
    exif.AddAscii(thumbnailDirectory, 0x110, "Thumbnail model");
    exif.AddShort(thumbnailDirectory, 0x112, 1);
    exif.AddRational(thumbnailDirectory, 0x11A, 180, 1);
    exif.AddRational(thumbnailDirectory, 0x11B, 180, 1);
    // Unit 3 would give 0.3937 instead of the 1.0 that the test expects from IFD0.
    exif.AddShort(thumbnailDirectory, 0x128, 3);
    // The test checks the size of 9 and the first and last byte, so a change here must be carried
    // over to it.
    exif.SetThumbnail(thumbnailDirectory, {0xFF, 0xD8, 0xFF, 0xDB, 1, 2, 3, 0xFF, 0xD9});
    return exif;
}

// A Motorola block whose IFD0 links an Exif directory from each of its entries, each lying inside the entry
// that links it and running to the block's end over the entries after it: a few kilobytes that make a walk of
// every directory read a quadratic number of entries, all of them well formed.
Bytes OverlappingDirectories(int links)
{
    // The first entry follows the 8-byte header and the 2-byte entry count.
    const std::size_t entries = 10;
    // After the entries come 4 zero bytes for the next link and 2 more. The entries of an inner
    // directory start 6 bytes into the entry that holds it, so this tail lets the last one end
    // exactly at the block's end. 300 links give 3616 bytes.
    const std::size_t size = entries + 12 * static_cast<std::size_t>(links) + 4 + 2;
    Bytes tiff(size, 0);
    const auto put16 = [&tiff](std::size_t at, std::uint32_t value) {
        tiff[at] = static_cast<BYTE>(value >> 8);
        tiff[at + 1] = static_cast<BYTE>(value);
    };
    tiff[0] = 'M';
    tiff[1] = 'M';
    put16(2, 42);
    // Only the low half of the 32-bit offset is written; the high half is already zero.
    put16(6, 8);
    put16(8, static_cast<std::uint32_t>(links));
    for (std::size_t entry = entries; entry < entries + 12 * static_cast<std::size_t>(links); entry += 12) {
        // Format 0 holds no bytes; the count's high half is the count of the directory that starts there.
        const std::size_t directory = entry + 4;
        put16(entry, 0x8769);
        // The count runs to the end of the block. With 300 links the directory at 14 gets (3616 -
        // 14 - 2) / 12 = 300 entries and the last one, at 3602, gets 1, which adds up to 45150.
        put16(directory, static_cast<std::uint32_t>((size - directory - 2) / 12));
        // Points four bytes into this same entry. Only the low 16 bits of the offset are written,
        // so links must stay small enough for offsets below 65536.
        put16(entry + 10, static_cast<std::uint32_t>(directory));
    }
    Bytes payload{'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return payload;
}

// The parameter is the byte order, true for Motorola and false for Intel; both must give the same
// record.
class ExifByteOrder : public testing::TestWithParam<bool> {};

TEST_P(ExifByteOrder, FillsTheRecordFromEveryDirectoryAndTheFrameHeader)
{
    const CExifRead read(JpegFile({ExifSegment(FullCamera(GetParam()))}, 640, 480, 3));
    ASSERT_TRUE(read.Ok()) << read.Error();
    const ExifInfo& info = read.Info();
    EXPECT_TRUE(info.isExif);
    EXPECT_STREQ("Maker Optical", info.cameraMake);
    EXPECT_STREQ("Model X100", info.cameraModel);
    EXPECT_STREQ("2009:05:17 14:03:21", info.dateTime);
    EXPECT_STREQ("0220", info.version);
    EXPECT_EQ(6, info.orientation);
    EXPECT_FLOAT_EQ(72, info.xResolution);
    EXPECT_FLOAT_EQ(300, info.yResolution);
    EXPECT_FLOAT_EQ(1.0f, info.resolutionUnit);
    EXPECT_FLOAT_EQ(0.004f, info.exposureTime);
    EXPECT_FLOAT_EQ(2.8f, info.apertureFNumber);
    EXPECT_EQ(2, info.exposureProgram);
    EXPECT_EQ(400, info.isoEquivalent);
    EXPECT_EQ(4, info.compressionLevel);
    EXPECT_FLOAT_EQ(-1.5f, info.brightness);
    EXPECT_NEAR(-0.6667f, info.exposureBias, 1e-4);
    EXPECT_FLOAT_EQ(3.5f, info.distance);
    EXPECT_EQ(5, info.meteringMode);
    EXPECT_EQ(1, info.lightSource);
    EXPECT_EQ(1, info.whiteBalance);
    // The flash value 0x19 has its lowest bit set, and the record is expected to hold just 1.
    EXPECT_EQ(1, info.flashUsed);
    EXPECT_FLOAT_EQ(6.3f, info.focalLength);
    EXPECT_FLOAT_EQ(4000, info.focalPlaneXRes);
    EXPECT_FLOAT_EQ(1.0f, info.focalPlaneUnits);
    // Largest dimension × unit ÷ focal-plane resolution: 3000 × 1 in ÷ 4000.
    EXPECT_FLOAT_EQ(0.75f, info.ccdWidth);
    // The size as the picture is seen: orientation 6 stands the 640 × 480 frame upright.
    EXPECT_EQ(480, info.width);
    EXPECT_EQ(640, info.height);
    EXPECT_EQ(1, info.isColor);
    EXPECT_EQ(0xC0, info.process);
    // These two checks are fatal because the next ones read through the pointer up to index 8.
    ASSERT_EQ(9u, info.thumbnailSize);
    ASSERT_NE(nullptr, info.thumbnailPointer);
    EXPECT_EQ(0xFF, info.thumbnailPointer[0]);
    EXPECT_EQ(0xD9, info.thumbnailPointer[8]);
    EXPECT_EQ("", read.Error());
}

INSTANTIATE_TEST_SUITE_P(IntelAndMotorola, ExifByteOrder, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Motorola" : "Intel"; });

TEST(ExifReader, EveryUnitCodeBecomesInches)
{
    struct Case {
        std::uint16_t code;
        float inches;
    };
    // Codes 3, 4 and 5 are a centimetre, a millimetre and a micrometre in inches, for example 1 /
    // 2.54 = 0.3937. Codes 0 and 6 lie just outside the known ones and give 0.
    for (const Case& c : {Case{1, 1.0f}, Case{2, 1.0f}, Case{3, 0.3937007874f}, Case{4, 0.03937007874f},
             Case{5, 0.00003937007874f}, Case{0, 0.0f}, Case{6, 0.0f}}) {
        CExifBuilder exif(false);
        // The same code goes into the resolution unit and the focal-plane unit, since both are
        // expected to convert alike.
        exif.AddShort(0, 0x128, c.code);
        exif.AddShort(0, 0xA210, c.code);
        const CExifRead read(JpegFile({ExifSegment(exif)}, 8, 8, 1));
        ASSERT_TRUE(read.Ok());
        EXPECT_FLOAT_EQ(c.inches, read.Info().resolutionUnit) << c.code;
        EXPECT_FLOAT_EQ(c.inches, read.Info().focalPlaneUnits) << c.code;
    }
}

TEST(ExifReader, ApexValuesStandInForMissingExposureAndApertureAndLowIsoIsScaled)
{
    CExifBuilder exif(true);
    // Shutter speed 8 (1/256 s), aperture value 3 (F 2.83); the maximum aperture comes later and is ignored.
    exif.AddRational(0, 0x9201, 8, 1, true);
    exif.AddRational(0, 0x9202, 3, 1);
    // Used as the aperture, 6 would give 2^(6 / 2) = 8 instead of the expected 2^(3 / 2) = 2.83,
    // so the check shows which entry counted.
    exif.AddRational(0, 0x9205, 6, 1);
    // A value this low is expected to be multiplied by 200, so 8 becomes 1600; the 400 in
    // FullCamera stays as it is.
    exif.AddShort(0, 0x8827, 8);
    exif.AddShort(0, 0x9209, 0x10);
    const CExifRead read(JpegFile({ExifSegment(exif)}, 8, 8, 1));
    ASSERT_TRUE(read.Ok());
    EXPECT_FLOAT_EQ(1.0f / 256, read.Info().exposureTime);
    EXPECT_NEAR(2.828f, read.Info().apertureFNumber, 1e-3);
    EXPECT_EQ(1600, read.Info().isoEquivalent);
    // Flash value 0x10 (flash did not fire, auto mode): its low bits are clear.
    EXPECT_EQ(0, read.Info().flashUsed);
    // The frame header has one component, which makes the picture grey.
    EXPECT_EQ(0, read.Info().isColor);
}

TEST(ExifReader, AnUndefinedRotationIsNotedAndReadingGoesOn)
{
    CExifBuilder exif(false);
    // Orientations run from 1 to 8, so 9 is not taken over and the record keeps 0.
    exif.AddShort(0, 0x112, 9);
    exif.AddAscii(0, 0x110, "After");
    const CExifRead read(JpegFile({ExifSegment(exif)}, 8, 8, 3));
    ASSERT_TRUE(read.Ok());
    EXPECT_TRUE(read.Info().isExif);
    EXPECT_EQ(0, read.Info().orientation);
    EXPECT_STREQ("After", read.Info().cameraModel);
    // The text is set although the file and the block were both read, so a text alone does not
    // mean failure.
    EXPECT_EQ("Undefined rotation value", read.Error());
}

TEST(ExifReader, UserCommentsLoseTheirCharacterCodeAndTrailingBlanks)
{
    struct Case {
        std::string value;
        const char* comment;
    };
    // The explicit lengths keep the embedded zeros, at which a string made from the bare literal
    // would end. The eight-byte character code may be padded with zeros or blanks, and a value
    // without a code is kept from its first character.
    for (const Case& c : {Case{std::string("ASCII\0\0\0Hello there", 19), "Hello there"},
             Case{std::string("ASCII   Spaced   ", 17), "Spaced"}, Case{"Plain words  ", "Plain words"},
             Case{std::string("ASCII\0\0\0\0\0", 10), ""}}) {
        CExifBuilder exif(false);
        exif.AddUndefined(0, 0x9286, Bytes(c.value.begin(), c.value.end()));
        const CExifRead read(JpegFile({ExifSegment(exif)}, 8, 8, 3));
        ASSERT_TRUE(read.Ok());
        EXPECT_STREQ(c.comment, read.Info().comments) << c.value;
    }
    // At most 199 characters.
    CExifBuilder exif(false);
    exif.AddUndefined(0, 0x9286, Bytes(300, 'x'));
    // The temporary reader lives until the end of the full expression, so the text is still there
    // when strlen reads it.
    EXPECT_EQ(199u, std::strlen(CExifRead(JpegFile({ExifSegment(exif)}, 8, 8, 3)).Info().comments));
}

TEST(ExifReader, TextsAreCutToTheirFields)
{
    CExifBuilder exif(false);
    exif.AddAscii(0, 0x10F, std::string(50, 'm'));
    exif.AddAscii(0, 0x9003, "2009:05:17 14:03:21 and more");
    const CExifRead read(JpegFile({ExifSegment(exif)}, 8, 8, 3));
    ASSERT_TRUE(read.Ok());
    // Too long a text is shortened, not rejected: 31 of the 50 characters remain, and of the date
    // its 19 characters.
    EXPECT_EQ(std::string(31, 'm'), read.Info().cameraMake);
    EXPECT_STREQ("2009:05:17 14:03:21", read.Info().dateTime);
}

TEST(ExifReader, ACommentEndsAtItsTerminatingZeros)
{
    struct Case {
        std::string text;
        const char* comment;
    };
    // Only zeros at the end are dropped. One in the middle becomes a question mark and does not
    // end the text, and a lone zero leaves an empty comment.
    for (const Case& c :
        {Case{std::string("Written by hand\0", 16), "Written by hand"}, Case{std::string("Padded\0\0\0", 9), "Padded"},
            Case{std::string("In\0between", 10), "In?between"}, Case{std::string("\0", 1), ""}}) {
        const CExifRead read(JpegFile({Segment(0xFE, Bytes(c.text.begin(), c.text.end()))}, 8, 8, 3));
        ASSERT_TRUE(read.Ok());
        EXPECT_STREQ(c.comment, read.Info().comments) << c.comment;
    }
}

TEST(ExifReader, TheFirstCommentSegmentIsCleanedAndKept)
{
    // Mixes characters that are treated differently: the carriage return is dropped, the line feed
    // and the tab stay, and the control code and the byte above 0x7F become question marks.
    const std::string text = "Line one\r\nLine\ttwo\x01\x80";
    const Bytes first = Segment(0xFE, Bytes(text.begin(), text.end()));
    const Bytes second = Segment(0xFE, {'n', 'o'});
    // The last argument sets the frame marker, which must come back as the process.
    const CExifRead read(JpegFile({first, second}, 8, 8, 3, 0xC2));
    ASSERT_TRUE(read.Ok());
    EXPECT_STREQ("Line one\nLine\ttwo??", read.Info().comments);
    EXPECT_EQ(0xC2, read.Info().process);
    // The comment and the frame header stay; the second comment and the scan header: the scan is the last.
    ASSERT_EQ(3, read.Reader().GetSectionCount());
    EXPECT_EQ(0xFE, read.Reader().GetSectionMarker(0));
    // The frame header directly after the first comment shows that the second comment's section
    // was dropped.
    EXPECT_EQ(0xC2, read.Reader().GetSectionMarker(1));

    // Without the decode flag no comment and no Exif block is read, and their sections go.
    CExifBuilder exif(false);
    exif.AddAscii(0, 0x110, "Model");
    const CExifRead plain(JpegFile({first, ExifSegment(exif)}, 8, 8, 3), 0);
    ASSERT_TRUE(plain.Ok());
    EXPECT_STREQ("", plain.Info().comments);
    EXPECT_STREQ("", plain.Info().cameraModel);
    EXPECT_FALSE(plain.Info().isExif);
    // The frame header and the scan header are left.
    EXPECT_EQ(2, plain.Reader().GetSectionCount());
}

TEST(ExifReader, TheImageDataBecomesAPseudoSectionWhenAskedFor)
{
    // Flags 3 combine the decode flag 1 with 2, which asks for the image data.
    const CExifRead read(JpegFile({Segment(0xE0, {'J', 'F', 'I', 'F', 0})}, 8, 8, 3), 3);
    ASSERT_TRUE(read.Ok());
    // The JFIF segment is discarded: frame header, scan header, image data.
    ASSERT_EQ(3, read.Reader().GetSectionCount());
    EXPECT_EQ(CExifReader::kImageDataMarker, read.Reader().GetSectionMarker(2));
}

TEST(ExifReader, WithoutARecordTheReaderKeepsItsOwn)
{
    CExifBuilder exif(false);
    exif.AddAscii(0, 0x110, "Own record");
    Bytes file = JpegFile({ExifSegment(exif)}, 8, 8, 3);
    std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
    ASSERT_NE(nullptr, stream);
    CExifReader reader(nullptr);
    // Not a fatal check, so a failure still gets to the fclose below.
    EXPECT_TRUE(reader.ReadJpegSections(stream, 1));
    std::fclose(stream);
    ASSERT_NE(nullptr, reader.GetInfo());
    EXPECT_STREQ("Own record", reader.GetInfo()->cameraModel);
}

TEST(ExifReader, FormatCodeZeroCountsNoBytesAndReadsAsZero)
{
    CExifBuilder exif(false);
    // With any real format 1000 components would need data outside the entry. At zero bytes each
    // there is nothing to fetch, so the empty data is no fault.
    exif.AddEntry(0, 0x920A, 0, 1000, {});
    // Shows that reading goes on after the entry with format 0.
    exif.AddRational(0, 0x829D, 5, 1);
    // A rational with no components: nothing to read, 0.
    exif.AddEntry(0, 0x9206, 5, 0, {});
    const CExifRead read(JpegFile({ExifSegment(exif)}, 8, 8, 3));
    ASSERT_TRUE(read.Ok());
    EXPECT_TRUE(read.Info().isExif);
    EXPECT_FLOAT_EQ(0, read.Info().focalLength);
    EXPECT_FLOAT_EQ(0, read.Info().distance);
    EXPECT_FLOAT_EQ(5, read.Info().apertureFNumber);
}

TEST(ExifReader, LinkedDirectoriesAreReadOnceAndNotBeyondTheDepthLimit)
{
    // A directory linking to itself, and an Exif directory linking back to IFD0.
    CExifBuilder looping(true);
    const int exifDirectory = looping.AddDirectory();
    looping.AddAscii(0, 0x110, "Loop");
    looping.AddDirectoryLink(0, 0x8769, exifDirectory);
    // IFD0 names itself as its next directory, and the Exif directory leads back to it below.
    // Following every link would go round until the depth limit, yet the block is expected to
    // succeed with the values of both directories.
    looping.LinkNext(0, 0);
    looping.AddShort(exifDirectory, 0x8827, 100);
    looping.AddDirectoryLink(exifDirectory, 0xA005, 0);
    const CExifRead loop(JpegFile({ExifSegment(looping)}, 8, 8, 3));
    ASSERT_TRUE(loop.Ok());
    EXPECT_TRUE(loop.Info().isExif);
    EXPECT_STREQ("Loop", loop.Info().cameraModel);
    EXPECT_EQ(100, loop.Info().isoEquivalent);

    // A chain deeper than the limit fails.
    CExifBuilder deep(false);
    int previous = 0;
    // Each new directory hangs from the one before, which makes kMaxDirectoryDepth + 2 links in a
    // row below IFD0.
    for (int i = 0; i <= CExifReader::kMaxDirectoryDepth + 1; ++i) {
        const int next = deep.AddDirectory();
        deep.AddDirectoryLink(previous, 0x8769, next);
        previous = next;
    }
    const CExifRead tooDeep(JpegFile({ExifSegment(deep)}, 8, 8, 3));
    EXPECT_TRUE(tooDeep.Ok());
    EXPECT_FALSE(tooDeep.Info().isExif);
    EXPECT_EQ("Maximum directory nesting exceeded", tooDeep.Error());
}

TEST(ExifReader, BrokenBlocksFailWithTheirText)
{
    struct Case {
        const char* name;
        Bytes payload;
        const char* error;
    };
    CExifBuilder badFormat(false);
    // 13 is one past the last TIFF format code.
    badFormat.AddEntry(0, 0x110, 13, 1, {0, 0, 0, 0});
    CExifBuilder badPointer(true);
    // 64 characters do not fit into the four bytes of an entry, so the value is taken as an
    // offset. 0x10000 lies beyond what a segment can hold, as its length field ends at 65535.
    badPointer.AddEntry(0, 0x110, 2, 64, badPointer.Encode32(0x10000));
    CExifBuilder badLink(false);
    // An offset of 32767 is far outside this small block; the subdirectory case uses the same
    // value in a tag entry.
    badLink.LinkNextRaw(0, 0x7FFF);
    CExifBuilder badSubdirectory(false);
    badSubdirectory.AddLong(0, 0x8769, 0x7FFF);
    CExifBuilder manyEntries(false);
    manyEntries.AddShort(0, 0x112, 1);
    // The payload has six identifier bytes, then the byte order at 6, the magic number at 8, a
    // 32-bit offset at 10 and the entry count at 14. The changes below rely on these positions.
    Bytes truncated = manyEntries.ExifPayload();
    // The directory claims 200 entries, the block holds one.
    truncated[14] = 200;
    Bytes wrongMagic = manyEntries.ExifPayload();
    wrongMagic[8] = 43;
    Bytes wrongOrder = manyEntries.ExifPayload();
    wrongOrder[6] = 'X';

    for (const Case& c : {Case{"format", badFormat.ExifPayload(), "Illegal format code in EXIF dir"},
             Case{"pointer", badPointer.ExifPayload(), "Illegal pointer offset value in EXIF."},
             Case{"next link", badLink.ExifPayload(), "Illegal subdirectory link"},
             Case{"subdirectory", badSubdirectory.ExifPayload(), "Illegal subdirectory link"},
             Case{"truncated", truncated, "Illegally sized directory"},
             Case{"overlapping directories", OverlappingDirectories(300), "Directory entries overlap"},
             Case{"magic", wrongMagic, "Invalid Exif start (1)"},
             Case{"byte order", wrongOrder, "Invalid Exif alignment marker."},
             Case{"header", Bytes{'E', 'x', 'i', 'f', 'X', 0, 'I', 'I'}, "Incorrect Exif header"}}) {
        const CExifRead read(JpegFile({Segment(0xE1, c.payload)}, 8, 8, 3));
        // The block fails; the file's sections are still read.
        EXPECT_TRUE(read.Ok()) << c.name;
        EXPECT_FALSE(read.Info().isExif) << c.name;
        EXPECT_EQ(c.error, read.Error()) << c.name;
    }
}

TEST(ExifReader, BrokenFilesFailWhereTheyBreak)
{
    // Not a JPEG start: false without a text.
    const CExifRead endOnly(Bytes{0xFF, 0xD9, 0xFF, 0xD8});
    EXPECT_FALSE(endOnly.Ok());
    EXPECT_EQ("", endOnly.Error());

    // Fills the reader's sections to the limit, so the frame header that follows is one too many.
    // The count must stop at the limit.
    const std::vector<Bytes> many(CExifReader::kMaxSections, Segment(0xE2, {1, 2, 3}));
    const CExifRead tooMany(JpegFile(many, 8, 8, 3));
    EXPECT_FALSE(tooMany.Ok());
    EXPECT_EQ("Too many sections in jpg file", tooMany.Error());
    EXPECT_EQ(CExifReader::kMaxSections, tooMany.Reader().GetSectionCount());

    // Seven 0xFF bytes stand ahead of the marker 0xE1, one more than in the next file, which is
    // accepted.
    const CExifRead padding(Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE1, 0, 4, 0, 0});
    EXPECT_FALSE(padding.Ok());
    // After the six 0xFF bytes come an empty segment and an empty scan header. Reading ends there
    // with success, even though no frame header was seen.
    const CExifRead sixPads(Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE2, 0, 2, 0xFF, 0xDA, 0, 2});
    EXPECT_TRUE(sixPads.Ok());

    // The length counts its own two bytes, so 1 is impossible.
    const CExifRead tinyLength(Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0, 1});
    EXPECT_FALSE(tinyLength.Ok());
    EXPECT_EQ("invalid marker", tinyLength.Error());

    // The segment holds 100 bytes of data, but the whole file is cut to 40, so its data runs out
    // early.
    Bytes cut = JpegFile({Segment(0xE2, Bytes(100, 7))}, 8, 8, 3);
    cut.resize(40);
    const CExifRead premature(cut);
    EXPECT_FALSE(premature.Ok());
    EXPECT_EQ("Premature end of file?", premature.Error());

    // The end marker comes before any scan header, so there is no image to read.
    const CExifRead noImage(Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 2});
    EXPECT_FALSE(noImage.Ok());
}

} // namespace
