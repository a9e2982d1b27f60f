/*
 * Decodes and encodes JPEG 2000 pictures in memory, wrapping openjpeg's C objects in owning
 * handles so that an early return frees them. Decoding first reads the layout from the marker
 * segments and checks it against the caller's bounds; then openjpeg parses and decodes the data
 * through the stream callbacks, and the samples are scaled to 8 bits into a bitmap and perhaps an
 * alpha plane. Encoding goes the other way, from bitmap pixels through three 8-bit components to a
 * growing byte buffer. The callbacks share one MemoryStream, which has to outlive the openjpeg
 * stream pointing at it.
 */
#include "Codecs.h"

#include "ByteStream.h"
#include "J2kLayout.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include <openjpeg.h>

// JPEG 2000 over openjpeg, as a boxed file (jp2) or a bare code stream (j2k, jpc). openjpeg reports errors by
// return values and through handlers, which stay silent here; the streams read and write memory.

namespace {

// The size of openjpeg's own buffer between calls to the read and write callbacks.
constexpr OPJ_SIZE_T kStreamChunk = OPJ_SIZE_T{64} * 1024;
constexpr BYTE kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr BYTE kJ2kSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
// The code stream inside a boxed file: the contents of its top-level "jp2c" box.
InputBytes CodestreamOfJp2(InputBytes file)
{
    // `at` never passes the end of the file, since each length is checked against the bytes left
    // before it is added. The unsigned subtractions below therefore cannot wrap.
    std::size_t at = 0;
    while (file.size() - at >= 8) {
        // The length counts the box's header as well as its contents. A box of length 20 at offset
        // 12 has 12 bytes of contents after its 8-byte header, and the next box starts at 32.
        std::uint64_t length = LoadU32BE(file.data() + at);
        std::size_t header = 8;
        // Length 1 means that the real length follows the box type as a 64-bit number, which makes
        // the header 16 bytes long.
        if (length == 1) {
            if (file.size() - at < 16)
                break;
            length
                = static_cast<std::uint64_t>(LoadU32BE(file.data() + at + 8)) << 32 | LoadU32BE(file.data() + at + 12);
            header = 16;
        } else if (length == 0) {
            // Length 0 means that the box runs to the end of the file.
            length = file.size() - at;
        }
        // A length below the header size would make the subtraction for the contents wrap, and a
        // zero advance would loop forever. One beyond the remaining bytes would give a span past
        // the file.
        if (length < header || length > file.size() - at)
            break;
        if (std::memcmp(file.data() + at + 4, "jp2c", 4) == 0)
            return file.subspan(at + header, static_cast<std::size_t>(length) - header);
        at += static_cast<std::size_t>(length);
    }
    return {};
}

// The cursor that the callbacks below move. A non-null `output` means writing, and neither the
// input bytes nor the output buffer is owned here.
struct MemoryStream {
    InputBytes input;
    EncodedBytes* output = nullptr;
    std::size_t position = 0;

