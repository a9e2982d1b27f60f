#pragma once
// The format readers and writers. Readers check every size and offset against their input, refuse pictures
// beyond the library's limits, and turn every error of a codec library into a false result; writers produce
// files that their own reader and common programs read back.

#include "DecodedPicture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

using EncodedBytes = std::vector<BYTE>;
using InputBytes = std::span<const BYTE>;
// An alpha channel to write (width × height, rows from the bottom), empty for an opaque picture.
using AlphaBytes = std::span<const BYTE>;

bool IsBmp(InputBytes data);
bool DecodeBmp(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeBmp(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);
// The bytes a BMP file starts with that tell whether its body is the library's own 24-bit block.
constexpr std::size_t kBmpHeadSize = 14 + 40;
// The picture's width and height when the file (of fileSize bytes, beginning with head) is a 24-bit bitmap laid
// out as EncodeBmp writes it: the library's block as it stands after the file header, so that its pixel rows can
// be read straight into a bitmap.
std::optional<std::pair<int, int>> OwnBmpSize(std::span<const BYTE, kBmpHeadSize> head, std::uint64_t fileSize);

bool IsGif(InputBytes data);
bool DecodeGif(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeGif(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool IsJpeg(InputBytes data);
bool DecodeJpeg(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeJpeg(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool IsPng(InputBytes data);
bool DecodePng(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodePng(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);
// The same with an eXIf chunk holding the Exif TIFF structure (none when it is empty) before the pixels.
bool EncodePngWithExif(const CDib& dib, AlphaBytes alpha, std::span<const BYTE> exifTiff, EncodedBytes& out);

// A PNG's pixels as the file stores them, at their own depth (1 to 16 bits a sample, palette indices as they
// are): top row first, each rowBytes long, the interlace undone. What file turns take apart and put together.
struct PngRows {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
    int bitsPerPixel = 0;
    // Red, green, blue.
    std::vector<std::array<BYTE, 3>> palette;
    std::size_t rowBytes = 0;
    std::vector<BYTE> pixels;
};
bool DecodePngRows(InputBytes data, const PictureBounds& bounds, PngRows& rows);
// A PNG file of the rows: header, palette, pixel data and end, nothing more.
bool EncodePngRows(const PngRows& rows, EncodedBytes& out);

bool IsIco(InputBytes data);
bool DecodeIco(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeIco(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool IsTiff(InputBytes data);
bool DecodeTiff(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeTiff(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool DecodeTga(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeTga(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool IsPcx(InputBytes data);
bool DecodePcx(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodePcx(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool DecodeWbmp(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeWbmp(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool IsJp2(InputBytes data);
bool DecodeJp2(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeJp2(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);
bool IsJ2k(InputBytes data);
bool DecodeJ2k(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeJ2k(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool IsPgx(InputBytes data);
bool DecodePgx(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodePgx(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool IsPnm(InputBytes data);
bool DecodePnm(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodePnm(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);

bool IsRas(InputBytes data);
bool DecodeRas(InputBytes data, const DecodeOptions& options, DecodedPicture& picture);
bool EncodeRas(const CDib& dib, AlphaBytes alpha, EncodedBytes& out);
