#pragma once
// Result, colour and sampling codes shared by the JPEG decoder and its callers.

// Every decoder operation returns 0 or one of these negative codes.
enum JpegResult : int {
    kJpegOk = 0,
    kJpegNotSupported = -1, // coding mode, precision or scan layout this decoder does not handle
    kJpegInternalError = -2, // a step failed that should not, or the caller's destination cannot be used
    kJpegNoData = -3, // no input data
    kJpegEndOfData = -4, // the input ended before the picture did
    kJpegOutOfMemory = -6,
    kJpegBadSampling = -7, // a one-component frame whose component is not sampled 1x1
    kJpegBadFrameHeader = -8,
    kJpegBadQuantTable = -9,
    kJpegBadHuffmanTable = -10,
    kJpegBadScanHeader = -11,
    kJpegBadRestartSegment = -12,
};

// Colour of the coded components and of the destination pixels.
enum JpegColour : int {
    kJpegColourUnknown = 0,
    kJpegColourGrey = 1,
    kJpegColourRgb = 2,
    kJpegColourBgr = 3,
    kJpegColourYCbCr = 4,
    kJpegColourCmyk = 5,
    kJpegColourYcck = 6,
};

// The destination colour for a picture buffer of this many channels: grey, BGR or CMYK bytes.
constexpr JpegColour JpegColourOfChannels(int channels)
{
    switch (channels) {
    case 1:
        return kJpegColourGrey;
    case 3:
        return kJpegColourBgr;
    case 4:
        return kJpegColourCmyk;
    default:
        return kJpegColourUnknown;
    }
}

// Sampling layout: the first component's factors, the others 1x1 (a fourth component like the first).
enum JpegSampling : int {
    kJpegSampling444 = 0,
    kJpegSampling422 = 1, // first component 2x1
    kJpegSampling440 = 2, // first component 1x2
    kJpegSampling420 = 3, // first component 2x2
    kJpegSamplingOther = 4,
};

// Coding process of the frame.
enum JpegMode : int {
    kJpegModeNone = 0,
    kJpegModeBaseline = 1,
    kJpegModeExtended = 2,
    kJpegModeProgressive = 3,
    kJpegModeLossless = 4,
};

// Output size relative to the picture.
enum JpegScale : int {
    kJpegScaleFull = 1,
    kJpegScaleHalf = 2,
    kJpegScaleQuarter = 3,
    kJpegScaleEighth = 4,
    // One eighth from the DC coefficients alone, subsampled chroma repeated rather than transformed at twice its
    // size: the fastest, for a picture that is reduced further, a thumbnail.
    kJpegScaleEighthDcOnly = 5,
};

// Output samples per block side at a scale.
constexpr int JpegScaledBlock(int scale)
{
    return scale >= kJpegScaleEighth ? 1 : 8 >> (scale < kJpegScaleFull ? 0 : scale - 1);
}