    std::size_t Size() const { return output != nullptr ? output->size() : input.size(); }
};

// Copies what is left when openjpeg asks for more than that: with 100 bytes of input and the
// position at 90, a request for 64 gives 10.
OPJ_SIZE_T ReadProc(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // openjpeg takes -1, not 0, as the end of the stream.
    if (stream->position >= stream->input.size())
        return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t count = std::min<std::size_t>(size, stream->input.size() - stream->position);
    std::memcpy(buffer, stream->input.data() + stream->position, count);
    stream->position += count;
    return count;
}

OPJ_SIZE_T WriteProc(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    const std::size_t end = stream->position + size;
    // A C++ exception must not travel through openjpeg's C frames, so a failed allocation becomes
    // the error value of the callback.
    try {
        // Grows the buffer only when the write passes its end. After a seek backwards the bytes
        // already there are overwritten in place, and a gap left by a seek forwards is filled with
        // zeros by the resize.
        if (end > stream->output->size())
            stream->output->resize(end);
    } catch (const std::bad_alloc&) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    std::memcpy(stream->output->data() + stream->position, buffer, size);
    stream->position = end;
    return size;
}

// When reading, a seek may land exactly on the end but not past it. When writing there is no upper
// limit, because WriteProc extends the buffer to reach the position.
OPJ_BOOL SeekProc(OPJ_OFF_T offset, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    if (offset < 0 || (stream->output == nullptr && static_cast<std::uint64_t>(offset) > stream->input.size()))
        return OPJ_FALSE;
    stream->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

// Moves relative to the current position under the same limits as SeekProc. The return value is
// the distance moved, or -1 with the position left as it was.
OPJ_OFF_T SkipProc(OPJ_OFF_T offset, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    const std::int64_t target = static_cast<std::int64_t>(stream->position) + offset;
    if (target < 0 || (stream->output == nullptr && static_cast<std::uint64_t>(target) > stream->input.size()))
        return -1;
    stream->position = static_cast<std::size_t>(target);
    return offset;
}

void StayQuiet(const char*, void*) {}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using CodecHandle = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamHandle = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImageHandle = std::unique_ptr<opj_image_t, ImageDeleter>;

// The stream keeps a bare pointer to `memory`, so callers declare the MemoryStream before the
// handle, which is then destroyed first. The null passed beside it is the free function:
// destroying the stream leaves the MemoryStream alone.
StreamHandle OpenStream(MemoryStream& memory, bool input)
{
    StreamHandle stream(opj_stream_create(kStreamChunk, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        return nullptr;
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    if (input) {
        // openjpeg works out how many bytes are left from this length, so it has to be the full
        // input size.
        opj_stream_set_user_data_length(stream.get(), memory.input.size());
        opj_stream_set_read_function(stream.get(), ReadProc);
    } else {
        opj_stream_set_write_function(stream.get(), WriteProc);
    }
    opj_stream_set_seek_function(stream.get(), SeekProc);
    opj_stream_set_skip_function(stream.get(), SkipProc);
    return stream;
}

// Takes ownership of the codec. A null codec gives an empty handle, which the callers check for
// before use.
CodecHandle MakeQuiet(opj_codec_t* codec)
{
    CodecHandle handle(codec);
    if (handle) {
        opj_set_info_handler(codec, StayQuiet, nullptr);
        opj_set_warning_handler(codec, StayQuiet, nullptr);
        opj_set_error_handler(codec, StayQuiet, nullptr);
    }
    return handle;
}

// One component sample at picture pixel (x, y), scaled to 8 bits.
BYTE SampleAt(
    const opj_image_comp_t& component, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height)
{
    // Components may be stored at a lower resolution than the picture, so the pixel is mapped to
    // the nearest sample at or before it. With a picture 5 wide and a component 3 wide, x = 4
    // gives 4 * 3 / 5 = 2, the last sample. As x is below the width, the result stays below
    // component.w, and the 64-bit product cannot overflow.
    const std::uint32_t cx = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * component.w / width);
    const std::uint32_t cy = static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * component.h / height);
    std::int64_t value = component.data[static_cast<std::size_t>(cy) * component.w + cx];
    // Keeps the shifts below valid and `maximum` at 1 or more, so that the division cannot be by
    // zero.
    const std::uint32_t precision = std::clamp<std::uint32_t>(component.prec, 1, 31);
    // Signed samples are centred on zero. Adding half the range moves them to start at zero: at 8
    // bits, -128 becomes 0 and 127 becomes 255.
    if (component.sgnd != 0)
        value += std::int64_t{1} << (precision - 1);
    const std::int64_t maximum = (std::int64_t{1} << precision) - 1;
    // A 12-bit sample of 2048 gives 2048 * 255 / 4095 = 127. Values outside the declared precision
    // are clamped first, so the cast to a byte loses nothing.
    return static_cast<BYTE>(std::clamp<std::int64_t>(value, 0, maximum) * 255 / maximum);
}

// Expects a picture area that is not empty, which DecodeWith has checked: the unsigned differences
// would wrap otherwise.
bool FillPicture(const opj_image_t& image, DecodedPicture& picture)
{
    const std::uint32_t width = image.x1 - image.x0;
    const std::uint32_t height = image.y1 - image.y0;
    const std::uint32_t components = image.numcomps;
    if (components == 0 || image.comps == nullptr)
        return false;
    // Every component is checked, even those beyond the fourth, which are not used. SampleAt
    // relies on this, as it indexes the data without a check of its own.
    for (std::uint32_t c = 0; c < components; ++c) {
        if (image.comps[c].data == nullptr || image.comps[c].w == 0 || image.comps[c].h == 0)
            return false;
    }
    // One component is grey, two are grey and alpha, three are colour, and four or more are colour
    // and alpha with the rest ignored.
    const bool colour = components >= 3;
    const bool withAlpha = components == 2 || components >= 4;
    if (!picture.dib.Create(static_cast<int>(width), static_cast<int>(height), colour ? 24 : 8))
        return false;
    if (!colour)
        picture.dib.SetGreyPalette();
    if (withAlpha)
        picture.alpha.resize(static_cast<std::size_t>(width) * height);
    const opj_image_comp_t* comps = image.comps;
    for (std::uint32_t y = 0; y < height; ++y) {
        BYTE* out = picture.dib.RowFromTop(static_cast<int>(y));
        // The alpha plane is stored bottom row first while `y` counts from the top. In a picture
        // 10 high, row 0 goes to alpha row 9.
        BYTE* alpha = withAlpha ? &picture.alpha[static_cast<std::size_t>(height - 1 - y) * width] : nullptr;
        for (std::uint32_t x = 0; x < width; ++x) {
            if (colour) {
                // Components come as red, green, blue, whereas RGBQUAD's fields start with blue,
                // hence the order 2, 1, 0.
                PutPixel(out, x,
                    RGBQUAD{SampleAt(comps[2], x, y, width, height), SampleAt(comps[1], x, y, width, height),
                        SampleAt(comps[0], x, y, width, height), 0});
            } else {
                out[x] = SampleAt(comps[0], x, y, width, height);
            }
            if (alpha != nullptr)
                alpha[x] = SampleAt(comps[colour ? 3 : 1], x, y, width, height);
        }
    }
    DropOpaqueAlpha(picture.alpha);
    return true;
}

bool DecodeWith(OPJ_CODEC_FORMAT format, InputBytes data, const PictureBounds& bounds, DecodedPicture& picture)
{
    // The limits are applied before openjpeg sees the data, because it allocates its structures
    // while reading. For a boxed file the layout comes from the inner code stream, but openjpeg is
    // still given the whole file.
    const std::optional<J2kLayout> layout = ReadJ2kLayout(format == OPJ_CODEC_JP2 ? CodestreamOfJp2(data) : data);
    if (!layout || !bounds.AllowsSize(layout->width, layout->height)
        || !bounds.AllowsBytes(layout->decodeBytes, layout->width * layout->height))
        return false;
    MemoryStream memory{data, nullptr, 0};
    StreamHandle stream = OpenStream(memory, true);
    CodecHandle codec = MakeQuiet(opj_create_decompress(format));
    if (!stream || !codec)
        return false;
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return false;
    opj_image_t* header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header))
        return false;
    // Owned from here on, so that each later return frees it.
    ImageHandle image(header);
    // The bounds were checked against the layout's size, so a header that openjpeg reads as
    // another size is refused. The first two tests come before the unsigned subtractions, which
    // would wrap for an empty or reversed area.
    if (image->x1 <= image->x0 || image->y1 <= image->y0 || image->x1 - image->x0 != layout->width
        || image->y1 - image->y0 != layout->height)
        return false;
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return false;
    return FillPicture(*image, picture);
}

