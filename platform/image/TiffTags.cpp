/*
 * Reads which tags each page of a TIFF holds and copies the known ones from one open libtiff file
 * to another. TiffPageTags walks the raw directories through CTiffView, while the copies go
 * through libtiff, with two tables giving each tag and the form of its value. The same tables
 * answer IsCarriedTiffTag, so a caller can refuse a page before a tag is lost. The coding tags
 * must follow the compression on the output page.
 */
#include "TiffTags.h"

#include "TiffView.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace {

// The shapes of argument list that libtiff's variadic get and set calls take for a tag. The
// compiler cannot check them, so a wrong kind in a table makes libtiff write through a pointer of
// the wrong type.
enum class TagKind { Text, Short, Long, ShortPair, Floats, Counted };

struct CarriedTag {
    ttag_t tag;
    TagKind kind;
};

constexpr CarriedTag kDescriptiveTags[] = {{TIFFTAG_DOCUMENTNAME, TagKind::Text},
    {TIFFTAG_IMAGEDESCRIPTION, TagKind::Text}, {TIFFTAG_MAKE, TagKind::Text}, {TIFFTAG_MODEL, TagKind::Text},
    {TIFFTAG_PAGENAME, TagKind::Text}, {TIFFTAG_SOFTWARE, TagKind::Text}, {TIFFTAG_DATETIME, TagKind::Text},
    {TIFFTAG_ARTIST, TagKind::Text}, {TIFFTAG_HOSTCOMPUTER, TagKind::Text}, {TIFFTAG_COPYRIGHT, TagKind::Text},
    {TIFFTAG_SUBFILETYPE, TagKind::Long}, {TIFFTAG_OSUBFILETYPE, TagKind::Short},
    {TIFFTAG_RESOLUTIONUNIT, TagKind::Short}, {TIFFTAG_PAGENUMBER, TagKind::ShortPair},
    {TIFFTAG_WHITEPOINT, TagKind::Floats}, {TIFFTAG_PRIMARYCHROMATICITIES, TagKind::Floats},
    {TIFFTAG_ICCPROFILE, TagKind::Counted}, {TIFFTAG_XMLPACKET, TagKind::Counted},
    {TIFFTAG_PHOTOSHOP, TagKind::Counted}, {TIFFTAG_RICHTIFFIPTC, TagKind::Counted}};

// The codec's own tags (predictor, fax options) exist once the compression is set.
constexpr CarriedTag kCodingTags[] = {{TIFFTAG_FILLORDER, TagKind::Short}, {TIFFTAG_SAMPLEFORMAT, TagKind::Short},
    {TIFFTAG_MINSAMPLEVALUE, TagKind::Short}, {TIFFTAG_MAXSAMPLEVALUE, TagKind::Short},
    {TIFFTAG_PREDICTOR, TagKind::Short}, {TIFFTAG_T4OPTIONS, TagKind::Long}, {TIFFTAG_T6OPTIONS, TagKind::Long}};

// These are recognised but not copied from a table. A tag added here must also be written by the
// code that rewrites the page, or it vanishes without a refusal.
constexpr ttag_t kLayoutTags[] = {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_BITSPERSAMPLE, TIFFTAG_COMPRESSION,
    TIFFTAG_PHOTOMETRIC, TIFFTAG_STRIPOFFSETS, TIFFTAG_ORIENTATION, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_ROWSPERSTRIP,
    TIFFTAG_STRIPBYTECOUNTS, TIFFTAG_PLANARCONFIG, TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION, TIFFTAG_COLORMAP,
    TIFFTAG_EXTRASAMPLES};

