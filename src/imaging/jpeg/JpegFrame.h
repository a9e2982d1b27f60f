#pragma once
// The decoder's description of one picture: frame, components, the scan in progress, the destination and the
// marker segments kept for the caller.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A length in blocks or samples, rounded up as the frame's geometry rounds every partial unit.
inline int DivideUp(long long value, long long divisor)
{
    return static_cast<int>((value + divisor - 1) / divisor);
}

struct JpegComponent {
    int id = 0;
    int h = 1; // sampling factors, each at least 1
    int v = 1;
    int samplingProduct = 1;
    int quantTable = 0;
    int dcTable = 0;
    int acTable = 0;
    int dcPrediction = 0;

    // Set when decoding starts.
    int blocksAcross = 0; // blocks of the MCU grid, including what the last MCU overhangs
    int blocksDown = 0;
    int usedBlocksAcross = 0; // blocks a scan of this component alone covers
    int usedBlocksDown = 0;
    std::array<uint16_t, 64> quant{}; // the table as it stood at the component's first scan
    bool quantLatched = false;
    std::vector<int16_t> coefficients; // whole picture, for progressive and non-interleaved pictures
    // Pictures decoded as a whole: the rows of blocks (of samples in lossless mode) from the top that every
    // scan of the component so far has decoded completely.
    int completeRows = 0;
    int pointTransform = 0; // lossless: the samples are stored shifted right by this
};

struct JpegFrame {
    bool defined = false;
    int width = 0;
    int height = 0;
    int componentCount = 0;
    int precision = 0;
    int mode = 0; // JpegMode
    int colour = 0; // JpegColour of the coded components
    int sampling = 0; // JpegSampling
    int restartInterval = 0;
    int maxH = 1;
    int maxV = 1;
    int mcuWidth = 0;
    int mcuHeight = 0;
    int mcusAcross = 0;
    int mcusDown = 0;
    int overhangX = 0; // columns and rows by which the last MCU overhangs the picture
    int overhangY = 0;
    std::array<JpegComponent, 4> components;
};

struct JpegScan {
    int componentCount = 0;
    std::array<int, 4> componentIndex{}; // into JpegFrame::components
    int spectralStart = 0;
    int spectralEnd = 63;
    int approxHigh = 0;
    int approxLow = 0;
};

struct JpegDestination {
    void* pixels = nullptr;
    int lineStep = 0;
    int width = 0;
    int height = 0;
    int channels = 0;
    int colour = 0; // JpegColour
    int sampling = 0; // JpegSampling
    int precision = 8; // 8: 8-bit samples, above 8: 16-bit samples
    int scale = 1; // JpegScale
};

// What the marker segments said, kept for the caller.
struct JpegMarkerInfo {
    bool jfif = false;
    int jfifVersion = 0;
    int jfifUnits = 0;
    int jfifXDensity = 0;
    int jfifYDensity = 0;
    int jfifThumbWidth = 0;
    int jfifThumbHeight = 0;
    bool jfxx = false;
    int jfxxCode = 0;
    bool avi1 = false;
    int avi1Polarity = 0;
    bool exif = false;
    std::vector<uint8_t> exifData;
    bool adobe = false;
    int adobeVersion = 0;
    int adobeFlags0 = 0;
    int adobeFlags1 = 0;
    int adobeTransform = 0;
    std::string comment;
};
