#pragma once
// Pictures for the JPEG decoder's tests, benchmark and fuzz seeds: made with libjpeg-turbo where it can, and
// by a small encoder of ours for what Debian's libjpeg-turbo cannot write (lossless and 12-bit streams).
// libjpeg-turbo also decodes them, as the reference the decoder is compared with.

#include <cstdint>
#include <string>
#include <vector>

namespace mlt::jpeg::test {

using Bytes = std::vector<uint8_t>;

// Interleaved samples.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> samples;
};

// A picture with smooth gradients, edges and some noise, so that every kind of coefficient turns up.
Picture MakePicture(int width, int height, int channels, unsigned seed = 1);

enum class TurboColour { Grey, YCbCr, Rgb, Cmyk, Ycck };

struct TurboEncoding {
    TurboColour colour = TurboColour::YCbCr; // colour of the coded components
    int h = 1; // sampling of the first component (and a fourth one)
    int v = 1;
    int quality = 85;
    bool progressive = false;
    bool separateScans = false; // sequential, one scan per component
    int restartInterval = 0; // in MCUs
    bool optimise = false; // optimised Huffman tables instead of the standard ones
    bool jfif = true; // write a JFIF segment where the colour allows it
    bool forceJfif = false; // write it even beside an Adobe segment
};

// Encodes a picture (1 channel grey, 3 RGB, 4 CMYK) with libjpeg-turbo.
Bytes EncodeWithTurbo(const Picture& picture, const TurboEncoding& encoding);

enum class TurboOutput { Grey, Rgb, Cmyk };

struct TurboDecoded {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> samples;
};

// Decodes with libjpeg-turbo; scaleDenominator 1, 2, 4 or 8; treatAsRgb decodes 3 components as RGB whatever
// the markers say.
TurboDecoded DecodeWithTurbo(const Bytes& jpeg, TurboOutput output, int scaleDenominator = 1, bool treatAsRgb = false);

// Removes every segment with the given marker (e.g. 0xC4 to make a Motion-JPEG frame).
Bytes RemoveSegments(const Bytes& jpeg, int marker);
// Inserts a segment with the given marker and data right after the start-of-image marker.
Bytes InsertSegment(const Bytes& jpeg, int marker, const Bytes& data);
// Offset of the first byte of the first segment with the given marker, or -1.
int FindMarker(const Bytes& jpeg, int marker);

// Planar samples of one component.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> samples;
};

struct LosslessEncoding {
    int precision = 8;
    int predictor = 1;
    int pointTransform = 0;
    int restartInterval = 0; // in MCUs; a multiple of the MCUs in a row
    int h = 1; // sampling of the first component; others 1x1
    int v = 1;
    bool interleaved = true; // one scan for all components, else one scan each
    bool jfif = false;
};

// Components of a lossless picture: component 0 full size, the others subsampled by h and v.
std::vector<Plane> MakeLosslessPlanes(
    int width, int height, int components, const LosslessEncoding& encoding, unsigned seed = 1);
Bytes EncodeLossless(const std::vector<Plane>& planes, int width, int height, const LosslessEncoding& encoding);

// A 12-bit extended sequential picture whose quantised coefficients are given per component (blocks in
// raster order over the component's 8x8 grid, 64 coefficients each in natural order); all components 1x1.
struct Extended12Component {
    int blocksAcross = 0;
    int blocksDown = 0;
    std::vector<int16_t> coefficients;
};
Bytes EncodeExtended12(int width, int height, const std::vector<Extended12Component>& components,
    const std::vector<uint16_t>& quant, bool jfif, int restartInterval = 0);
// The samples that the exact inverse DCT gives for one block of such a picture, rounded and clamped to 12 bits.
void ReferenceIdct12(const int16_t* coefficients, const std::vector<uint16_t>& quant, int* out);

} // namespace mlt::jpeg::test
