// The lossless turns work on the quantised DCT coefficients that libjpeg hands out without decoding. A block
// moves to its new place and, within it, the coefficients are transposed for a transposition and the odd
// frequencies of a mirrored direction change sign: exactly the DCT of the turned 8 × 8 pixels.

#include "JpegTransform.h"

#include "JpegErrors.h"
#include "JpegSinkDestination.h"
#include "PictureLimits.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int kBlockSide = DCTSIZE;
constexpr int kJfifMarker = JPEG_APP0;
constexpr int kAdobeMarker = JPEG_APP0 + 14;

struct ComponentTurn {
    Orientation orientation;
    JDIMENSION sourceWidth; // in blocks, padded to whole MCUs
    JDIMENSION sourceHeight;

    JDIMENSION TargetWidth() const { return orientation.transpose ? sourceHeight : sourceWidth; }
    JDIMENSION TargetHeight() const { return orientation.transpose ? sourceWidth : sourceHeight; }

    // The source block that lands at (x, y) of the target.
    std::pair<JDIMENSION, JDIMENSION> SourceOf(JDIMENSION x, JDIMENSION y) const
    {
        const JDIMENSION u = orientation.mirrorColumns ? TargetWidth() - 1 - x : x;
        const JDIMENSION v = orientation.mirrorRows ? TargetHeight() - 1 - y : y;
        return orientation.transpose ? std::pair{v, u} : std::pair{u, v};
    }
};

struct TransformSession {
    JpegErrorManager error;
    jpeg_decompress_struct source{};
    jpeg_compress_struct target{};
    bool sourceCreated = false;
    bool targetCreated = false;
    EncodedBytes output;
    JpegByteSink sink;
    SinkDestination destination;
    std::vector<ComponentTurn> turns;
    std::vector<JBLOCKROW> sourceRows;
    std::vector<JBLOCKROW> targetRows;

    ~TransformSession()
    {
        if (targetCreated)
            jpeg_destroy_compress(&target);
        if (sourceCreated)
            jpeg_destroy_decompress(&source);
    }
};

JDIMENSION RoundUp(JDIMENSION value, int multiple)
{
    const auto step = static_cast<JDIMENSION>(multiple);
    return (value + step - 1) / step * step;
}

bool StartsWith(const jpeg_saved_marker_ptr marker, const char* text, unsigned length)
{
    return marker->data_length >= length && std::memcmp(marker->data, text, length) == 0;
}

void SaveAllMarkers(jpeg_decompress_struct& source)
{
    jpeg_save_markers(&source, JPEG_COM, 0xFFFF);
    for (int n = 0; n < 16; ++n)
        jpeg_save_markers(&source, JPEG_APP0 + n, 0xFFFF);
}

// The edges of the picture that the orientation brings to the top or the left must be whole MCUs: a partial
// block row or column holds padding that would then lie inside the picture.
bool EdgesAllowLosslessTurn(const jpeg_decompress_struct& source, Orientation orientation)
{
    const bool wholeColumns = source.image_width % static_cast<JDIMENSION>(source.max_h_samp_factor * kBlockSide) == 0;
    const bool wholeRows = source.image_height % static_cast<JDIMENSION>(source.max_v_samp_factor * kBlockSide) == 0;
    // A mirror after a transposition mirrors what were the rows and columns of the source.
    const bool mirroredColumns = orientation.transpose ? orientation.mirrorRows : orientation.mirrorColumns;
    const bool mirroredRows = orientation.transpose ? orientation.mirrorColumns : orientation.mirrorRows;
    return (!mirroredColumns || wholeColumns) && (!mirroredRows || wholeRows);
}

void TransposeQuantTables(jpeg_compress_struct& target)
{
    for (JQUANT_TBL* table : target.quant_tbl_ptrs) {
        if (table == nullptr)
            continue;
        for (int v = 0; v < kBlockSide; ++v)
            for (int u = v + 1; u < kBlockSide; ++u)
                std::swap(table->quantval[v * kBlockSide + u], table->quantval[u * kBlockSide + v]);
    }
}

// The rows of a coefficient array. libjpeg-turbo keeps every virtual array whole in memory, so the row pointers
// stay valid while the codec lives and the turn may read them in any order.
void ReadRows(
    j_common_ptr codec, jvirt_barray_ptr array, JDIMENSION height, bool writable, std::vector<JBLOCKROW>& rows)
{
    rows.resize(height);
    for (JDIMENSION y = 0; y < height; ++y)
        rows[y] = codec->mem->access_virt_barray(codec, array, y, 1, writable ? TRUE : FALSE)[0];
}

void TurnBlock(const JCOEF* from, JCOEF* to, Orientation orientation)
{
    for (int v = 0; v < kBlockSide; ++v) {
        for (int u = 0; u < kBlockSide; ++u) {
            const JCOEF c = orientation.transpose ? from[u * kBlockSide + v] : from[v * kBlockSide + u];
            const bool negate = (orientation.mirrorColumns && (u & 1) != 0) != (orientation.mirrorRows && (v & 1) != 0);
            to[v * kBlockSide + u] = static_cast<JCOEF>(negate ? -c : c);
        }
    }
}

