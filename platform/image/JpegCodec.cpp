/*
 * Decodes JPEG data into bitmaps and compresses bitmaps or caller-supplied rows into JPEG, over
 * libjpeg. Library errors come back by longjmp, so each direction has a session object, created in
 * a function outside the one that calls setjmp, which owns the codec and whatever else needs a
 * destructor. The error manager has to be installed in the session before the Run function starts.
 * On the encoding side the overloads narrow down to one CompressJpeg, which pulls rows from a
 * callback and pushes compressed bytes into a sink.
 */
#include "JpegCodec.h"

#include "JpegErrors.h"
#include "JpegSinkDestination.h"
#include "PictureLimits.h"

#include <jerror.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Lives in DecodeJpeg's frame, so a longjmp back into RunDecode skips no destructor and the codec
// is released on every path. `created` keeps the destructor from destroying a codec that was never
// set up.
struct DecodeSession {
    jpeg_decompress_struct codec{};
    JpegErrorManager error;
    bool created = false;
    // Kept here rather than as a local of RunDecode, where a longjmp could pass over its
    // destructor.
    std::vector<BYTE> cmykRow;

    ~DecodeSession()
    {
        if (created)
            jpeg_destroy_decompress(&codec);
    }
};

// The largest 1/denominator scale that keeps the longer side at least `side` long.
unsigned ReductionFor(unsigned width, unsigned height, int side)
{
    const unsigned longer = width > height ? width : height;
    unsigned denominator = 1;
    // Tests the next step, with the division rounded up. For a longer side of 4000 and `side` 600,
    // halving gives 2000 and quartering 1000, but an eighth gives 500, so the result is 4. `side`
    // must be positive, as it is compared as unsigned; RunDecode makes sure of that.
    while (denominator < 8 && (longer + denominator * 2 - 1) / (denominator * 2) >= static_cast<unsigned>(side))
        denominator *= 2;
    return denominator;
}

// Turns each ink into the light it lets through and multiplies it by that of black. Without
// inversion the inks 0, 255, 255, 0 become 255, 0, 0, 255, which gives blue 0, green 0, red 255.
void CmykToBgr(const BYTE* cmyk, BYTE* bgr, unsigned width, bool inverted)
{
    for (unsigned x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        // Adobe writes the inks inverted: the stored values already are 255 minus the ink.
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        bgr[0] = static_cast<BYTE>(y * k / 255);
        bgr[1] = static_cast<BYTE>(m * k / 255);
        bgr[2] = static_cast<BYTE>(c * k / 255);
    }
}

// The memory the decode will take: the picture, and a progressive (or other many-scan) file's coefficients,
// which are held for the whole picture at its full size however far the output is scaled down.
std::uint64_t DecodeBytes(const jpeg_decompress_struct& codec, bool grey, bool cmyk)
{
    // Uses the output size, so jpeg_calc_output_dimensions must have run. A CMYK picture adds one
    // row of four bytes per pixel, the buffer that RunDecode converts from.
    std::uint64_t bytes = DibPixelBytes(codec.output_width, codec.output_height, grey ? 8 : 24)
        + (cmyk ? std::uint64_t{codec.output_width} * 4 : 0);
    if (jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&codec))) {
        // The library pads a component's coefficient array to whole sampling units: 5 blocks
        // across with a horizontal factor of 2 take up 6.
        const auto roundUp = [](std::uint64_t value, std::uint64_t step) { return (value + step - 1) / step * step; };
        for (int i = 0; i < codec.num_components; ++i) {
            const jpeg_component_info& component = codec.comp_info[i];
            bytes += roundUp(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor))
                * roundUp(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor))
                * sizeof(JBLOCK);
        }
    }
    return bytes;
}

