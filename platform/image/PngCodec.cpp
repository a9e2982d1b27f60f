/*
 * Reads and writes PNG through libpng in two ways: as the library's bitmap with a separate alpha
 * channel, or as rows at their stored depth. The entry points hand a function to RunReading or
 * RunWriting, which make the libpng structures in a session and call it. That function sets the
 * jump buffer before its first libpng call that can fail, so an error comes back as false. Buffers
 * live in the session or the caller's objects, outside the frame that a jump lands in, and are
 * freed normally after it.
 */
#include "Codecs.h"

#include "PictureLimits.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

// libpng reports errors through png_error, which must not return; ours long-jumps to the jump buffer that
// the function running the codec set. As in the JPEG codec, that function owns nothing with a destructor.

namespace {

// Given to libpng as the most it may allocate for one chunk, so that a small file cannot ask for a
// huge block.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{16} * 1024 * 1024;

// The value 1 makes the setjmp of the running function return a second time, non-zero, and that
// function then returns false.
void FailQuietly(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Given explicitly because libpng prints warnings to stderr when it has no handler.
void WarnQuietly(png_structp, png_const_charp) {}

// Lives in RunReading, one frame above the setjmp, so its destructor runs after an error too. The
// input is only viewed and must outlive the session.
struct ReadSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    InputBytes data;
    std::size_t position = 0;
    std::vector<BYTE> pixels;
    std::vector<png_bytep> rows;

    ~ReadSession()
    {
        // The info structure is still null when its creation failed; the read structure has to be
        // freed even then.
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    // The position never passes the end of the data, so the subtraction below cannot wrap.
    // png_error does not return, so a short input never reaches the copy.
    auto* session = static_cast<ReadSession*>(png_get_io_ptr(png));
    if (length > session->data.size() - session->position)
        png_error(png, "truncated");
    std::memcpy(out, session->data.data() + session->position, length);
    session->position += length;
}

// Turns the rows that libpng delivered, top row first, into the bitmap and its alpha channel. The
// colour type has to be the one after the transformations, since the place of the alpha byte
// within a pixel depends on it.
void FillFromPixels(ReadSession& session, int width, int height, int colourType, DecodedPicture& picture)
{
    const std::size_t rowBytes = png_get_rowbytes(session.png, session.info);
    const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    const bool grey = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
    const bool withAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    const int channels = png_get_channels(session.png, session.info);

    png_bytep transparency = nullptr;
    int transparentCount = 0;
    if (palette) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(session.png, session.info, &colours, &count);
        RGBQUAD* target = picture.dib.Palette();
        for (int i = 0; i < count && i < 256; ++i)
            target[i] = RGBQUAD{colours[i].blue, colours[i].green, colours[i].red, 0};
        // A palette picture has its transparency as a table by index, which may be shorter than
        // the palette.
        png_get_tRNS(session.png, session.info, &transparency, &transparentCount, nullptr);
    } else if (grey) {
        picture.dib.SetGreyPalette();
    }
    // Starts opaque; the channel exists only when the picture has alpha or its palette has
    // transparent entries.
    if (withAlpha || transparentCount > 0)
        picture.alpha.assign(static_cast<std::size_t>(width) * height, 255);

    for (int y = 0; y < height; ++y) {
        const BYTE* in = session.pixels.data() + rowBytes * y;
        BYTE* out = picture.dib.RowFromTop(y);
        // Alpha rows are stored bottom row first: in a picture of 3 rows the top one, y = 0, goes
        // to row 2, at offset 2 × width.
        BYTE* alpha
            = picture.alpha.empty() ? nullptr : &picture.alpha[static_cast<std::size_t>(height - 1 - y) * width];
        for (int x = 0; x < width; ++x, in += channels) {
            // One-byte pixels go in as they are, an index or a grey level. An index past the
            // transparency table is opaque: with 3 entries, index 2 takes its value from the table
            // and index 5 gets 255.
            if (palette || grey) {
                out[x] = in[0];
                if (alpha != nullptr)
                    alpha[x] = withAlpha ? in[1] : in[0] < transparentCount ? transparency[in[0]] : 255;
            } else {
                PutPixel(out, static_cast<std::size_t>(x), RGBQUAD{in[0], in[1], in[2], 0});
                if (alpha != nullptr)
                    alpha[x] = in[3];
            }
        }
    }
    DropOpaqueAlpha(picture.alpha);
}

// Reads the chunks before the pixels, within the library's limits; false for a picture beyond the bounds. Called
// after the caller's setjmp.
bool ReadHeader(ReadSession& session, const PictureBounds& bounds)
{
    // Source and limits must be set before png_read_info, which parses the header and raises an
    // error for a side over the limit. The caller's bounds are asked after that, before memory for
    // pixels is taken.
    png_set_read_fn(session.png, &session, ReadFromMemory);
    png_set_user_limits(session.png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(session.png, kMaxChunkBytes);
    png_read_info(session.png, session.info);
    return bounds.AllowsSize(
        png_get_image_width(session.png, session.info), png_get_image_height(session.png, session.info));
}

// Decodes into 8 bits for palette and grey pictures, 24 bits for the others. A failure while the
// pixels are read leaves the picture with a bitmap already created, so its content counts only
// when this returns true.
bool RunRead(ReadSession& session, const PictureBounds& bounds, DecodedPicture& picture)
{
    // After a jump nothing is done but return, so it does not matter that locals changed since
    // setjmp may have lost their values.
    if (setjmp(png_jmpbuf(session.png)) != 0 || !ReadHeader(session, bounds))
        return false;
    const png_uint_32 width = png_get_image_width(session.png, session.info);
    const png_uint_32 height = png_get_image_height(session.png, session.info);
    const int colourType = png_get_color_type(session.png, session.info);
    // From here to png_read_update_info the output is brought to 8 bits per channel: 16-bit
    // samples lose their low byte, and smaller ones get a byte each.
    png_set_strip_16(session.png);
    png_set_packing(session.png);
    // Grey levels are scaled, not just unpacked: a 4-bit 5 becomes 85 and 15 becomes 255. Palette
    // indices must keep their values and are left out.
    if (colourType == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(session.png);
    // The single transparent colour of a grey or RGB picture becomes an alpha channel. For a
    // palette picture this call would expand the indices to full colours.
    if (colourType != PNG_COLOR_TYPE_PALETTE && png_get_valid(session.png, session.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(session.png);
    png_set_bgr(session.png);
    png_set_interlace_handling(session.png);
    png_read_update_info(session.png, session.info);

    // Asked again because the transformations change it: RGB with a transparent colour is now RGB
    // with alpha.
    const int outputType = png_get_color_type(session.png, session.info);
    const bool oneByte = outputType == PNG_COLOR_TYPE_PALETTE || outputType == PNG_COLOR_TYPE_GRAY
        || outputType == PNG_COLOR_TYPE_GRAY_ALPHA;
    const std::size_t rowBytes = png_get_rowbytes(session.png, session.info);
    // The rows as libpng delivers them are held whole (an interlaced picture needs them all), beside the bitmap
    // and its alpha channel.
    const std::uint64_t needed = DibPixelBytes(width, height, oneByte ? 8 : 24) + std::uint64_t{width} * height
        + (rowBytes + sizeof(png_bytep)) * std::uint64_t{height};
    // FillFromPixels reads one byte per sample, so any other depth is refused. The bounds come
    // before Create, so that a picture too large allocates nothing. At 1000 × 1000 in RGB the rows
    // count 3,000,000 bytes, and alpha 1,000,000 whether or not there is any.
    if (png_get_bit_depth(session.png, session.info) != 8 || !bounds.AllowsBytes(needed, std::uint64_t{width} * height)
        || !picture.dib.Create(static_cast<int>(width), static_cast<int>(height), oneByte ? 8 : 24))
        return false;
    session.pixels.resize(rowBytes * height);
    session.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        session.rows[y] = session.pixels.data() + rowBytes * y;
    // Runs every interlace pass over the same rows, which is why all the pointers must be ready.
    png_read_image(session.png, session.rows.data());
    FillFromPixels(session, static_cast<int>(width), static_cast<int>(height), outputType, picture);
    return true;
}

// The pixels as stored, at their own depth: no transformation but the undoing of the interlace.
bool RunReadRows(ReadSession& session, const PictureBounds& bounds, PngRows& rows)
{
    if (setjmp(png_jmpbuf(session.png)) != 0 || !ReadHeader(session, bounds))
        return false;
    rows.width = png_get_image_width(session.png, session.info);
    rows.height = png_get_image_height(session.png, session.info);
    rows.bitDepth = png_get_bit_depth(session.png, session.info);
    rows.colourType = png_get_color_type(session.png, session.info);
    rows.interlaced = png_get_interlace_type(session.png, session.info) != PNG_INTERLACE_NONE;
    // RGB with alpha at 16 bits gives 16 × 4 = 64; a 2-bit palette gives 2.
    rows.bitsPerPixel = rows.bitDepth * png_get_channels(session.png, session.info);
    png_colorp colours = nullptr;
    int count = 0;
    // Any colour type may bring a palette, RGB as a suggestion, and it is kept. Colours are
    // appended, so the rows object should come in with an empty palette.
    if (png_get_PLTE(session.png, session.info, &colours, &count) != 0) {
        for (int i = 0; i < count; ++i)
            rows.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    }
    png_set_interlace_handling(session.png);
    png_read_update_info(session.png, session.info);
    // Pixels under 8 bits stay packed, each row starting on a new byte: 10 pixels of 1 bit take 2
    // bytes.
    rows.rowBytes = png_get_rowbytes(session.png, session.info);
    const std::uint64_t needed = (rows.rowBytes + sizeof(png_bytep)) * std::uint64_t{rows.height};
    if (!bounds.AllowsBytes(needed, std::uint64_t{rows.width} * rows.height))
        return false;
    rows.pixels.resize(rows.rowBytes * rows.height);
    session.rows.resize(rows.height);
    // The pointers lead straight into the caller's buffer, so the pixels are not copied again; the
    // buffer must not be resized until the read is done.
    for (png_uint_32 y = 0; y < rows.height; ++y)
        session.rows[y] = rows.pixels.data() + rows.rowBytes * y;
    png_read_image(session.png, session.rows.data());
    return true;
}

// Holds each buffer that a writing function needs, because a jump out of libpng would skip the
// destructors of vectors local to that function.
struct WriteSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    EncodedBytes* out = nullptr;
    std::vector<BYTE> row;
    std::vector<png_bytep> rowPointers;
    std::vector<png_color> palette;

    ~WriteSession()
    {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

void WriteToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* session = static_cast<WriteSession*>(png_get_io_ptr(png));
    // An exception must not travel through libpng's C frames, so it is caught here. The error is
    // raised only after the handler has ended, as a jump out of it would skip the clean-up of the
    // exception.
    bool grown = true;
    try {
        session->out->insert(session->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown)
        png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// Needs session.row to hold 4 bytes for each pixel of a row beforehand, and alpha to be empty or
// width × height bytes, bottom row first.
bool RunWrite(WriteSession& session, const CDib& dib, AlphaBytes alpha, std::span<const BYTE> exifTiff)
{
    if (setjmp(png_jmpbuf(session.png)) != 0)
        return false;
    png_set_write_fn(session.png, &session, WriteToMemory, FlushNothing);
    const int width = dib.Width();
    const int height = dib.Height();
    // Only an 8-bit bitmap without alpha keeps one byte per pixel. With alpha its indices are
    // resolved to colours and written as RGB with alpha.
    const bool paletted = dib.Bpp() == 8 && alpha.empty();
    const bool grey = paletted && dib.HasGreyPalette();
    const int colourType = grey ? PNG_COLOR_TYPE_GRAY
        : paletted              ? PNG_COLOR_TYPE_PALETTE
        : alpha.empty()         ? PNG_COLOR_TYPE_RGB
                                : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(session.png, session.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
        colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = png_color{dib.Palette()[i].rgbRed, dib.Palette()[i].rgbGreen, dib.Palette()[i].rgbBlue};
        png_set_PLTE(session.png, session.info, colours, 256);
    }
    png_write_info(session.png, session.info);
    // Written here, after the header chunks and before the first IDAT, where readers look for it.
    if (!exifTiff.empty())
        png_write_chunk(session.png, reinterpret_cast<png_const_bytep>("eXIf"), exifTiff.data(), exifTiff.size());
    // The rows below are filled blue first, and this has libpng swap them to PNG's red first.
    png_set_bgr(session.png);
    const int channels = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : paletted ? 1 : 3;
    for (int y = 0; y < height; ++y) {
        const BYTE* in = dib.RowFromTop(y);
        // RowFromTop counts from the top, ColourAt and the alpha channel from the bottom. At 4 × 3
        // the top row is stored row 2, and its pixel x = 1 has alpha byte 2 × 4 + 1 = 9.
        const int stored = height - 1 - y;
        for (int x = 0; x < width; ++x) {
            BYTE* out = session.row.data() + static_cast<std::size_t>(x) * channels;
            if (paletted) {
                out[0] = in[x];
                continue;
            }
            const RGBQUAD colour = dib.ColourAt(x, stored);
            out[0] = colour.rgbBlue;
            out[1] = colour.rgbGreen;
            out[2] = colour.rgbRed;
            if (channels == 4)
                out[3] = alpha[static_cast<std::size_t>(stored) * width + x];
        }
        png_write_row(session.png, session.row.data());
    }
    png_write_end(session.png, session.info);
    return true;
}

// Writes rows as RunReadRows leaves them: same depth, colour type, packing and interlace. The
// pixels must hold rowBytes × height bytes that agree with these fields.
bool RunWriteRows(WriteSession& session, const PngRows& rows)
{
    if (setjmp(png_jmpbuf(session.png)) != 0)
        return false;
    png_set_write_fn(session.png, &session, WriteToMemory, FlushNothing);
    png_set_IHDR(session.png, session.info, rows.width, rows.height, rows.bitDepth, rows.colourType,
        rows.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    for (const std::array<BYTE, 3>& colour : rows.palette)
        session.palette.push_back(png_color{colour[0], colour[1], colour[2]});
    if (!session.palette.empty())
        png_set_PLTE(session.png, session.info, session.palette.data(), static_cast<int>(session.palette.size()));
    png_write_info(session.png, session.info);
    if (rows.interlaced)
        png_set_interlace_handling(session.png);
    std::vector<png_bytep>& pointers = session.rowPointers;
    pointers.resize(rows.height);
    // libpng takes pointers to writable rows, but in writing it copies each row into its own
    // buffer, so the constant pixels stay unchanged.
    for (png_uint_32 y = 0; y < rows.height; ++y)
        pointers[y] = const_cast<png_bytep>(rows.pixels.data() + rows.rowBytes * y);
    png_write_image(session.png, pointers.data());
    png_write_end(session.png, session.info);
    return true;
}

// Runs a reading function over a session of its own.
template <typename Run>
bool RunReading(InputBytes data, Run run)
{
    // Declared before the run so that it outlasts the jump buffer's frame and cleans up on each
    // way out.
    ReadSession session;
    session.data = data;
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, WarnQuietly);
    if (session.png == nullptr)
        return false;
    session.info = png_create_info_struct(session.png);
    return session.info != nullptr && run(session);
}

// The encoded bytes are appended to what out already holds, and a run that fails midway leaves its
// first bytes there; the caller must discard them.
template <typename Run>
bool RunWriting(EncodedBytes& out, Run run)
{
    WriteSession session;
    session.out = &out;
    session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, WarnQuietly);
    if (session.png == nullptr)
        return false;
    session.info = png_create_info_struct(session.png);
    return session.info != nullptr && run(session);
}

} // namespace

bool IsPng(InputBytes data)
{
    // The size is tested first because png_sig_cmp reads 8 bytes; it gives 0 for a match.
    return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

bool DecodePng(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    return RunReading(
        data, [&options, &picture](ReadSession& session) { return RunRead(session, options.bounds, picture); });
}

bool EncodePng(const CDib& dib, AlphaBytes alpha, EncodedBytes& out)
{
    return EncodePngWithExif(dib, alpha, {}, out);
}

bool EncodePngWithExif(const CDib& dib, AlphaBytes alpha, std::span<const BYTE> exifTiff, EncodedBytes& out)
{
    return RunWriting(out, [&](WriteSession& session) {
        // Sized for the widest case, 4 bytes per pixel, before setjmp is called in RunWrite.
        session.row.resize(static_cast<std::size_t>(dib.Width()) * 4);
        return RunWrite(session, dib, alpha, exifTiff);
    });
}

bool DecodePngRows(InputBytes data, const PictureBounds& bounds, PngRows& rows)
{
    return RunReading(data, [&bounds, &rows](ReadSession& session) { return RunReadRows(session, bounds, rows); });
}

bool EncodePngRows(const PngRows& rows, EncodedBytes& out)
{
    return RunWriting(out, [&rows](WriteSession& session) { return RunWriteRows(session, rows); });
}
