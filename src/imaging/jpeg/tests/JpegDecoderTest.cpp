// Our decoder against libjpeg-turbo on pictures that libjpeg-turbo encodes.
#include "JpegDecoder.h"
#include "JpegMemoryStream.h"
#include "JpegTestDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace mlt::jpeg::test {
namespace {

// Builds pictures in memory, has libjpeg-turbo encode them, and bounds how far our decoder's
// samples may lie from a reference decode. Some tests edit the encoded bytes first, to add, strip
// or damage markers. Most go through DecodeOurs; those that need the header results, the markers,
// a special destination or a reused decoder drive CJpegDecoder by hand, in the order SetSource,
// ReadHeader, SetDestination, ReadData. The reference is libjpeg-turbo's decode where the two
// should agree up to rounding, and another decode of our own where the samples must be identical.
// TurboCase rows feed the one parameterised test; the other tests build their own inputs and share
// no state here.
struct TurboCase {
    const char* name;
    int channels; // of the encoded picture
    TurboColour colour;
    int h;
    int v;
    int width;
    int height;
    bool progressive;
    bool separateScans;
    int restartInterval;
    bool optimise;
    int destination; // our destination colour
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TurboCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TurboCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class JpegAgainstTurbo : public ::testing::TestWithParam<TurboCase> {};

TEST_P(JpegAgainstTurbo, DecodesWithinOneOfTurboAtFullSize)
{
    const TurboCase& testCase = GetParam();
    TurboEncoding encoding;
    encoding.colour = testCase.colour;
    encoding.h = testCase.h;
    encoding.v = testCase.v;
    encoding.progressive = testCase.progressive;
    encoding.separateScans = testCase.separateScans;
    encoding.restartInterval = testCase.restartInterval;
    encoding.optimise = testCase.optimise;
    const Bytes jpeg = EncodeWithTurbo(MakePicture(testCase.width, testCase.height, testCase.channels), encoding);

    // The destination decides the channel count, not the encoded picture: a three-component YCbCr
    // file asked for as grey gives 1 channel, and a YCCK file asked for as CMYK gives 4.
    const int destination = testCase.destination;
    const int channels = destination == kJpegColourGrey ? 1 : (destination == kJpegColourCmyk ? 4 : 3);
    const OurDecoded ours = DecodeOurs(jpeg, destination, channels);
    // These two stop the test, because samples from a failed decode are not worth comparing. The
    // size checks after them only record a failure and go on.
    ASSERT_EQ(ours.headerResult, kJpegOk);
    ASSERT_EQ(ours.dataResult, kJpegOk);
    EXPECT_EQ(ours.width, testCase.width);
    EXPECT_EQ(ours.height, testCase.height);

    const TurboOutput turboOutput
        = channels == 1 ? TurboOutput::Grey : (channels == 4 ? TurboOutput::Cmyk : TurboOutput::Rgb);
    TurboDecoded reference = DecodeWithTurbo(jpeg, turboOutput);
    // The reference is decoded as RGB for both three-channel orders, so its red and blue are
    // exchanged here before a BGR result is compared.
    if (destination == kJpegColourBgr) {
        reference.samples = SwapRedBlue(reference.samples);
    }
    // One step of difference leaves room for rounding in the inverse transform and the colour
    // conversion. A wrong coefficient, upsampling filter or channel order would show as far more.
    EXPECT_LE(MaxDifference(ours.samples, reference.samples), 1);
}

// Odd sizes make the last MCU overhang the picture on both sides.
const TurboCase kTurboCases[] = {
    {"Grey", 1, TurboColour::Grey, 1, 1, 61, 47, false, false, 0, false, kJpegColourGrey},
    {"GreyProgressive", 1, TurboColour::Grey, 1, 1, 61, 47, true, false, 0, false, kJpegColourGrey},
    {"GreyRestarts", 1, TurboColour::Grey, 1, 1, 61, 47, false, false, 3, false, kJpegColourGrey},
    {"YCbCr444", 3, TurboColour::YCbCr, 1, 1, 61, 47, false, false, 0, false, kJpegColourRgb},
    {"YCbCr422", 3, TurboColour::YCbCr, 2, 1, 61, 47, false, false, 0, false, kJpegColourRgb},
    {"YCbCr440", 3, TurboColour::YCbCr, 1, 2, 61, 47, false, false, 0, false, kJpegColourRgb},
    {"YCbCr420", 3, TurboColour::YCbCr, 2, 2, 61, 47, false, false, 0, false, kJpegColourRgb},
    {"YCbCr420Bgr", 3, TurboColour::YCbCr, 2, 2, 203, 157, false, false, 0, true, kJpegColourBgr},
    {"YCbCr420Tiny", 3, TurboColour::YCbCr, 2, 2, 3, 5, false, false, 0, false, kJpegColourRgb},
    {"YCbCr422Narrow", 3, TurboColour::YCbCr, 2, 1, 4, 9, false, false, 0, false, kJpegColourRgb},
    {"YCbCr420Restarts", 3, TurboColour::YCbCr, 2, 2, 203, 157, false, false, 5, false, kJpegColourRgb},
    {"YCbCr422Restarts", 3, TurboColour::YCbCr, 2, 1, 99, 37, false, false, 7, true, kJpegColourBgr},
    {"YCbCrGrey", 3, TurboColour::YCbCr, 2, 2, 61, 47, false, false, 0, false, kJpegColourGrey},
    {"YCbCr420Progressive", 3, TurboColour::YCbCr, 2, 2, 203, 157, true, false, 0, false, kJpegColourRgb},
    {"YCbCr444ProgressiveRestarts", 3, TurboColour::YCbCr, 1, 1, 77, 45, true, false, 4, false, kJpegColourBgr},
    {"YCbCr422Progressive", 3, TurboColour::YCbCr, 2, 1, 45, 77, true, false, 0, false, kJpegColourRgb},
    {"YCbCr420ScanPerComponent", 3, TurboColour::YCbCr, 2, 2, 61, 47, false, true, 0, false, kJpegColourRgb},
    {"YCbCr422ScanPerComponentRestarts", 3, TurboColour::YCbCr, 2, 1, 99, 37, false, true, 3, true, kJpegColourBgr},
    {"Rgb", 3, TurboColour::Rgb, 1, 1, 61, 47, false, false, 0, false, kJpegColourRgb},
    {"RgbAsBgr", 3, TurboColour::Rgb, 1, 1, 61, 47, false, false, 0, false, kJpegColourBgr},
    {"Cmyk", 4, TurboColour::Cmyk, 1, 1, 61, 47, false, false, 0, false, kJpegColourCmyk},
    {"Ycck", 4, TurboColour::Ycck, 1, 1, 61, 47, false, false, 0, false, kJpegColourCmyk},
    {"Ycck420", 4, TurboColour::Ycck, 2, 2, 61, 47, false, false, 2, false, kJpegColourCmyk},
    {"YcckProgressive", 4, TurboColour::Ycck, 2, 2, 61, 47, true, false, 0, false, kJpegColourCmyk},
};

// The row's name becomes part of the test's name, so names in the table must be unique and made of
// letters, digits and underscores: "YCbCr420" will do where "4:2:0" would be refused.
INSTANTIATE_TEST_SUITE_P(Pictures, JpegAgainstTurbo, ::testing::ValuesIn(kTurboCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecoder, ReportsTheFrameAndTheColourOfItsMarkers)
{
    struct Case {
        const char* name;
        int channels;
        TurboColour colour;
        int h;
        int v;
        int expectedColour;
        int expectedSampling;
    };
    // Factors of 4 by 1 stand for a layout without a constant of its own, so the last row expects
    // kJpegSamplingOther while its header must still be read successfully.
    const Case cases[] = {
        {"grey", 1, TurboColour::Grey, 1, 1, kJpegColourGrey, kJpegSampling444},
        {"jfif 4:2:0", 3, TurboColour::YCbCr, 2, 2, kJpegColourYCbCr, kJpegSampling420},
        {"jfif 4:2:2", 3, TurboColour::YCbCr, 2, 1, kJpegColourYCbCr, kJpegSampling422},
        {"jfif 4:4:0", 3, TurboColour::YCbCr, 1, 2, kJpegColourYCbCr, kJpegSampling440},
        {"adobe rgb", 3, TurboColour::Rgb, 1, 1, kJpegColourRgb, kJpegSampling444},
        {"adobe cmyk", 4, TurboColour::Cmyk, 1, 1, kJpegColourCmyk, kJpegSampling444},
        {"adobe ycck", 4, TurboColour::Ycck, 2, 2, kJpegColourYcck, kJpegSampling420},
        {"4:1:1", 3, TurboColour::YCbCr, 4, 1, kJpegColourYCbCr, kJpegSamplingOther},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TurboEncoding encoding;
        encoding.colour = testCase.colour;
        encoding.h = testCase.h;
        encoding.v = testCase.v;
        const Bytes jpeg = EncodeWithTurbo(MakePicture(33, 17, testCase.channels), encoding);
        CJpegMemoryStream stream;
        ASSERT_EQ(stream.Open(jpeg.data(), static_cast<int>(jpeg.size())), kJpegOk);
        CJpegDecoder decoder;
        ASSERT_EQ(decoder.SetSource(&stream), kJpegOk);
        // The sizes, the channel count and the precision start at 0, which the expectations below
        // refuse, so ReadHeader has to fill them in for the test to pass.
        int width = 0, height = 0, channels = 0, colour = -1, sampling = -1, precision = 0;
        ASSERT_EQ(decoder.ReadHeader(&width, &height, &channels, &colour, &sampling, &precision), kJpegOk);
        EXPECT_EQ(width, 33);
        EXPECT_EQ(height, 17);
        EXPECT_EQ(channels, testCase.channels);
        EXPECT_EQ(colour, testCase.expectedColour);
        EXPECT_EQ(sampling, testCase.expectedSampling);
        EXPECT_EQ(precision, 8);

        const JpegFrame& frame = decoder.Frame();
        EXPECT_EQ(frame.mcuWidth, 8 * testCase.h);
        EXPECT_EQ(frame.mcuHeight, 8 * testCase.v);
        // The division rounds up. For 4:2:0 the MCU is 16 wide, so (33 + 15) / 16 = 3 MCUs cover
        // 48 pixels and overhang by 15; for 4:1:1 it is 32 wide, so 2 MCUs cover 64 and overhang
        // by 31.
        EXPECT_EQ(frame.mcusAcross, (33 + 8 * testCase.h - 1) / (8 * testCase.h));
        EXPECT_EQ(frame.overhangX, frame.mcusAcross * frame.mcuWidth - 33);
        EXPECT_EQ(frame.overhangY, frame.mcusDown * frame.mcuHeight - 17);
    }
}

TEST(JpegDecoder, KeepsWhatTheMarkerSegmentsSay)
{
    // The encoder's own JFIF segment stays in the file, so the inserted APP0 and APP1 segments
    // share marker codes with others. The decoder must tell them apart by the identifier at the
    // start of the payload: JFIF, JFXX and AVI1 under 0xE0, Exif and something else under 0xE1.
    Bytes jpeg = EncodeWithTurbo(MakePicture(16, 16, 3), TurboEncoding{});
    jpeg = InsertSegment(jpeg, 0xFE, {'h', 'e', 'l', 'l', 'o', 0});
    jpeg = InsertSegment(jpeg, 0xE1, {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42});
    jpeg = InsertSegment(jpeg, 0xE0, {'J', 'F', 'X', 'X', 0, 0x13});
    jpeg = InsertSegment(jpeg, 0xE0, {'A', 'V', 'I', '1', 1});
    jpeg = InsertSegment(jpeg, 0xE1, {'h', 't', 't', 'p', 0});
    CJpegMemoryStream stream;
    stream.Open(jpeg.data(), static_cast<int>(jpeg.size()));
    CJpegDecoder decoder;
    decoder.SetSource(&stream);
    // The six results are optional: null pointers are passed where a test reads what it needs
    // through Markers() or already knows the size.
    ASSERT_EQ(decoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kJpegOk);
    const JpegMarkerInfo& markers = decoder.Markers();
    EXPECT_TRUE(markers.jfif);
    // Major version in the high byte and minor in the low one, so 0x0101 is JFIF 1.01.
    EXPECT_EQ(markers.jfifVersion, 0x0101);
    EXPECT_EQ(markers.jfifXDensity, 1);
    EXPECT_EQ(markers.jfifYDensity, 1);
    EXPECT_TRUE(markers.jfxx);
    EXPECT_EQ(markers.jfxxCode, 0x13);
    EXPECT_TRUE(markers.avi1);
    EXPECT_EQ(markers.avi1Polarity, 1);
    EXPECT_TRUE(markers.exif);
    // The data begins after the five bytes "Exif" and zero, so the second zero of the identifier
    // is kept as the first byte. The other APP1 segment, which starts with "http", must not
    // replace it.
    EXPECT_EQ(markers.exifData, (std::vector<uint8_t>{0, 'M', 'M', 0, 42}));
    // The segment holds six bytes, the last a zero; the comment must come out as five characters,
    // without the terminator.
    EXPECT_EQ(markers.comment, "hello");
    EXPECT_FALSE(markers.adobe);

    // The second half needs a file of its own, since the YCbCr picture above carries no Adobe
    // segment. For RGB the encoder writes one with transform 0.
    TurboEncoding rgb;
    rgb.colour = TurboColour::Rgb;
    const Bytes adobe = EncodeWithTurbo(MakePicture(16, 16, 3), rgb);
    CJpegMemoryStream adobeStream;
    adobeStream.Open(adobe.data(), static_cast<int>(adobe.size()));
    CJpegDecoder adobeDecoder;
    adobeDecoder.SetSource(&adobeStream);
    ASSERT_EQ(adobeDecoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kJpegOk);
    EXPECT_TRUE(adobeDecoder.Markers().adobe);
    EXPECT_EQ(adobeDecoder.Markers().adobeVersion, 100);
    EXPECT_EQ(adobeDecoder.Markers().adobeTransform, 0);
}

// JFIF implies YCbCr while an Adobe transform of 0 says the components are not transformed. With
// both segments present the Adobe one has to win, or the RGB samples would be put through a YCbCr
// conversion.
TEST(JpegDecoder, AdobeTransformZeroMeansRgbEvenBesideJfif)
{
    TurboEncoding encoding;
    encoding.colour = TurboColour::Rgb;
    encoding.forceJfif = true;
    const Bytes jpeg = EncodeWithTurbo(MakePicture(40, 24, 3), encoding);
    // Both markers must really be in the file, otherwise the test would pass without any conflict
    // to settle. FindMarker gives -1 for a marker that is absent.
    ASSERT_GE(FindMarker(jpeg, 0xE0), 0);
    ASSERT_GE(FindMarker(jpeg, 0xEE), 0);
    const OurDecoded ours = DecodeOurs(jpeg, kJpegColourRgb, 3);
    ASSERT_EQ(ours.dataResult, kJpegOk);
    EXPECT_EQ(ours.colour, kJpegColourRgb);
    EXPECT_LE(MaxDifference(ours.samples, DecodeWithTurbo(jpeg, TurboOutput::Rgb, 1, true).samples), 1);
}

// Dropping the 0xC4 segments loses nothing only because the encoder used the standard Huffman
// tables, so optimise must not be set here: tables fitted to the picture could not be replaced by
// the standard ones. The reference decodes the complete file, so it does not depend on how
// libjpeg-turbo treats missing tables.
TEST(JpegDecoder, MotionJpegFrameWithoutHuffmanTablesUsesTheStandardOnes)
{
    TurboEncoding encoding;
    encoding.h = 2;
    encoding.v = 1;
    const Bytes complete = EncodeWithTurbo(MakePicture(64, 32, 3), encoding);
    const Bytes frame = RemoveSegments(complete, 0xC4);
    ASSERT_EQ(FindMarker(frame, 0xC4), -1);
    const OurDecoded ours = DecodeOurs(frame, kJpegColourRgb, 3);
    ASSERT_EQ(ours.dataResult, kJpegOk);
    EXPECT_LE(MaxDifference(ours.samples, DecodeWithTurbo(complete, TurboOutput::Rgb).samples), 1);
}

TEST(JpegDecoder, ScaledOutputStaysCloseToTurbo)
{
    struct Case {
        const char* name;
        int h;
        int v;
        bool progressive;
    };
    const Case cases[] = {{"4:2:0", 2, 2, false}, {"4:2:2", 2, 1, false}, {"4:4:4 progressive", 1, 1, true}};
    const Picture picture = MakePicture(203, 157, 3);
    for (const Case& testCase : cases) {
        TurboEncoding encoding;
        encoding.h = testCase.h;
        encoding.v = testCase.v;
        encoding.progressive = testCase.progressive;
        const Bytes jpeg = EncodeWithTurbo(picture, encoding);
        // Counting through the scales relies on the constants being consecutive.
        for (int scale = kJpegScaleHalf; scale <= kJpegScaleEighth; ++scale) {
            SCOPED_TRACE(std::string(testCase.name) + " scale " + std::to_string(scale));
            const OurDecoded ours = DecodeOurs(jpeg, kJpegColourRgb, 3, scale);
            ASSERT_EQ(ours.dataResult, kJpegOk);
            // The shift turns a scale constant into libjpeg-turbo's denominator: constants 2, 3
            // and 4 give 2, 4 and 8. Renumbering the constants would break this line.
            const TurboDecoded reference = DecodeWithTurbo(jpeg, TurboOutput::Rgb, 1 << (scale - 1));
            // Both sides must round the size up: 203 × 157 becomes 102 × 79 at a half, 51 × 40 at
            // a quarter and 26 × 20 at an eighth. A different size would pair up the wrong samples
            // below.
            ASSERT_EQ(ours.outWidth, reference.width);
            ASSERT_EQ(ours.outHeight, reference.height);
            EXPECT_LE(MaxDifference(ours.samples, reference.samples), 4);
            // The mean catches what the maximum lets through, such as a whole picture that is 2
            // too bright yet has no sample more than 4 away.
            EXPECT_LT(MeanDifference(ours.samples, reference.samples), 0.6);
        }
    }
}

TEST(JpegDecoder, EighthOfALargePictureStaysCloseToTurbo)
{
    // Large enough for the AC codes of DC-only blocks to be dropped several at a time. At the highest quality the
    // noise leaves long magnitudes and blocks that run to their last coefficient without an end-of-block code.
    struct Case {
        int restartInterval;
        int quality;
    };
    for (const Case& c : {Case{0, 85}, Case{7, 85}, Case{0, 100}}) {
        SCOPED_TRACE(c.restartInterval);
        SCOPED_TRACE(c.quality);
        TurboEncoding encoding;
        encoding.h = 2;
        encoding.v = 2;
        encoding.quality = c.quality;
        encoding.restartInterval = c.restartInterval;
        // The case with restarts also gets Huffman tables fitted to its picture, so the three
        // cases cover the default and the optimised tables without a further field.
        encoding.optimise = c.restartInterval != 0;
        const Bytes jpeg = EncodeWithTurbo(MakePicture(784, 712, 3), encoding);
        const OurDecoded ours = DecodeOurs(jpeg, kJpegColourRgb, 3, kJpegScaleEighth);
        ASSERT_EQ(ours.dataResult, kJpegOk);
        const TurboDecoded reference = DecodeWithTurbo(jpeg, TurboOutput::Rgb, 8);
        EXPECT_LE(MaxDifference(ours.samples, reference.samples), 4);
        EXPECT_LT(MeanDifference(ours.samples, reference.samples), 0.6);
    }
}

// The mean of each whole 2 × 2 square of a decoded picture, sample by sample.
std::vector<uint8_t> SquareMeans(const OurDecoded& decoded)
{
    // Only grey and three-channel decodes are meant to come here; the count is the number of
    // interleaved samples per pixel, which the index below multiplies by.
    const int channels = decoded.components >= 3 ? 3 : 1;
    const auto at = [&](int x, int y, int c) {
        return decoded.samples[(static_cast<size_t>(y) * decoded.outWidth + x) * channels + c];
    };
    std::vector<uint8_t> means;
    // A last odd column or row has no partner and is left out: 1203 × 757 at an eighth is 151 ×
    // 95, which gives 75 × 47 squares.
    for (int y = 0; y + 1 < decoded.outHeight; y += 2) {
        for (int x = 0; x + 1 < decoded.outWidth; x += 2) {
            for (int c = 0; c < channels; ++c) {
                // The bytes are widened to int before they are added, so the sum cannot overflow.
                // Adding 2 rounds to nearest: 10, 11, 11 and 11 add up to 43, and 45 / 4 gives 11
                // where plain division would give 10.
                means.push_back(static_cast<uint8_t>(
                    (at(x, y, c) + at(x + 1, y, c) + at(x, y + 1, c) + at(x + 1, y + 1, c) + 2) / 4));
            }
        }
    }
    return means;
}

TEST(JpegDecoder, EighthFromTheDcValuesAloneDiffersFromTheEighthOnlyInSubsampledChroma)
{
    struct Case {
        const char* name;
        int channels;
        int h;
        int v;
        bool progressive;
        bool same; // as the eighth, sample for sample
    };
    const Case cases[]
        = {{"grey", 1, 1, 1, false, true}, {"4:4:4", 3, 1, 1, false, true}, {"4:4:4 progressive", 3, 1, 1, true, true},
            {"4:2:0", 3, 2, 2, false, false}, {"4:2:0 progressive", 3, 2, 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurboEncoding encoding;
        encoding.colour = c.channels == 1 ? TurboColour::Grey : TurboColour::YCbCr;
        encoding.h = c.h;
        encoding.v = c.v;
        encoding.progressive = c.progressive;
        // Large enough for the AC codes to be dropped several at a time.
        const Bytes jpeg = EncodeWithTurbo(MakePicture(1203, 757, c.channels), encoding);
        const int colour = c.channels == 1 ? kJpegColourGrey : kJpegColourRgb;
        const OurDecoded dcOnly = DecodeOurs(jpeg, colour, c.channels, kJpegScaleEighthDcOnly);
        const OurDecoded eighth = DecodeOurs(jpeg, colour, c.channels, kJpegScaleEighth);
        ASSERT_EQ(dcOnly.dataResult, kJpegOk);
        ASSERT_EQ(eighth.dataResult, kJpegOk);
        ASSERT_EQ(dcOnly.outWidth, eighth.outWidth);
        ASSERT_EQ(dcOnly.outHeight, eighth.outHeight);
        // Without subsampling, a block shrunk to one sample depends on its DC value alone, so both
        // scales must agree exactly, progressive or not.
        if (c.same) {
            EXPECT_EQ(dcOnly.samples, eighth.samples);
        } else {
            // Chroma of half the resolution is repeated rather than transformed at twice its size: the two
            // differ pixel by pixel, but each 2 × 2 square keeps its mean colour, which is the DC value's.
            EXPECT_LE(MaxDifference(SquareMeans(dcOnly), SquareMeans(eighth)), 4);
            EXPECT_LT(MeanDifference(SquareMeans(dcOnly), SquareMeans(eighth)), 1.0);
        }
    }
}

// Subsampled chroma takes the decoder at an eighth through reduced transforms, whose luma blocks still have their
// AC codes passed over one lookup at a time; from the DC values alone every block is. The luma of the two, in a
// grey destination, must be the same sample for sample, whatever the codes, the sampling or the restarts.
TEST(JpegDecoder, EighthFromTheDcValuesAloneKeepsTheLumaOfTheEighth)
{
    struct Case {
        const char* name;
        int h;
        int v;
        int quality;
        int restartInterval;
        bool optimise;
        int width;
        int height;
    };
    // The rows vary what the code-skipping depends on: the Huffman tables, the length of the
    // blocks and where the restarts fall. In the 4:2:2 row with restarts, 1001 pixels make 63 MCUs
    // across, which 5 does not divide, so the restart points shift from one MCU row to the next.
    const Case cases[] = {{"4:2:0", 2, 2, 85, 0, false, 1203, 757}, {"4:2:2 restarts", 2, 1, 85, 5, true, 1001, 613},
        {"4:2:0 highest quality", 2, 2, 100, 0, true, 1203, 757},
        {"4:2:0 restart each MCU", 2, 2, 60, 1, false, 977, 733},
        {"4:2:2 lowest quality", 2, 1, 5, 0, false, 1203, 757}, {"4:4:0", 1, 2, 92, 3, true, 977, 1209}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurboEncoding encoding;
        encoding.h = c.h;
        encoding.v = c.v;
        encoding.quality = c.quality;
        encoding.restartInterval = c.restartInterval;
        encoding.optimise = c.optimise;
        const Bytes jpeg = EncodeWithTurbo(MakePicture(c.width, c.height, 3, 7), encoding);
        const OurDecoded dcOnly = DecodeOurs(jpeg, kJpegColourGrey, 1, kJpegScaleEighthDcOnly);
        const OurDecoded eighth = DecodeOurs(jpeg, kJpegColourGrey, 1, kJpegScaleEighth);
        ASSERT_EQ(dcOnly.dataResult, kJpegOk);
        ASSERT_EQ(eighth.dataResult, kJpegOk);
        EXPECT_EQ(dcOnly.samples, eighth.samples);
    }
}

// The tables that drop the AC codes are shared between decoders, of every thread: pictures with tables of their
// own, decoded in turns and at the same time, each have their codes dropped by their own table.
TEST(JpegDecoder, DropsTheAcCodesOfPicturesInTurnsEachByItsOwnTables)
{
    struct Expected {
        Bytes jpeg;
        std::vector<uint8_t> samples;
    };
    std::vector<Expected> pictures;
    // Two qualities with optimised tables give two different sets of Huffman codes. With the
    // standard tables both pictures would share one set and a mix-up would go unnoticed.
    for (const int quality : {40, 95}) {
        TurboEncoding encoding;
        encoding.colour = TurboColour::Grey;
        encoding.quality = quality;
        encoding.optimise = true;
        Bytes jpeg = EncodeWithTurbo(MakePicture(1203, 757, 1), encoding);
        // The reference has to be made before the bytes are moved into the list on the next line.
        std::vector<uint8_t> samples = DecodeWithTurbo(jpeg, TurboOutput::Grey, 8).samples;
        pictures.push_back({std::move(jpeg), std::move(samples)});
    }
    // Gives the largest difference over all decodes. A failed decode counts as 255 because the
    // ASSERT macros return void and cannot be used in a lambda that returns a value. It only reads
    // the pictures, so several threads can run it at once without a lock.
    const auto decodeInTurns = [&pictures] {
        int worst = 0;
        // The second round returns to the first picture after the other one has been decoded, so
        // tables left over from the other picture would show.
        for (int round = 0; round < 2; ++round) {
            for (const Expected& picture : pictures) {
                const OurDecoded dcOnly = DecodeOurs(picture.jpeg, kJpegColourGrey, 1, kJpegScaleEighthDcOnly);
                worst = std::max(
                    dcOnly.dataResult == kJpegOk ? MaxDifference(dcOnly.samples, picture.samples) : 255, worst);
            }
        }
        return worst;
    };
    EXPECT_LE(decodeInTurns(), 1);
    // Sized before the threads start, because each thread keeps a reference to its own element and
    // growing the vector would invalidate them. No two threads write the same element.
    std::vector<int> worst(4);
    std::vector<std::thread> threads;
    for (int& result : worst)
        threads.emplace_back([&result, &decodeInTurns] { result = decodeInTurns(); });
    // All threads must be joined before the results are read, and a std::thread destroyed while
    // still joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(*std::max_element(worst.begin(), worst.end()), 1);
}

TEST(JpegDecoder, KeepsFourTwoTwoPixelsPackedForAYCbCrDestination)
{
    TurboEncoding encoding;
    encoding.h = 2;
    encoding.v = 1;
    const Bytes jpeg = EncodeWithTurbo(MakePicture(30, 10, 3), encoding);
    CJpegMemoryStream stream;
    stream.Open(jpeg.data(), static_cast<int>(jpeg.size()));
    CJpegDecoder decoder;
    decoder.SetSource(&stream);
    ASSERT_EQ(decoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kJpegOk);
    std::vector<uint8_t> packed(30 * 10 * 2);
    // Two bytes per pixel make a line step of 30 × 2 = 60, without padding, which lets the loop
    // below run over all 300 pixels with a single index.
    decoder.SetDestination(packed.data(), 60, 30, 10, 2, kJpegColourYCbCr, kJpegSampling422, 8, kJpegScaleFull);
    ASSERT_EQ(decoder.ReadData(), kJpegOk);

    // Y of every pixel, then Cb on even and Cr on odd pixels: against the grey and the RGB decodes.
    const OurDecoded grey = DecodeOurs(jpeg, kJpegColourGrey, 1);
    for (int i = 0; i < 30 * 10; ++i) {
        ASSERT_EQ(packed[2 * i], grey.samples[i]) << i;
    }
    const OurDecoded rgb = DecodeOurs(jpeg, kJpegColourRgb, 3);
    // Pixel 0 holds Y and Cb in bytes 0 and 1, and pixel 1 holds Y and Cr in bytes 2 and 3, so the
    // first pair has all that is needed to rebuild the first pixel.
    const int y = packed[0];
    const int cb = packed[1] - 128;
    const int cr = packed[3] - 128;
    // Red depends on Cr alone and blue on Cb alone, so exchanged chroma bytes would show here.
    // With Y = 100 and a Cb byte of 138, blue should be near 100 + 17.72. The tolerance of 2
    // covers rounding in both decodes.
    EXPECT_NEAR(rgb.samples[0], y + 1.402 * cr, 2.0);
    EXPECT_NEAR(rgb.samples[2], y + 1.772 * cb, 2.0);
}

TEST(JpegDecoder, WritesSixteenBitSamplesWhenAskedFor)
{
    const Bytes jpeg = EncodeWithTurbo(MakePicture(21, 13, 3), TurboEncoding{});
    const OurDecoded narrow = DecodeOurs(jpeg, kJpegColourRgb, 3);
    const OurDecoded wide = DecodeOurs(jpeg, kJpegColourRgb, 3, kJpegScaleFull, 16);
    ASSERT_EQ(wide.dataResult, kJpegOk);
    ASSERT_EQ(wide.wide.size(), narrow.samples.size());
    for (size_t i = 0; i < wide.wide.size(); ++i) {
        // The samples are widened, not stretched to the 16-bit range: 200 stays 200 and does not
        // become 51400.
        ASSERT_EQ(wide.wide[i], narrow.samples[i]) << i;
    }
}

TEST(JpegDecoder, ClipsToASmallerDestination)
{
    const Bytes jpeg = EncodeWithTurbo(MakePicture(40, 30, 1), TurboEncoding{TurboColour::Grey});
    const OurDecoded full = DecodeOurs(jpeg, kJpegColourGrey, 1);
    CJpegMemoryStream stream;
    stream.Open(jpeg.data(), static_cast<int>(jpeg.size()));
    CJpegDecoder decoder;
    decoder.SetSource(&stream);
    ASSERT_EQ(decoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kJpegOk);
    // The extra byte at the end is a guard: the 12 × 9 destination must leave it at 0xAB although
    // the picture is 40 × 30.
    std::vector<uint8_t> small(12 * 9 + 1, 0xAB);
    decoder.SetDestination(small.data(), 12, 12, 9, 1, kJpegColourGrey, 0, 8, kJpegScaleFull);
    ASSERT_EQ(decoder.ReadData(), kJpegOk);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The destination gets the top left corner, unscaled. Each side uses its own row
            // length: pixel (3, 2) is at 2 × 12 + 3 = 27 in the small buffer and at 2 × 40 + 3 =
            // 83 in the full one.
            ASSERT_EQ(small[y * 12 + x], full.samples[y * 40 + x]);
        }
    }
    EXPECT_EQ(small.back(), 0xAB);
}

// A negative line step writes the rows upward from the top row given, into padded rows: a bitmap kept bottom row
// first gets the picture the right way up, its padding untouched.
TEST(JpegDecoder, WritesRowsUpwardForANegativeLineStep)
{
    const Bytes jpeg = EncodeWithTurbo(MakePicture(37, 21, 3), TurboEncoding{});
    for (int scale : {kJpegScaleFull, kJpegScaleHalf}) {
        const OurDecoded downward = DecodeOurs(jpeg, kJpegColourRgb, 3, scale);
        const int rowBytes = downward.outWidth * 3;
        // Three bytes of padding follow each row, so at full size a row of 37 × 3 = 111 bytes
        // takes a step of 114.
        const int step = rowBytes + 3;
        std::vector<uint8_t> upward(static_cast<size_t>(step) * downward.outHeight, 0xAB);
        CJpegMemoryStream stream;
        stream.Open(jpeg.data(), static_cast<int>(jpeg.size()));
        CJpegDecoder decoder;
        decoder.SetSource(&stream);
        ASSERT_EQ(decoder.ReadHeader(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kJpegOk);
        // The picture's top row is the last one in memory. At full size that is offset 20 × 114 =
        // 2280, and the bottom row, 20 steps back, lands at offset 0; starting anywhere lower
        // would write before the buffer.
        uint8_t* top = upward.data() + static_cast<size_t>(step) * (downward.outHeight - 1);
        ASSERT_EQ(
            decoder.SetDestination(top, -step, downward.outWidth, downward.outHeight, 3, kJpegColourRgb, 0, 8, scale),
            kJpegOk);
        ASSERT_EQ(decoder.ReadData(), kJpegOk);
        for (int y = 0; y < downward.outHeight; ++y) {
            const uint8_t* row = top - static_cast<ptrdiff_t>(y) * step;
            const auto expected = downward.samples.begin() + static_cast<ptrdiff_t>(y) * rowBytes;
            ASSERT_TRUE(std::equal(row, row + rowBytes, expected)) << "scale " << scale << " row " << y;
            // The padding lies after each row's pixels in memory even though the rows run upward,
            // and all three of its bytes must still hold the fill value.
            ASSERT_EQ(std::count(row + rowBytes, row + step, 0xAB), 3);
        }
    }
}

} // namespace
} // namespace mlt::jpeg::test

namespace mlt::jpeg::test {
namespace {

// Offsets of the restart markers in the first scan.
std::vector<size_t> RestartMarkers(const Bytes& jpeg)
{
    // The picture must contain a 0xDA marker, as its offset is used unchecked. In coded data an
    // 0xFF byte is followed by a stuffed zero, so a pair from 0xFFD0 to 0xFFD7 after that point is
    // a restart marker and not picture data.
    std::vector<size_t> offsets;
    for (size_t i = static_cast<size_t>(FindMarker(jpeg, 0xDA)); i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7) {
            offsets.push_back(i);
        }
    }
    return offsets;
}

TEST(JpegRestarts, NumbersAreNotChecked)
{
    TurboEncoding encoding;
    encoding.h = 2;
    encoding.v = 2;
    encoding.restartInterval = 2;
    const Bytes jpeg = EncodeWithTurbo(MakePicture(64, 48, 3), encoding);
    Bytes renumbered = jpeg;
    const std::vector<size_t> markers = RestartMarkers(jpeg);
    // 64 × 48 in 4:2:0 is 4 × 3 = 12 MCUs, so an interval of 2 leaves five markers between six
    // intervals. They are numbered 0 to 4, so writing 5 into each makes every one of them wrong.
    ASSERT_GE(markers.size(), 3u);
    for (size_t offset : markers) {
        renumbered[offset + 1] = 0xD5;
    }
    const OurDecoded ours = DecodeOurs(renumbered, kJpegColourRgb, 3);
    ASSERT_EQ(ours.dataResult, kJpegOk);
    // The reference decodes the file with its proper numbers, since libjpeg-turbo does look at
    // them when it resynchronises.
    EXPECT_LE(MaxDifference(ours.samples, DecodeWithTurbo(jpeg, TurboOutput::Rgb).samples), 1);
}

TEST(JpegRestarts, AnotherMarkerAtARestartPointEndsTheScanWithZeros)
{
    TurboEncoding encoding;
    encoding.colour = TurboColour::Grey;
    encoding.restartInterval = 8; // one MCU row of a 64-pixel-wide picture
    const Bytes jpeg = EncodeWithTurbo(MakePicture(64, 32, 1), encoding);
    const std::vector<size_t> markers = RestartMarkers(jpeg);
    // Guards the access to markers[0] below. The picture has four MCU rows and so three restart
    // markers, the first of them after 8 pixel rows.
    ASSERT_FALSE(markers.empty());
    Bytes damaged = jpeg;
    damaged[markers[0] + 1] = 0xD9; // an end of image where the first restart marker was
    const OurDecoded ours = DecodeOurs(damaged, kJpegColourGrey, 1);
    // The decode must still report success, although the scan stops after the first of its four
    // intervals.
    ASSERT_EQ(ours.dataResult, kJpegOk);
    const TurboDecoded reference = DecodeWithTurbo(jpeg, TurboOutput::Grey);
    // The first interval is 8 blocks side by side, that is 64 × 8 = 512 samples. Only these are
    // compared with the intact picture, as the coded data of the later rows is never reached.
    for (int i = 0; i < 64 * 8; ++i) {
        ASSERT_EQ(ours.samples[i], reference.samples[i]) << i; // the first interval is whole
    }
}

} // namespace
} // namespace mlt::jpeg::test

