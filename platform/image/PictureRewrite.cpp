/*
 * Judges what a file would lose if an edited bitmap were written over it, and encodes that bitmap
 * with the original's metadata. The judgement inspects PNG chunks, TIFF tags or decoded frame
 * counts, depending on the type found in the bytes. The encoding side grafts chunks or tags from
 * the original onto a fresh PNG or TIFF. Both sides share the same rules about what can be
 * carried, so a change to the chunk lists affects the reported loss as well as the written file.
 */
#include "PictureRewrite.h"

#include "ExifBlock.h"
#include "ExifFitting.h"
#include "FileBytes.h"
#include "ImageCodecs.h"
#include "JpegHead.h"
#include "PngChunks.h"
#include "TiffMemoryFile.h"
#include "TiffTags.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Chunks that say what the pixels show, whatever their coding: kept through an edit.
constexpr std::array<std::string_view, 15> kDescriptiveChunks{"cHRM", "gAMA", "iCCP", "sRGB", "cICP", "mDCv", "cLLi",
    "tEXt", "zTXt", "iTXt", "pHYs", "sCAL", "oFFs", "pCAL", "eXIf"};
// Chunks that belong to the coding of the old pixels, which the new encoding makes anew or leaves out.
constexpr std::array<std::string_view, 10> kCodingChunks{
    "IHDR", "PLTE", "IDAT", "IEND", "tRNS", "sBIT", "bKGD", "hIST", "sPLT", "tIME"};

bool IsListed(std::span<const std::string_view> list, std::string_view type)
{
    return std::find(list.begin(), list.end(), type) != list.end();
}

// A chunk type in neither list is unknown; adding a type to one of them takes it out of the
// safe-to-copy test.
bool IsUnknownChunk(std::string_view type)
{
    return !IsListed(kDescriptiveChunks, type) && !IsListed(kCodingChunks, type);
}

// Chunks on the coding list are dropped here, since the encoder has already written those the new
// pixels need.
bool CarriesThroughEdit(std::string_view type)
{
    return IsListed(kDescriptiveChunks, type) || (IsUnknownChunk(type) && IsSafeToCopy(type));
}

// Chunks that cannot be read count as a loss, so the answer errs towards false. An unknown chunk
// that is not safe to copy also gives false, because CarriesThroughEdit would drop it.
bool PngRewriteKeepsEverything(InputBytes png)
{
    // In IHDR the width and height take four bytes each, so the bit depth is byte 8.
    constexpr std::size_t kBitDepthAt = 8;
    const std::optional<std::vector<PngChunk>> chunks = ReadPngChunks(png);
    return chunks && !chunks->empty() && chunks->front().type == "IHDR" && chunks->front().data.size() > kBitDepthAt
        && chunks->front().data[kBitDepthAt] <= 8
        && std::none_of(chunks->begin(), chunks->end(), [](const PngChunk& chunk) {
               return IsBrokenByPixelChange(chunk.type) || (IsUnknownChunk(chunk.type) && !IsSafeToCopy(chunk.type));
           });
}

bool TiffRewriteKeepsEverything(InputBytes tiff)
{
    const std::optional<std::vector<std::vector<std::uint16_t>>> pages = TiffPageTags(tiff);
    // One uncarried tag or a second page settles the matter before the file is opened for its
    // sample format.
    if (!pages || pages->size() != 1 || !std::all_of(pages->front().begin(), pages->front().end(), IsCarriedTiffTag))
        return false;
    // Declared before the handle so that it is destroyed after it.
    TiffMemoryFile file;
    file.data = tiff;
    const TiffHandle handle = OpenTiffMemoryFile(file, "rm");
    std::uint16_t bitsPerSample = 0;
    std::uint16_t photometric = 0;
    // An absent bit depth takes the TIFF default, but an absent photometric value fails the check.
    return handle && TIFFGetFieldDefaulted(handle.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample) == 1
        && bitsPerSample <= 8 && TIFFGetField(handle.get(), TIFFTAG_PHOTOMETRIC, &photometric) == 1
        && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK
            || photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_PALETTE);
}

std::vector<BYTE> ChunkAfterEdit(const PngChunk& chunk, const CDib& dib)
{
    std::vector<BYTE> data(chunk.data.begin(), chunk.data.end());
    if (chunk.type == "eXIf") {
        // Exif that cannot be parsed is passed on byte for byte; every other chunk type is copied
        // unchanged.
        if (std::optional<CExifBlock> exif = CExifBlock::Parse(data)) {
            FitExifToPicture(*exif, dib);
            data = exif->Bytes();
        }
    }
    return data;
}