// Creates the reader, which keeps every marker segment. Called after the caller's setjmp.
void StartReading(TransformSession& session, InputBytes jpeg)
{
    session.source.err = &session.error.base;
    session.target.err = &session.error.base;
    jpeg_create_decompress(&session.source);
    session.sourceCreated = true;
    jpeg_mem_src(&session.source, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    SaveAllMarkers(session.source);
}

void CopyMarkers(const jpeg_decompress_struct& source, jpeg_compress_struct& target)
{
    for (jpeg_saved_marker_ptr marker = source.marker_list; marker != nullptr; marker = marker->next) {
        // The encoder writes these headers itself.
        if (target.write_JFIF_header && marker->marker == kJfifMarker && StartsWith(marker, "JFIF", 5))
            continue;
        if (target.write_Adobe_marker && marker->marker == kAdobeMarker && StartsWith(marker, "Adobe", 5))
            continue;
        jpeg_write_marker(&target, marker->marker, marker->data, marker->data_length);
    }
}

bool RunLosslessTurn(TransformSession& session, InputBytes jpeg, Orientation orientation)
{
    jpeg_decompress_struct& source = session.source;
    jpeg_compress_struct& target = session.target;
    if (setjmp(session.error.jump) != 0)
        return false;
    StartReading(session, jpeg);
    if (jpeg_read_header(&source, TRUE) != JPEG_HEADER_OK
        || !kOwnPictureBounds.AllowsSize(source.image_width, source.image_height)
        || !EdgesAllowLosslessTurn(source, orientation))
        return false;
    // The coefficients of the whole picture are held, read and turned: the codec's pool keeps to the bound.
    source.mem->max_memory_to_use
        = static_cast<long>(kOwnPictureBounds.BytesAllowed(std::uint64_t{source.image_width} * source.image_height));
    jvirt_barray_ptr* sourceArrays = jpeg_read_coefficients(&source);
    if (sourceArrays == nullptr)
        return false;

    jpeg_create_compress(&target);
    session.targetCreated = true;
    session.destination.Install(target);
    jpeg_copy_critical_parameters(&source, &target);
    target.write_JFIF_header = source.saw_JFIF_marker;
    target.write_Adobe_marker = source.saw_Adobe_marker;
    if (source.progressive_mode)
        jpeg_simple_progression(&target);
    if (orientation.transpose) {
        std::swap(target.image_width, target.image_height);
        std::swap(target.X_density, target.Y_density);
        for (int c = 0; c < target.num_components; ++c)
            std::swap(target.comp_info[c].h_samp_factor, target.comp_info[c].v_samp_factor);
        TransposeQuantTables(target);
    }

    const int components = source.num_components;
    auto* targetArrays = static_cast<jvirt_barray_ptr*>(target.mem->alloc_small(
        reinterpret_cast<j_common_ptr>(&target), JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * components));
    // Locals with destructors would be skipped by an error's jump: the session holds the working lists.
    std::vector<ComponentTurn>& turns = session.turns;
    for (int c = 0; c < components; ++c) {
        const jpeg_component_info& from = source.comp_info[c];
        const ComponentTurn componentTurn{orientation, RoundUp(from.width_in_blocks, from.h_samp_factor),
            RoundUp(from.height_in_blocks, from.v_samp_factor)};
        turns.push_back(componentTurn);
        targetArrays[c] = target.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&target), JPOOL_IMAGE, FALSE,
            componentTurn.TargetWidth(), componentTurn.TargetHeight(),
            static_cast<JDIMENSION>(target.comp_info[c].v_samp_factor));
    }
    target.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&target));

    for (int c = 0; c < components; ++c) {
        const ComponentTurn& componentTurn = turns[c];
        const JDIMENSION width = componentTurn.TargetWidth();
        const JDIMENSION height = componentTurn.TargetHeight();
        std::vector<JBLOCKROW>& from = session.sourceRows;
        std::vector<JBLOCKROW>& to = session.targetRows;
        ReadRows(reinterpret_cast<j_common_ptr>(&source), sourceArrays[c], componentTurn.sourceHeight, false, from);
        ReadRows(reinterpret_cast<j_common_ptr>(&target), targetArrays[c], height, true, to);
        for (JDIMENSION y = 0; y < height; ++y) {
            for (JDIMENSION x = 0; x < width; ++x) {
                const auto [sx, sy] = componentTurn.SourceOf(x, y);
                TurnBlock(from[sy][sx], to[y][x], orientation);
            }
        }
    }

    jpeg_write_coefficients(&target, targetArrays);
    CopyMarkers(source, target);
    jpeg_finish_compress(&target);
    jpeg_finish_decompress(&source);
    return true;
}

} // namespace

bool TransformJpegBlocks(InputBytes jpeg, Orientation orientation, EncodedBytes& out)
{
    if (!IsJpeg(jpeg))
        return false;
    TransformSession session;
    InstallJpegErrorManager(session.error);
    session.sink = [&session](std::span<const BYTE> bytes) {
        try {
            session.output.insert(session.output.end(), bytes.begin(), bytes.end());
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    };
    session.destination.sink = &session.sink;
    if (!RunLosslessTurn(session, jpeg, orientation))
        return false;
    out = std::move(session.output);
    return true;
}