// Writes three colour components whatever the bitmap's format, so a grey bitmap is stored as
// colour too.
bool EncodeWith(OPJ_CODEC_FORMAT format, const CDib& dib, EncodedBytes& out)
{
    const std::uint32_t width = static_cast<std::uint32_t>(dib.Width());
    const std::uint32_t height = static_cast<std::uint32_t>(dib.Height());
    opj_image_cmptparm_t parameters[3];
    // Zeroing leaves the components unsigned and their offsets at 0; the loop sets the rest.
    std::memset(parameters, 0, sizeof(parameters));
    for (auto& component : parameters) {
        component.dx = 1;
        component.dy = 1;
        component.w = width;
        component.h = height;
        component.prec = 8;
    }
    ImageHandle image(opj_image_create(3, parameters, OPJ_CLRSPC_SRGB));
    if (!image)
        return false;
    // opj_image_create allocates the samples but does not set the image area, which the encoder
    // needs. Its origin stays at 0.
    image->x1 = width;
    image->y1 = height;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The image is filled from its top row down, while ColourAt is asked for the rows in
            // the opposite order, hence height - 1 - y.
            const RGBQUAD colour = dib.ColourAt(static_cast<int>(x), static_cast<int>(height - 1 - y));
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            image->comps[0].data[at] = colour.rgbRed;
            image->comps[1].data[at] = colour.rgbGreen;
            image->comps[2].data[at] = colour.rgbBlue;
        }
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // One lossless layer; as many resolution levels as the smaller side allows.
    settings.tcp_numlayers = 1;
    // A rate of 0 asks openjpeg for no truncation of the layer. Together with the reversible
    // wavelet (irreversible = 0) this keeps the samples exact.
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    settings.irreversible = 0;
    // Each level beyond the first halves the picture once more. From six levels and a smaller side
    // of 20, 32 exceeds 20 and the count drops to five, where 16 fits.
    while (settings.numresolution > 1 && (1u << (settings.numresolution - 1)) > std::min(width, height))
        --settings.numresolution;

    CodecHandle codec = MakeQuiet(opj_create_compress(format));
    MemoryStream memory{{}, &out, 0};
    StreamHandle stream = OpenStream(memory, false);
    // openjpeg needs these calls in this order, and the first failure ends the chain. On failure
    // `out` may hold part of a file.
    return codec && stream && opj_setup_encoder(codec.get(), &settings, image.get())
        && opj_start_compress(codec.get(), image.get(), stream.get()) && opj_encode(codec.get(), stream.get())
        && opj_end_compress(codec.get(), stream.get());
}

} // namespace

