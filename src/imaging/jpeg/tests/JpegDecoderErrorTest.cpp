// Malformed, truncated and unsupported streams end with their error code and never touch memory they should not.
#include "JpegDecoder.h"
#include "JpegMemoryStream.h"
#include "JpegTestDecode.h"
#include "PictureLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace mlt::jpeg::test {
namespace {

// The valid stream that most cases damage. 37x29 is no multiple of the block size, so the right
// and bottom edges have partly used blocks; the 37 * 29 * 3 pixel buffers further down depend on
// these dimensions.
Bytes SmallPicture(TurboColour colour = TurboColour::YCbCr, bool progressive = false)
{
    TurboEncoding encoding;
    encoding.colour = colour;
    encoding.h = 2;
    encoding.v = 2;
    encoding.progressive = progressive;
    const int channels = colour == TurboColour::Grey ? 1 : 3;
    if (colour == TurboColour::Grey) {
        encoding.h = encoding.v = 1;
    }
    return EncodeWithTurbo(MakePicture(37, 29, channels), encoding);
}

// Byte offset of a segment's data (after its length) for the first segment with that marker.
size_t DataOffset(const Bytes& jpeg, int marker)
{
    // The offset is that of the marker's 0xFF byte, so the 4 passes two marker bytes and two
    // length bytes. The check does not stop the test, because a fatal gtest assertion cannot be
    // used in a function that returns a value.
    const int offset = FindMarker(jpeg, marker);
    EXPECT_GE(offset, 0);
    return static_cast<size_t>(offset) + 4;
}

// Changes one byte of a copy and leaves the caller's stream alone. In a frame header delta 0 is
// the precision, 1 and 2 the height, 3 and 4 the width, 5 the component count and 7 the first
// component's sampling factors.
Bytes Patched(Bytes jpeg, int marker, size_t delta, uint8_t value)
{
    jpeg[DataOffset(jpeg, marker) + delta] = value;
    return jpeg;
}

struct ErrorCase {
    const char* name;
    // A function rather than ready bytes, so that the encoder runs inside the test and not during
    // static initialisation.
    std::function<Bytes()> make;
    int headerResult;
    int dataResult; // when the header succeeds
};

// Found by gtest through argument-dependent lookup; a failure then shows the case's name instead
// of a dump of the object.
void PrintTo(const ErrorCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class JpegErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JpegErrors, EndWithTheirCode)
{
    const ErrorCase& testCase = GetParam();
    const OurDecoded ours = DecodeOurs(testCase.make(), kJpegColourRgb, 3);
    EXPECT_EQ(ours.headerResult, testCase.headerResult);
    // When the header is meant to fail, the table's dataResult is just a filler 0 and is not
    // compared.
    if (testCase.headerResult == kJpegOk) {
        EXPECT_EQ(ours.dataResult, testCase.dataResult);
    }
}

// The picture around the added segment is a valid encoding, so the expected error can come only
// from the segment.
Bytes WithSegment(int marker, const Bytes& data)
{
    return InsertSegment(SmallPicture(), marker, data);
}

const ErrorCase kErrorCases[] = {
    {"BaselinePrecisionTen", [] { return Patched(SmallPicture(), 0xC0, 0, 10); }, kJpegNotSupported, 0},
    {"ProgressiveTwelveBit", [] { return Patched(SmallPicture(TurboColour::YCbCr, true), 0xC2, 0, 12); },
        kJpegNotSupported, 0},
    {"HierarchicalFrame",
        [] {
            Bytes jpeg = SmallPicture();
            // Changes just the marker code after the 0xFF. The frame header's contents stay well
            // formed, so the refusal must come from the coding process the marker names.
            jpeg[FindMarker(jpeg, 0xC0) + 1] = 0xC5;
            return jpeg;
        },
        kJpegNotSupported, 0},
    {"ArithmeticFrame",
        [] {
            Bytes jpeg = SmallPicture();
            // 0xC9 announces sequential coding with arithmetic entropy coding, again over an
            // otherwise intact header.
            jpeg[FindMarker(jpeg, 0xC0) + 1] = 0xC9;
            return jpeg;
        },
        kJpegNotSupported, 0},
    {"FrameOfFiveComponents", [] { return Patched(SmallPicture(), 0xC0, 5, 5); }, kJpegBadFrameHeader, 0},
    {"FrameLengthOff", [] { return Patched(SmallPicture(), 0xC0, 5, 2); }, kJpegBadFrameHeader, 0},
    {"SamplingFactorZero", [] { return Patched(SmallPicture(), 0xC0, 7, 0x02); }, kJpegBadFrameHeader, 0},
    {"GreyComponentNotOneByOne", [] { return Patched(SmallPicture(TurboColour::Grey), 0xC0, 7, 0x22); },
        kJpegBadSampling, 0},
    {"HuffmanTableNumberFour",
        [] {
            // One byte of class and number, then 16 code counts. All counts are zero, so the
            // segment's length is right and the number 4, outside 0 to 3, is the one fault.
            Bytes table(17, 0);
            table[0] = 0x04;
            return WithSegment(0xC4, table);
        },
        kJpegBadHuffmanTable, 0},
    {"HuffmanValuesBeyondSegment",
        [] {
            Bytes table(17, 0);
            // AC table 0, a valid choice, so that the missing values are what gets refused.
            table[0] = 0x10;
            table[3] = 4; // four codes of length 3, no values
            return WithSegment(0xC4, table);
        },
        kJpegBadHuffmanTable, 0},
    {"HuffmanCodesOverflow",
        [] {
            Bytes table(20, 0);
            // One bit has two patterns, so three codes of that length cannot exist. The three
            // values are supplied to make the segment's length agree with its counts.
            table[1] = 3; // three codes of length 1, and their values
            table[17] = 1;
            table[18] = 2;
            table[19] = 3;
            return WithSegment(0xC4, table);
        },
        kJpegBadHuffmanTable, 0},
    {"QuantTableNumberFour",
        [] {
            // One byte of precision and number plus 64 one-byte entries: the right length for a
            // table whose number, 4, is out of range.
            Bytes table(65, 1);
            table[0] = 0x04;
            return WithSegment(0xDB, table);
        },
        kJpegBadQuantTable, 0},
    {"QuantTableShort", [] { return WithSegment(0xDB, Bytes(40, 1)); }, kJpegBadQuantTable, 0},
    {"RestartSegmentTooLong",
        [] {
            // A restart interval takes two bytes; the third makes the segment too long.
            return WithSegment(0xDD, {0, 4, 0});
        },
        kJpegBadRestartSegment, 0},
    {"ScanOfUnknownComponent", [] { return Patched(SmallPicture(), 0xDA, 1, 9); }, kJpegBadScanHeader, 0},
    {"ScanLengthOff", [] { return Patched(SmallPicture(), 0xDA, 0, 2); }, kJpegBadScanHeader, 0},
    {"ScanTableNumberFive", [] { return Patched(SmallPicture(), 0xDA, 2, 0x50); }, kJpegBadScanHeader, 0},
    {"TruncatedHeader",
        [] {
            Bytes jpeg = SmallPicture();
            // Keeps the precision and the height of the frame header and cuts before the width.
            jpeg.resize(DataOffset(jpeg, 0xC0) + 3);
            return jpeg;
        },
        kJpegEndOfData, 0},
    {"TruncatedInsideScan",
        [] {
            Bytes jpeg = SmallPicture();
            // The scan header of a three-component picture has ten data bytes, so about 50 bytes
            // of coded data remain. That is enough for the header call to succeed and for the
            // failure to appear in the data call.
            jpeg.resize(DataOffset(jpeg, 0xDA) + 60);
            return jpeg;
        },
        kJpegOk, kJpegEndOfData},
    {"TruncatedInsideProgressiveScan",
        [] {
            Bytes jpeg = SmallPicture(TurboColour::YCbCr, true);
            jpeg.resize(jpeg.size() - 40);
            return jpeg;
        },
        kJpegOk, kJpegEndOfData},
    {"MissingEndOfImage",
        [] {
            Bytes jpeg = SmallPicture();
            // Drops only the end-of-image marker. All coded data is present, yet the decoder still
            // reports that the input ended early.
            jpeg.resize(jpeg.size() - 2);
            return jpeg;
        },
        kJpegOk, kJpegEndOfData},
    {"FourOneOneSampling",
        [] {
            TurboEncoding encoding;
            // The header of this layout is accepted; the refusal comes only when the data is read.
            encoding.h = 4;
            return EncodeWithTurbo(MakePicture(37, 29, 3), encoding);
        },
        kJpegOk, kJpegNotSupported},
    {"QuantTableNeverDefined", [] { return RemoveSegments(SmallPicture(), 0xDB); }, kJpegOk, kJpegBadQuantTable},
    {"ProgressiveWithoutHuffmanTables", [] { return RemoveSegments(SmallPicture(TurboColour::YCbCr, true), 0xC4); },
        kJpegOk, kJpegBadHuffmanTable},
};

// gtest uses the name as the test's suffix, so each case name must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Streams, JpegErrors, ::testing::ValuesIn(kErrorCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegErrors, RefuseMissingInput)
{
    CJpegMemoryStream stream;
    EXPECT_EQ(stream.Open(nullptr, 10), kJpegNoData);
    CJpegDecoder decoder;
    // After a refused source, ReadHeader reports the same code instead of working without input.
    EXPECT_EQ(decoder.SetSource(nullptr), kJpegNoData);
    EXPECT_EQ(decoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kJpegNoData);

    // Gives a non-null pointer to go with size 0. Open accepts such an empty stream, and the lack
    // of bytes shows up as kJpegEndOfData in ReadHeader, not as kJpegNoData.
    const uint8_t empty = 0;
    ASSERT_EQ(stream.Open(&empty, 0), kJpegOk);
    ASSERT_EQ(decoder.SetSource(&stream), kJpegOk);
    EXPECT_EQ(decoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kJpegEndOfData);
}

TEST(JpegErrors, KeepTheRowsDecodedBeforeTheDataEnded)
{
    TurboEncoding encoding;
    encoding.colour = TurboColour::Grey;
    const Picture picture = MakePicture(64, 64, 1);
    Bytes jpeg = EncodeWithTurbo(picture, encoding);
    const OurDecoded complete = DecodeOurs(jpeg, kJpegColourGrey, 1);
    // Two thirds of the file takes the cut well into the coded data while leaving the first band
    // of eight rows whole.
    jpeg.resize(jpeg.size() * 2 / 3);
    const OurDecoded cut = DecodeOurs(jpeg, kJpegColourGrey, 1);
    EXPECT_EQ(cut.dataResult, kJpegEndOfData);
    // The first band rows are out and equal to the complete decode.
    for (int i = 0; i < 64 * 8; ++i) {
        ASSERT_EQ(cut.samples[i], complete.samples[i]) << i;
    }
}

// A decoder that has failed gives its error back from every call until a new source is set; on broken frame
// headers it used to read on past the broken segment and decode with a frame of five components.
TEST(JpegErrors, TheFirstErrorStandsUntilANewSource)
{
    // inHeader tells which call meets the error first: ReadHeader, or ReadData after a good header
    // and destination.
    struct Case {
        const char* name;
        Bytes jpeg;
        int error;
        bool inHeader;
    };
    const Bytes good = SmallPicture();
    Bytes cut = good;
    cut.resize(DataOffset(cut, 0xDA) + 60);
    const Case cases[] = {
        {"FrameOfFiveComponents", Patched(good, 0xC0, 5, 5), kJpegBadFrameHeader, true},
        {"SamplingFactorZero", Patched(good, 0xC0, 7, 0x02), kJpegBadFrameHeader, true},
        {"ScanOfUnknownComponent", Patched(good, 0xDA, 1, 9), kJpegBadScanHeader, true},
        {"TruncatedInsideScan", cut, kJpegEndOfData, false},
        {"QuantTableNeverDefined", RemoveSegments(good, 0xDB), kJpegBadQuantTable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJpegMemoryStream stream;
        stream.Open(c.jpeg.data(), static_cast<int>(c.jpeg.size()));
        CJpegDecoder decoder;
        ASSERT_EQ(decoder.SetSource(&stream), kJpegOk);
        std::vector<uint8_t> pixels(37 * 29 * 3);
        // The calls are wrapped so that exactly the same ones can be repeated after the failure
        // and again with the new source.
        const auto header = [&] { return decoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); };
        const auto destination
            = [&] { return decoder.SetDestination(pixels.data(), 37 * 3, 37, 29, 3, kJpegColourRgb, 0, 8, 1); };
        if (c.inHeader) {
            EXPECT_EQ(header(), c.error);
        } else {
            ASSERT_EQ(header(), kJpegOk);
            ASSERT_EQ(destination(), kJpegOk);
            EXPECT_EQ(decoder.ReadData(), c.error);
        }
        // Even when the header was read successfully the first time, it must now return the later
        // data error. ReadData is called twice to show that reporting the error does not clear it.
        EXPECT_EQ(header(), c.error);
        EXPECT_EQ(destination(), c.error);
        EXPECT_EQ(decoder.ReadData(), c.error);
        EXPECT_EQ(decoder.ReadData(), c.error);

        // The same decoder object is used again, which proves that SetSource clears the error and
        // that nothing left from the broken stream disturbs a full decode.
        CJpegMemoryStream goodStream;
        goodStream.Open(good.data(), static_cast<int>(good.size()));
        ASSERT_EQ(decoder.SetSource(&goodStream), kJpegOk);
        EXPECT_EQ(header(), kJpegOk);
        EXPECT_EQ(destination(), kJpegOk);
        EXPECT_EQ(decoder.ReadData(), kJpegOk);
    }
}

// A 4:2:0 picture spread over several scans, either sequential or progressive, never both. 48x64
// is three by four whole MCUs of 16x16, so rows can be counted without partial bands.
Bytes Separate(bool progressive)
{
    TurboEncoding encoding;
    encoding.h = 2;
    encoding.v = 2;
    encoding.separateScans = !progressive;
    encoding.progressive = progressive;
    return EncodeWithTurbo(MakePicture(48, 64, 3), encoding);
}

// A small file may declare a picture of 65535 × 65535. Pictures larger than the image library holds are refused
// before the decoder takes any memory for them, whatever their coding.
TEST(JpegErrors, RefuseAPictureLargerThanTheLibraryHolds)
{
    // Adding 16 to the truncated root puts the square of the side above the limit whatever was
    // lost in the truncation.
    const int justAbove = static_cast<int>(std::sqrt(static_cast<double>(kMaxPicturePixels))) + 16;
    LosslessEncoding lossless;
    lossless.predictor = 1;
    const Bytes losslessPicture = EncodeLossless(MakeLosslessPlanes(16, 16, 1, lossless), 16, 16, lossless);
    struct Case {
        const char* name;
        Bytes jpeg;
        int frameMarker;
        int side;
    };
    const Case cases[] = {
        {"Baseline", SmallPicture(TurboColour::Grey), 0xC0, justAbove},
        {"Progressive", SmallPicture(TurboColour::Grey, true), 0xC2, justAbove},
        {"SeparateScans", Separate(false), 0xC0, justAbove},
        {"Lossless", losslessPicture, 0xC3, justAbove},
        {"LargestProgressive", SmallPicture(TurboColour::YCbCr, true), 0xC2, 65535},
        {"LargestLossless", losslessPicture, 0xC3, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes jpeg = c.jpeg;
        const size_t frame = DataOffset(jpeg, c.frameMarker);
        // Height at 1 and width at 3, each stored high byte first. Only the declared size changes;
        // the coded data still belongs to the small picture.
        for (const size_t at : {frame + 1, frame + 3}) {
            jpeg[at] = static_cast<uint8_t>(c.side >> 8);
            jpeg[at + 1] = static_cast<uint8_t>(c.side);
        }
        CJpegMemoryStream stream;
        stream.Open(jpeg.data(), static_cast<int>(jpeg.size()));
        CJpegDecoder decoder;
        decoder.SetSource(&stream);
        int width = 0;
        int height = 0;
        // The header call must succeed and report the declared size, so that a caller can see it.
        // The refusal is left to ReadData.
        ASSERT_EQ(decoder.ReadHeader(&width, &height, nullptr, nullptr, nullptr, nullptr), kJpegOk);
        EXPECT_EQ(width, c.side);
        EXPECT_EQ(height, c.side);
        // The destination may be smaller than the picture: the decoder clips.
        std::vector<uint8_t> pixels(16 * 16 * 3);
        decoder.SetDestination(pixels.data(), 16 * 3, 16, 16, 3, kJpegColourRgb, 0, 8, 1);
        // The destination here is only 16x16, so the limit is shown to apply to the picture's size
        // and not to the output's.
        EXPECT_EQ(decoder.ReadData(), kJpegOutOfMemory);
    }

    // The largest picture held is decoded, here until its data ends.
    const int largest = static_cast<int>(std::sqrt(static_cast<double>(kMaxPicturePixels))) / 16 * 16;
    // The side is rounded down to a multiple of 16, so its square stays within the limit. The
    // coded data covers just 37x29 samples and soon runs out, and with the end marker removed the
    // expected result is kJpegEndOfData instead of kJpegOutOfMemory.
    Bytes jpeg = SmallPicture(TurboColour::Grey);
    jpeg.resize(jpeg.size() - 2);
    const size_t frame = DataOffset(jpeg, 0xC0);
    for (const size_t at : {frame + 1, frame + 3}) {
        jpeg[at] = static_cast<uint8_t>(largest >> 8);
        jpeg[at + 1] = static_cast<uint8_t>(largest);
    }
    // One eighth scale keeps the output buffer at about a 64th of the picture's samples.
    const OurDecoded decoded = DecodeOurs(jpeg, kJpegColourGrey, 1, kJpegScaleEighth);
    EXPECT_EQ(decoded.dataResult, kJpegEndOfData);
}

// Offset just past the n-th restart marker (counting from 0), or of its first byte when before is set.
size_t RestartMarkerCut(const Bytes& jpeg, int n, bool before)
{
    int seen = 0;
    for (size_t i = static_cast<size_t>(FindMarker(jpeg, 0xDA)); i + 1 < jpeg.size(); ++i) {
        // seen is incremented only once the marker tests have passed, so it counts markers and not
        // bytes. Within coded data a 0xFF byte is followed by a stuffed zero, so such a pair is a
        // real marker. The eight codes repeat in turn, hence the range.
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7 && seen++ == n) {
            return before ? i : i + 2;
        }
    }
    // Returning the whole size keeps the caller's cut within the stream after the failure is
    // recorded.
    ADD_FAILURE() << "no restart marker " << n;
    return jpeg.size();
}

// Where the entropy-coded data of the scan whose header starts at `scan` begins.
size_t ScanData(const Bytes& jpeg, size_t scan)
{
    // The length is stored high byte first and counts its own two bytes but not the marker. A
    // three-component scan has length 12, so its data starts 14 bytes after the marker.
    return scan + 2 + ((jpeg[scan + 2] << 8) | jpeg[scan + 3]);
}

// The middle of the last scan's entropy-coded data.
size_t MiddleOfLastScan(const Bytes& jpeg)
{
    size_t last = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        // Each match replaces the one before, so the search ends with the last scan.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            last = i;
        }
    }
    // Halfway between the start of the data and the end-of-image marker: data from 600 in a file
    // of 1002 bytes gives (600 + 1000) / 2 = 800.
    return (ScanData(jpeg, last) + jpeg.size() - 2) / 2;
}