bool RunDecode(DecodeSession& session, InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    jpeg_decompress_struct& codec = session.codec;
    // The error manager has to be in place before jpeg_create_decompress, which can already report
    // an error.
    codec.err = &session.error.base;
    // A library error in any call below lands here a second time with a non-zero value. Nothing
    // but the return follows, so no local changed since then is read.
    if (setjmp(session.error.jump) != 0)
        return false;
    jpeg_create_decompress(&codec);
    session.created = true;
    jpeg_mem_src(&codec, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&codec, TRUE) != JPEG_HEADER_OK)
        return false;
    // The header alone gives the size, so an oversized picture is refused before any memory is
    // taken for its pixels.
    if (!options.bounds.AllowsSize(codec.image_width, codec.image_height))
        return false;
    // The size before reduction, which the bitmap's own size no longer tells once the output is
    // scaled down.
    picture.sourceWidth = static_cast<int>(codec.image_width);
    picture.sourceHeight = static_cast<int>(codec.image_height);

    const bool grey = codec.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = codec.jpeg_color_space == JCS_CMYK || codec.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but neither into RGB, so CmykToBgr does that last step. Other
    // colour pictures come out as blue, green, red, the byte order of a 24-bit row.
    codec.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    if (options.reduceToSide > 0) {
        codec.scale_num = 1;
        codec.scale_denom = ReductionFor(codec.image_width, codec.image_height, options.reduceToSide);
        // A picture that will be averaged down further loses nothing visible to the fast transforms.
        codec.dct_method = JDCT_IFAST;
        codec.do_fancy_upsampling = FALSE;
    }
    // Has to follow the scale and colour settings, as it derives output_width and output_height
    // from them. The reckoning below needs both before decompression starts.
    jpeg_calc_output_dimensions(&codec);
    // The allowance follows from the full picture size, not the reduced one.
    const std::uint64_t bytesAllowed
        = options.bounds.BytesAllowed(std::uint64_t{codec.image_width} * codec.image_height);
    if (DecodeBytes(codec, grey, cmyk) > bytesAllowed)
        return false;
    // The codec's own pool keeps to the bound too, should its tables grow past what is reckoned above.
    codec.mem->max_memory_to_use = static_cast<long>(bytesAllowed);
    // For a file of many scans this call reads them all into the coefficient arrays, so the memory
    // check has to come before it.
    jpeg_start_decompress(&codec);
    // Every row is written below: zeroing a camera picture's pixels first would cost as much as a tenth of the
    // face search of it.
    if (!picture.dib.CreateForOverwrite(
            static_cast<int>(codec.output_width), static_cast<int>(codec.output_height), grey ? 8 : 24))
        return false;
    if (grey)
        picture.dib.SetGreyPalette();
    if (cmyk)
        session.cmykRow.resize(static_cast<std::size_t>(codec.output_width) * 4);
    // The Adobe marker is taken as the sign that the inks are stored inverted.
    const bool inverted = codec.saw_Adobe_marker;
    while (codec.output_scanline < codec.output_height) {
        BYTE* target = picture.dib.RowFromTop(static_cast<int>(codec.output_scanline));
        // Grey and BGR rows are decoded straight into the bitmap. CMYK needs four bytes per pixel
        // where the bitmap has three, so it goes through the session's row.
        JSAMPROW row = cmyk ? session.cmykRow.data() : target;
        if (jpeg_read_scanlines(&codec, &row, 1) != 1)
            return false;
        if (cmyk)
            CmykToBgr(session.cmykRow.data(), target, codec.output_width, inverted);
    }
    return true;
}

// Serves the same purpose as DecodeSession. The destination is a member because the codec refers
// to it until the session ends.
struct EncodeSession {
    jpeg_compress_struct codec{};
    JpegErrorManager error;
    bool created = false;
    SinkDestination destination;

    ~EncodeSession()
    {
        if (created)
            jpeg_destroy_compress(&codec);
    }
};