// A tag the input does not hold is skipped, and no default is written in its place. Pointers
// received here belong to the input file; libtiff makes its own copy when the tag is set.
void CopyTag(TIFF* in, TIFF* out, const CarriedTag& carried)
{
    switch (carried.kind) {
    case TagKind::Text: {
        char* text = nullptr;
        if (TIFFGetField(in, carried.tag, &text) == 1)
            TIFFSetField(out, carried.tag, text);
        break;
    }
    case TagKind::Short: {
        std::uint16_t value = 0;
        if (TIFFGetField(in, carried.tag, &value) == 1)
            TIFFSetField(out, carried.tag, value);
        break;
    }
    case TagKind::Long: {
        std::uint32_t value = 0;
        if (TIFFGetField(in, carried.tag, &value) == 1)
            TIFFSetField(out, carried.tag, value);
        break;
    }
    case TagKind::ShortPair: {
        std::uint16_t first = 0;
        std::uint16_t second = 0;
        if (TIFFGetField(in, carried.tag, &first, &second) == 1)
            TIFFSetField(out, carried.tag, first, second);
        break;
    }
    case TagKind::Floats: {
        // No count goes with the pointer, as libtiff knows the fixed number of values for these
        // tags.
        float* values = nullptr;
        if (TIFFGetField(in, carried.tag, &values) == 1)
            TIFFSetField(out, carried.tag, values);
        break;
    }
    case TagKind::Counted: {
        std::uint32_t count = 0;
        void* data = nullptr;
        if (TIFFGetField(in, carried.tag, &count, &data) == 1)
            TIFFSetField(out, carried.tag, count, data);
        break;
    }
    }
}

template <std::size_t kCount>
bool Lists(const CarriedTag (&tags)[kCount], std::uint16_t tag)
{
    return std::any_of(
        std::begin(tags), std::end(tags), [tag](const CarriedTag& carried) { return carried.tag == tag; });
}

} // namespace

std::optional<std::vector<std::vector<std::uint16_t>>> TiffPageTags(InputBytes tiff)
{
    const CTiffView view(tiff);
    std::vector<std::vector<std::uint16_t>> pages;
    std::set<std::size_t> seen;
    // The header holds the offset of the first directory at byte 4. An invalid header leaves next
    // empty, which skips the loop and ends in no result, whereas an offset of 0 gives an empty
    // list.
    std::optional<std::uint32_t> next = view.IsValid() ? view.U32(4) : std::nullopt;
    while (next && *next != 0) {
        const std::optional<std::uint16_t> count = view.EntryCount(*next);
        // A directory met twice means the links form a loop, which would otherwise never end.
        if (!count || !seen.insert(*next).second)
            return std::nullopt;
        std::vector<std::uint16_t>& tags = pages.emplace_back();
        // EntryCount has checked that the whole directory and its link lie within the data, so the
        // values can be taken unchecked. For a directory at 8, the tags stand at 10, 22, 34 and so
        // on.
        for (std::uint16_t i = 0; i < *count; ++i)
            tags.push_back(*view.U16(*next + 2 + CTiffView::kEntrySize * i));
        next = view.U32(*view.NextLinkOf(*next));
    }
    if (!next)
        return std::nullopt;
    return pages;
}

bool IsTiffLayoutTag(std::uint16_t tag)
{
    return std::find(std::begin(kLayoutTags), std::end(kLayoutTags), tag) != std::end(kLayoutTags);
}

bool IsCarriedTiffTag(std::uint16_t tag)
{
    // A tag added to either table is both accepted here and copied below, so the two cannot drift
    // apart.
    return IsTiffLayoutTag(tag) || Lists(kDescriptiveTags, tag) || Lists(kCodingTags, tag);
}

void CopyTiffDescriptiveTags(TIFF* in, TIFF* out)
{
    for (const CarriedTag& carried : kDescriptiveTags)
        CopyTag(in, out, carried);
}

void CopyTiffCodingTags(TIFF* in, TIFF* out)
{
    for (const CarriedTag& carried : kCodingTags)
        CopyTag(in, out, carried);
}

void CopyTiffResolution(TIFF* in, TIFF* out, bool turnedQuarter)
{
    // Each value is copied only if present. With 300 across and 200 down, a quarter turn writes
    // 200 across and 300 down.
    float resolution = 0;
    if (TIFFGetField(in, TIFFTAG_XRESOLUTION, &resolution) == 1)
        TIFFSetField(out, turnedQuarter ? TIFFTAG_YRESOLUTION : TIFFTAG_XRESOLUTION, resolution);
    if (TIFFGetField(in, TIFFTAG_YRESOLUTION, &resolution) == 1)
        TIFFSetField(out, turnedQuarter ? TIFFTAG_XRESOLUTION : TIFFTAG_YRESOLUTION, resolution);
}
