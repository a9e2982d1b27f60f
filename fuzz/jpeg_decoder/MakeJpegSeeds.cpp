// Writes the JPEG fuzz seeds: small pictures of every coding process, colour and sampling layout.
#include "JpegTestPictures.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace test = mlt::jpeg::test;

namespace {

void Write(const std::filesystem::path& folder, const std::string& name, const test::Bytes& bytes)
{
    std::ofstream file(folder / (name + ".jpg"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

test::Bytes Turbo(int channels, test::TurboColour colour, int h, int v, bool progressive, int restartInterval,
    int quality = 75, int width = 19, int height = 13)
{
    test::TurboEncoding encoding;
    encoding.colour = colour;
    encoding.h = h;
    encoding.v = v;
    encoding.progressive = progressive;
    encoding.restartInterval = restartInterval;
    encoding.quality = quality;
    return test::EncodeWithTurbo(test::MakePicture(width, height, channels), encoding);
}

// The same picture with a frame header that declares width × height: a few bytes that ask for a large picture.
test::Bytes Declaring(test::Bytes jpeg, int frameMarker, int width, int height)
{
    const int frame = test::FindMarker(jpeg, frameMarker);
    if (frame < 0) {
        return jpeg;
    }
    const auto at = static_cast<size_t>(frame) + 5; // after the marker, the length and the precision
    jpeg[at] = static_cast<uint8_t>(height >> 8);
    jpeg[at + 1] = static_cast<uint8_t>(height);
    jpeg[at + 2] = static_cast<uint8_t>(width >> 8);
    jpeg[at + 3] = static_cast<uint8_t>(width);
    return jpeg;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    using test::TurboColour;
    Write(folder, "grey", Turbo(1, TurboColour::Grey, 1, 1, false, 0));
    Write(folder, "ycc444", Turbo(3, TurboColour::YCbCr, 1, 1, false, 0));
    Write(folder, "ycc422_restarts", Turbo(3, TurboColour::YCbCr, 2, 1, false, 2));
    Write(folder, "ycc440", Turbo(3, TurboColour::YCbCr, 1, 2, false, 0));
    Write(folder, "ycc420", Turbo(3, TurboColour::YCbCr, 2, 2, false, 0));
    // Large coefficients and long codes, which the decoder's lookahead tables leave to its slow path.
    Write(folder, "ycc420_quality100", Turbo(3, TurboColour::YCbCr, 2, 2, false, 0, 100));
    // Enough blocks for a thumbnail read from the DC values alone to pass over the AC codes with its skip tables.
    // The fuzzer picks the scale by the input's last byte: one after the end-of-image marker asks for that read.
    test::Bytes large = Turbo(3, TurboColour::YCbCr, 2, 2, false, 5, 20, 784, 448);
    large.push_back(0x13); // an eighth from the DC values alone, 8-bit samples
    Write(folder, "ycc420_restarts_large_dc_only", large);
    Write(folder, "ycc420_progressive", Turbo(3, TurboColour::YCbCr, 2, 2, true, 0));
    Write(folder, "grey_progressive_restarts", Turbo(1, TurboColour::Grey, 1, 1, true, 3));
    Write(folder, "rgb", Turbo(3, TurboColour::Rgb, 1, 1, false, 0));
    Write(folder, "cmyk", Turbo(4, TurboColour::Cmyk, 1, 1, false, 0));
    Write(folder, "ycck420", Turbo(4, TurboColour::Ycck, 2, 2, false, 1));
    Write(folder, "motion_jpeg", test::RemoveSegments(Turbo(3, TurboColour::YCbCr, 2, 1, false, 0), 0xC4));

    test::LosslessEncoding lossless;
    lossless.precision = 12;
    lossless.predictor = 4;
    lossless.restartInterval = 9;
    Write(folder, "lossless12", test::EncodeLossless(test::MakeLosslessPlanes(9, 7, 1, lossless), 9, 7, lossless));
    lossless.precision = 8;
    lossless.predictor = 7;
    lossless.h = 2;
    lossless.v = 2;
    lossless.restartInterval = 0;
    const test::Bytes lossless420 = test::EncodeLossless(test::MakeLosslessPlanes(9, 7, 3, lossless), 9, 7, lossless);
    Write(folder, "lossless420", lossless420);
    Write(folder, "lossless_declared_huge", Declaring(lossless420, 0xC3, 65535, 65535));
    Write(folder, "progressive_declared_huge",
        Declaring(Turbo(3, TurboColour::YCbCr, 2, 2, true, 0), 0xC2, 65535, 65535));

    std::vector<uint16_t> quant(64, 4);
    test::Extended12Component component{2, 2, std::vector<int16_t>(4 * 64, 0)};
    for (size_t i = 0; i < component.coefficients.size(); i += 5) {
        component.coefficients[i] = static_cast<int16_t>((i * 37) % 200 - 100);
    }
    Write(folder, "extended12", test::EncodeExtended12(16, 16, {component}, quant, true, 2));
    return 0;
}