// Expects the error manager installed and the destination's sink set, both done by CompressJpeg.
bool RunEncode(EncodeSession& session, int width, int height, int components, const JpegRowSource& rows, int quality,
    std::span<const JpegMarker> markers, JpegMarkerPlace place)
{
    jpeg_compress_struct& codec = session.codec;
    codec.err = &session.error.base;
    if (setjmp(session.error.jump) != 0)
        return false;
    jpeg_create_compress(&codec);
    session.created = true;
    session.destination.Install(codec);
    codec.image_width = static_cast<JDIMENSION>(width);
    codec.image_height = static_cast<JDIMENSION>(height);
    codec.input_components = components;
    codec.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // Derives its settings from in_color_space, so that is set first. It also resets the quality
    // and the JFIF flag, so both are changed only afterwards.
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    // With no markers to take its place, the JFIF header is kept even when the caller asked for
    // the replacement.
    if (place == JpegMarkerPlace::InsteadOfJfifHeader && !markers.empty())
        codec.write_JFIF_header = FALSE;
    jpeg_start_compress(&codec, TRUE);
    // Markers can be written only between jpeg_start_compress and the first row. They appear in
    // the file in the order given.
    for (const JpegMarker& marker : markers)
        jpeg_write_marker(&codec, marker.code, marker.data.data(), static_cast<unsigned>(marker.data.size()));
    while (codec.next_scanline < codec.image_height) {
        // The cast only satisfies libjpeg's signature; the encoder does not change the row. A null
        // row from the source ends the encoding with false.
        JSAMPROW row = const_cast<JSAMPROW>(rows(static_cast<int>(codec.next_scanline)));
        if (row == nullptr || jpeg_write_scanlines(&codec, &row, 1) != 1)
            return false;
    }
    jpeg_finish_compress(&codec);
    return true;
}

} // namespace

bool IsJpeg(InputBytes data)
{
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DecodeJpeg(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    DecodeSession session;
    InstallJpegErrorManager(session.error);
    return RunDecode(session, data, options, picture);
}

// A failed allocation stops the encoding like a full disk.
JpegByteSink AppendingTo(EncodedBytes& out)
{
    // Emptied when the sink is made, not at its first bytes. The sink holds a reference, so `out`
    // must outlive it.
    out.clear();
    return [&out](std::span<const BYTE> bytes) {
        try {
            out.insert(out.end(), bytes.begin(), bytes.end());
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
}

bool CompressJpeg(int width, int height, int components, const JpegRowSource& rows, int quality, EncodedBytes& out,
    std::span<const JpegMarker> markers)
{
    // The temporary sink lives until this whole call has returned, which is as long as the session
    // needs its address.
    return CompressJpeg(
        width, height, components, rows, quality, AppendingTo(out), markers, JpegMarkerPlace::AfterJfifHeader);
}

bool CompressJpeg(int width, int height, int components, const JpegRowSource& rows, int quality,
    const JpegByteSink& sink, std::span<const JpegMarker> markers, JpegMarkerPlace place)
{
    // Checked before RunEncode converts the sizes to unsigned, where a negative one would turn
    // into a huge picture. It also leaves 1 and 3 as the only component counts for the colour
    // space to be chosen from.
    if (width <= 0 || height <= 0 || width > 65500 || height > 65500 || (components != 1 && components != 3))
        return false;
    EncodeSession session;
    InstallJpegErrorManager(session.error);
    session.destination.sink = &sink;
    return RunEncode(session, width, height, components, rows, quality, markers, place);
}

// The alpha plane is not written, and the quality is the default, kJpegQuality.
bool EncodeJpeg(const CDib& dib, AlphaBytes, EncodedBytes& out)
{
    return EncodeJpeg(dib, AppendingTo(out), {}, JpegMarkerPlace::AfterJfifHeader);
}

bool EncodeJpeg(
    const CDib& dib, const JpegByteSink& sink, std::span<const JpegMarker> markers, JpegMarkerPlace place, int quality)
{
    // These bitmaps already hold rows in a layout the encoder takes, one grey byte or blue, green,
    // red, so the rows are passed on without a copy.
    if (dib.Bpp() == 24 || dib.HasGreyPalette()) {
        const int components = dib.BytesPerPixel();
        return CompressJpeg(
            dib.Width(), dib.Height(), components, [&dib](int y) { return dib.RowFromTop(y); }, quality, sink, markers,
            place);
    }
    // One buffer serves every row: each call overwrites the last, which works because RunEncode
    // hands a row to the encoder before asking for the next.
    std::vector<BYTE> row(static_cast<std::size_t>(dib.Width()) * 3);
    const RGBQUAD* palette = dib.Palette();
    return CompressJpeg(
        dib.Width(), dib.Height(), 3,
        [&](int y) {
            // Other bitmaps are read as one palette index per byte and widened to three bytes per
            // pixel.
            const BYTE* in = dib.RowFromTop(y);
            for (int x = 0; x < dib.Width(); ++x)
                PutPixel(row.data(), static_cast<std::size_t>(x), palette[in[x]]);
            return static_cast<const BYTE*>(row.data());
        },
        quality, sink, markers, place);
}
