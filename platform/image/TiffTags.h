#pragma once
// The tags of TIFF pages that rewrites carry over. libtiff answers only for the tags it knows, so which tags a
// page holds is read from the file's own directories; a page holding any other tag is not rewritten.

#include "Codecs.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <tiffio.h>

// The tags of every page in order; none when the directories cannot be walked (a damaged file, a BigTIFF).
std::optional<std::vector<std::vector<std::uint16_t>>> TiffPageTags(InputBytes tiff);

// Tags of a page's layout (size, samples, compression, strips, orientation, resolution, colour map), which a
// rewrite writes itself.
bool IsTiffLayoutTag(std::uint16_t tag);
// Whether a rewrite knows the tag: a layout tag, or one of those the two copies below carry.
bool IsCarriedTiffTag(std::uint16_t tag);

// Tags that say what a page shows and where it comes from (texts, page number, colour profile, XMP …).
void CopyTiffDescriptiveTags(TIFF* in, TIFF* out);
// Tags of the samples' coding (fill order, sample format and range, predictor, fax options), for a rewrite that
// keeps the coding; set after the compression.
void CopyTiffCodingTags(TIFF* in, TIFF* out);
// The resolutions across and down, changing places when the page turns a quarter.
void CopyTiffResolution(TIFF* in, TIFF* out, bool turnedQuarter);

// EncodeTiff with further tags, which setTags sets on the page before its pixels are written.
bool EncodeTiffWithTags(
    const CDib& dib, AlphaBytes alpha, const std::function<void(TIFF*)>& setTags, EncodedBytes& out);