// The size is tested first, so that the comparison never reads past short data.
bool IsJp2(InputBytes data)
{
    return data.size() >= sizeof(kJp2Signature) && std::memcmp(data.data(), kJp2Signature, sizeof(kJp2Signature)) == 0;
}

bool IsJ2k(InputBytes data)
{
    return data.size() >= sizeof(kJ2kSignature) && std::memcmp(data.data(), kJ2kSignature, sizeof(kJ2kSignature)) == 0;
}

// Of the options only the bounds are used: the picture is decoded at full size whatever
// `reduceToSide` says.
bool DecodeJp2(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    return DecodeWith(OPJ_CODEC_JP2, data, options.bounds, picture);
}

bool DecodeJ2k(InputBytes data, const DecodeOptions& options, DecodedPicture& picture)
{
    return DecodeWith(OPJ_CODEC_J2K, data, options.bounds, picture);
}

// The alpha plane is not written, since EncodeWith stores colour alone.
bool EncodeJp2(const CDib& dib, AlphaBytes, EncodedBytes& out)
{
    return EncodeWith(OPJ_CODEC_JP2, dib, out);
}

bool EncodeJ2k(const CDib& dib, AlphaBytes, EncodedBytes& out)
{
    return EncodeWith(OPJ_CODEC_J2K, dib, out);
}
