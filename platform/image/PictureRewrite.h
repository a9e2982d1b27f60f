#pragma once
// Writing an edited picture in the type of the file it came from, keeping what that file holds besides its
// pixels: a PNG's descriptive chunks (texts, colour space, physical size, Exif), a TIFF's descriptive tags; the
// Exif brought in line with the new pixels. (A JPEG's metadata segments go with CxImage's JPEG saves.) The
// library's bitmap is one picture of 8-bit samples, so a file holding more cannot take an edit without loss.

#include "Codecs.h"
#include "ImageTypes.h"

// What the library's bitmap, written over the file in its type, would lose of what the file held.
enum class RewriteLoss {
    Nothing,
    // The part a JPEG cut short lacks (IsJpegCutShort), which its decoder fills in grey.
    MissingPart,
    // Several frames or pages, samples deeper than 8 bits or a colour model other than grey, palette and RGB, an
    // animated PNG, chunks or tags that a rewrite cannot carry.
    MoreThanTheBitmap,
};
RewriteLoss RewriteLossOf(InputBytes original);
// The same for a file on disk; Nothing when there is none that can be read.
RewriteLoss FileRewriteLoss(const char* path);
// Whether the file's rewrite loses nothing.
bool FileRewriteKeepsEverything(const char* path);

// A JPEG whose scans stop before its end, as a copy or a download that stopped leaves it: it still decodes, the
// part it lacks grey.
bool IsJpegCutShort(InputBytes data);

// The bitmap encoded in the type, with what the original (of any type) holds that the type can carry.
bool EncodeKeepingMetadataOf(
    const CDib& dib, AlphaBytes alpha, DWORD imageType, InputBytes original, EncodedBytes& out);