// The original's descriptive chunks go where they stood: those before its pixel data right after the new
// header (where the colour space chunks must be), those after it before the end.
bool EncodePngWithChunksOf(const CDib& dib, AlphaBytes alpha, InputBytes original, EncodedBytes& out)
{
    EncodedBytes encoded;
    if (!EncodePng(dib, alpha, encoded))
        return false;
    const std::optional<std::vector<PngChunk>> made = ReadPngChunks(encoded);
    const std::optional<std::vector<PngChunk>> kept = IsPng(original) ? ReadPngChunks(original) : std::nullopt;
    if (!made)
        return false;
    // An original that is no PNG, or whose chunks cannot be read, has nothing to give; the plain
    // encoding is the result and not a failure.
    if (!kept) {
        out = std::move(encoded);
        return true;
    }
    std::vector<PngChunk> before;
    std::vector<PngChunk> after;
    bool pixelsPassed = false;
    for (const PngChunk& chunk : *kept) {
        // IDAT only flips the flag here; being a coding chunk, it is never carried itself.
        pixelsPassed = pixelsPassed || chunk.type == "IDAT";
        if (CarriesThroughEdit(chunk.type))
            (pixelsPassed ? after : before).push_back(chunk);
    }
    out.assign(encoded.begin(), encoded.begin() + kPngSignatureSize);
    for (const PngChunk& chunk : *made) {
        // The later chunks must be written before IEND is appended and the earlier ones after
        // IHDR, so the two tests stand on either side of the append. An original of IHDR, gAMA,
        // IDAT, tEXt, IEND keeps gAMA ahead of the new pixels and tEXt behind them.
        if (chunk.type == "IEND") {
            for (const PngChunk& carried : after)
                AppendPngChunk(carried.type, ChunkAfterEdit(carried, dib), out);
        }
        AppendPngChunk(chunk.type, chunk.data, out);
        if (chunk.type == "IHDR") {
            for (const PngChunk& carried : before)
                AppendPngChunk(carried.type, ChunkAfterEdit(carried, dib), out);
        }
    }
    return true;
}

bool EncodeTiffWithTagsOf(const CDib& dib, AlphaBytes alpha, InputBytes original, EncodedBytes& out)
{
    TiffMemoryFile file;
    file.data = original;
    const TiffHandle in = IsTiff(original) ? OpenTiffMemoryFile(file, "rm") : nullptr;
    if (!in)
        return EncodeTiff(dib, alpha, out);
    // The callback holds `in` by reference, so the original must stay open until the encoding has
    // finished.
    return EncodeTiffWithTags(
        dib, alpha,
        [&in](TIFF* page) {
            CopyTiffDescriptiveTags(in.get(), page);
            CopyTiffResolution(in.get(), page, false);
        },
        out);
}

} // namespace

RewriteLoss RewriteLossOf(InputBytes original)
{
    // The part a file cut short is missing would be written as the grey its decoder filled in.
    if (IsJpegCutShort(original))
        return RewriteLoss::MissingPart;
    // Types without a branch below, such as a complete JPEG, are reported as losing nothing.
    bool keeps = true;
    if (IsPng(original)) {
        keeps = PngRewriteKeepsEverything(original);
    } else if (IsTiff(original)) {
        keeps = TiffRewriteKeepsEverything(original);
    } else if (IsGif(original) || IsIco(original)) {
        // The number of frames is known only after decoding, so these types cost a full decode.
        // One that fails counts as a loss.
        DecodedPicture picture;
        DWORD decodedType = kImageTypeNone;
        keeps = DecodePicture(original, kImageTypeNone, {}, picture, decodedType) && picture.frameCount <= 1;
    }
    return keeps ? RewriteLoss::Nothing : RewriteLoss::MoreThanTheBitmap;
}

RewriteLoss FileRewriteLoss(const char* path)
{
    // The byte count must equal the file's size, so that a partly read file is not judged by its
    // beginning.
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    // A file that cannot be read holds nothing the rewrite could lose; writing it will tell what is wrong.
    if (!ReadFileBytes(path, bytes, kMaxPictureFileBytes, fileSize) || bytes.size() != fileSize)
        return RewriteLoss::Nothing;
    return RewriteLossOf(bytes);
}

bool FileRewriteKeepsEverything(const char* path)
{
    return FileRewriteLoss(path) == RewriteLoss::Nothing;
}

bool IsJpegCutShort(InputBytes data)
{
    return IsJpeg(data) && !JpegReachesItsEnd(data);
}

bool EncodeKeepingMetadataOf(const CDib& dib, AlphaBytes alpha, DWORD imageType, InputBytes original, EncodedBytes& out)
{
    // The original matters only for PNG and TIFF output. It may be of another type than the
    // output, in which case those two fall back to plain encoding.
    switch (imageType) {
    case kImageTypePng:
        return EncodePngWithChunksOf(dib, alpha, original, out);
    case kImageTypeTif:
        return EncodeTiffWithTagsOf(dib, alpha, original, out);
    default:
        return EncodePicture(dib, alpha, imageType, out);
    }
}