// How many rows from the top the cut decode wrote: each of them must be the complete decode's row, and every
// row after them must be left as the destination held it (zero).
template <class Sample>
int RowsWritten(const std::vector<Sample>& cut, const std::vector<Sample>& complete, size_t rowSamples)
{
    // Both buffers must have the same size. The count also relies on the picture having no row
    // that is all zero, since an untouched row would match it and be counted.
    const size_t rows = complete.size() / rowSamples;
    size_t written = 0;
    while (written < rows
        && std::equal(cut.begin() + written * rowSamples, cut.begin() + (written + 1) * rowSamples,
            complete.begin() + written * rowSamples)) {
        ++written;
    }
    // Catches a row that was only partly written, or written with other samples than the complete
    // decode, as well as rows beyond a gap.
    EXPECT_TRUE(std::all_of(cut.begin() + written * rowSamples, cut.end(), [](Sample s) { return s == 0; }))
        << "a row after row " << written << " was written, or written wrong";
    return static_cast<int>(written);
}

struct CutCase {
    const char* name;
    std::function<Bytes()> make;
    // Receives the encoded stream and returns how many of its bytes to keep.
    std::function<size_t(const Bytes&)> cut;
    int colour; // of the destination
    int channels;
    int precision; // of the destination
    // Equal to mostRows where the cut falls on a known band border. Restart marker 1 of a 4:2:0
    // picture closes two bands of 16 rows, and the last of these 32 waits for chroma from below,
    // which leaves 31. A cut in the middle of a scan gets a range instead.
    int fewestRows; // the cut decode writes at least these rows
    int mostRows; // and at most these
};