namespace mlt::jpeg::test {
namespace {

// The second picture differs from the first in all that could linger: baseline after progressive,
// one component after three, a smaller size, and no Huffman tables of its own. If the decoder kept
// the first picture's tables instead of going back to the standard ones, the second would come out
// wrong.
TEST(JpegDecoder, DecodesOnePictureAfterAnotherWithNothingCarriedOver)
{
    TurboEncoding progressive;
    progressive.progressive = true;
    const Bytes first = EncodeWithTurbo(MakePicture(40, 30, 3), progressive);
    const Bytes second
        = RemoveSegments(EncodeWithTurbo(MakePicture(24, 16, 1), TurboEncoding{TurboColour::Grey}), 0xC4);
    CJpegDecoder decoder;
    for (const Bytes* jpeg : {&first, &second}) {
        // Each stream lives for one round only, so the decoder must take the new one through
        // SetSource before it reads anything further.
        CJpegMemoryStream stream;
        stream.Open(jpeg->data(), static_cast<int>(jpeg->size()));
        ASSERT_EQ(decoder.SetSource(&stream), kJpegOk);
        int width = 0, height = 0, channels = 0;
        ASSERT_EQ(decoder.ReadHeader(&width, &height, &channels, nullptr, nullptr, nullptr), kJpegOk);
        // The buffer takes its size from the header just read, which is why ReadHeader has to come
        // before SetDestination.
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
        decoder.SetDestination(pixels.data(), width * channels, width, height, channels,
            channels == 1 ? kJpegColourGrey : kJpegColourRgb, 0, 8, kJpegScaleFull);
        ASSERT_EQ(decoder.ReadData(), kJpegOk);
        // DecodeOurs decodes the same bytes separately, and the reused decoder must match it
        // exactly, not just within a tolerance.
        EXPECT_EQ(pixels, DecodeOurs(*jpeg, channels == 1 ? kJpegColourGrey : kJpegColourRgb, channels).samples);
    }
}

} // namespace
} // namespace mlt::jpeg::test