void PrintTo(const CutCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

Bytes Restarted(TurboColour colour, int h, int v)
{
    TurboEncoding encoding;
    encoding.colour = colour;
    encoding.h = h;
    encoding.v = v;
    // The interval is counted in MCUs: for a width of 48 it is 6 when h is 1 and 3 when h is 2.
    // Restart marker n, from 0, therefore follows band n.
    encoding.restartInterval = 48 / (8 * h); // one MCU row
    return EncodeWithTurbo(MakePicture(48, 64, colour == TurboColour::Grey ? 1 : 3), encoding);
}

Bytes LosslessPicture(int width = 48, int height = 64)
{
    LosslessEncoding encoding;
    encoding.precision = 12;
    // Predictor 4 uses the samples to the left, above and above left, so each row is built on the
    // one before it.
    encoding.predictor = 4;
    encoding.pointTransform = 2;
    encoding.h = 2;
    return EncodeLossless(MakeLosslessPlanes(width, height, 3, encoding), width, height, encoding);
}

class JpegCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(JpegCuts, WriteEveryRowDecodedCompletelyBeforeTheDataEnded)
{
    const CutCase& testCase = GetParam();
    const Bytes jpeg = testCase.make();
    const OurDecoded complete = DecodeOurs(jpeg, testCase.colour, testCase.channels, 1, testCase.precision);
    // The complete decode is the reference for every row, so the test stops here if it failed.
    ASSERT_EQ(complete.dataResult, kJpegOk);
    const OurDecoded cut = DecodeOurs(Bytes(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(testCase.cut(jpeg))),
        testCase.colour, testCase.channels, 1, testCase.precision);
    ASSERT_EQ(cut.headerResult, kJpegOk);
    EXPECT_EQ(cut.dataResult, kJpegEndOfData);
    const size_t rowSamples = static_cast<size_t>(complete.outWidth) * testCase.channels;
    // Above 8 bits the samples are in the wide buffer, otherwise in the byte buffer.
    const int rows = testCase.precision > 8 ? RowsWritten(cut.wide, complete.wide, rowSamples)
                                            : RowsWritten(cut.samples, complete.samples, rowSamples);
    EXPECT_GE(rows, testCase.fewestRows);
    EXPECT_LE(rows, testCase.mostRows);
}

// Bands are one MCU row: 8 rows for grey, 16 for 4:2:0. A band whose data ends right before or after its restart
// marker is complete; the last row of a 4:2:0 band also needs the chroma of the band below.
const CutCase kCutCases[] = {
    {"GreyAfterRestart", [] { return Restarted(TurboColour::Grey, 1, 1); },
        [](const Bytes& jpeg) { return RestartMarkerCut(jpeg, 2, false); }, kJpegColourGrey, 1, 8, 24, 24},
    {"GreyBeforeRestart", [] { return Restarted(TurboColour::Grey, 1, 1); },
        [](const Bytes& jpeg) { return RestartMarkerCut(jpeg, 2, true); }, kJpegColourGrey, 1, 8, 24, 24},
    {"YCbCr422AfterRestart", [] { return Restarted(TurboColour::YCbCr, 2, 1); },
        [](const Bytes& jpeg) { return RestartMarkerCut(jpeg, 4, false); }, kJpegColourRgb, 3, 8, 40, 40},
    {"YCbCr420AfterRestart", [] { return Restarted(TurboColour::YCbCr, 2, 2); },
        [](const Bytes& jpeg) { return RestartMarkerCut(jpeg, 1, false); }, kJpegColourRgb, 3, 8, 31, 31},
    {"YCbCr420BeforeRestart", [] { return Restarted(TurboColour::YCbCr, 2, 2); },
        [](const Bytes& jpeg) { return RestartMarkerCut(jpeg, 1, true); }, kJpegColourRgb, 3, 8, 31, 31},
    {"InsideTheFirstBand", [] { return Restarted(TurboColour::YCbCr, 2, 2); },
        [](const Bytes& jpeg) { return RestartMarkerCut(jpeg, 0, true) - 1; }, kJpegColourRgb, 3, 8, 0, 0},
    {"SeparateScansInsideTheLast", [] { return Separate(false); }, MiddleOfLastScan, kJpegColourRgb, 3, 8, 8, 48},
    {"SeparateScansInsideTheFirst", [] { return Separate(false); },
        [](const Bytes& jpeg) { return DataOffset(jpeg, 0xDA) + 40; }, kJpegColourRgb, 3, 8, 0, 0},
    {"SeparateScansWithoutEndOfImage", [] { return Separate(false); },
        [](const Bytes& jpeg) { return jpeg.size() - 2; }, kJpegColourRgb, 3, 8, 64, 64},
    {"ProgressiveInsideTheLastScan", [] { return Separate(true); }, MiddleOfLastScan, kJpegColourRgb, 3, 8, 8, 48},
    {"ProgressiveWithoutEndOfImage", [] { return Separate(true); }, [](const Bytes& jpeg) { return jpeg.size() - 2; },
        kJpegColourRgb, 3, 8, 64, 64},
    {"LosslessInsideTheScan", [] { return LosslessPicture(); }, MiddleOfLastScan, kJpegColourUnknown, 3, 16, 16, 48},
};

INSTANTIATE_TEST_SUITE_P(
    Streams, JpegCuts, ::testing::ValuesIn(kCutCases), [](const auto& info) { return std::string(info.param.name); });

// Wherever the data ends, the rows written are the complete decode's, and more data never writes fewer.
TEST(JpegErrors, AtEveryCutOnlyCompleteRowsAreWritten)
{
    // Small pictures on purpose, because each is decoded again for every length its coded data can
    // be cut to. They cover restart markers, lossless coding and a size with partial blocks.
    for (const Bytes& jpeg : {Restarted(TurboColour::YCbCr, 2, 2), LosslessPicture(16, 24), SmallPicture()}) {
        const bool lossless = FindMarker(jpeg, 0xC3) >= 0;
        const int colour = lossless ? kJpegColourUnknown : kJpegColourRgb;
        const int precision = lossless ? 16 : 8;
        const OurDecoded complete = DecodeOurs(jpeg, colour, 3, 1, precision);
        const size_t rowSamples = static_cast<size_t>(complete.outWidth) * 3;
        // The row count from the previous, one byte shorter cut.
        int before = 0;
        // Up to the whole picture but its end-of-image marker.
        for (size_t size = ScanData(jpeg, static_cast<size_t>(FindMarker(jpeg, 0xDA))); size <= jpeg.size() - 2;
             ++size) {
            const OurDecoded cut
                = DecodeOurs(Bytes(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(size)), colour, 3, 1, precision);
            // Expected even at the last length, where every row is out, because the end-of-image
            // marker is still missing.
            ASSERT_EQ(cut.dataResult, kJpegEndOfData) << size;
            const int rows = lossless ? RowsWritten(cut.wide, complete.wide, rowSamples)
                                      : RowsWritten(cut.samples, complete.samples, rowSamples);
            ASSERT_GE(rows, before) << size;
            before = rows;
        }
        // The final cut lacks nothing but the end marker, so by then the whole picture must have
        // been written.
        EXPECT_EQ(before, complete.outHeight);
    }
}

TEST(JpegErrors, RejectAnUnusableDestination)
{
    const Bytes jpeg = SmallPicture();
    CJpegMemoryStream stream;
    stream.Open(jpeg.data(), static_cast<int>(jpeg.size()));
    CJpegDecoder decoder;
    decoder.SetSource(&stream);
    ASSERT_EQ(decoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kJpegOk);
    std::vector<uint8_t> pixels(37 * 29 * 3);
    // A row of 37 pixels needs 111 bytes and the stride given is 110. SetDestination accepts this,
    // and the error comes only from ReadData.
    EXPECT_EQ(decoder.SetDestination(pixels.data(), 37 * 3 - 1, 37, 29, 3, kJpegColourRgb, 0, 8, 1), kJpegOk);
    EXPECT_EQ(decoder.ReadData(), kJpegInternalError);
}

} // namespace
} // namespace mlt::jpeg::test
