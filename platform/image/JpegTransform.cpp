// The lossless turns work on the quantised DCT coefficients that libjpeg hands out without decoding. A block
// moves to its new place and, within it, the coefficients are transposed for a transposition and the odd
// frequencies of a mirrored direction change sign: exactly the DCT of the turned 8 × 8 pixels.

#include "JpegTransform.h"

#include "JpegErrors.h"
#include "JpegMetadata.h"
#include "JpegSinkDestination.h"
#include "PictureLimits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kBlockSide = DCTSIZE;
constexpr int kJfifMarker = JPEG_APP0;
constexpr int kExifMarker = JPEG_APP0 + 1;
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

JDIMENSION RoundUp(JDIMENSION value, int multiple)
{
    const auto step = static_cast<JDIMENSION>(multiple);
    return (value + step - 1) / step * step;
}

// One row of a block's coefficients as a vector, so that a block turns in a few whole-row steps on any processor
// with vector registers.
using CoefficientRow = JCOEF __attribute__((vector_size(kBlockSide * sizeof(JCOEF))));
using CoefficientPairs = std::int32_t __attribute__((vector_size(sizeof(CoefficientRow))));
using CoefficientQuads = std::int64_t __attribute__((vector_size(sizeof(CoefficientRow))));
using BlockRows = std::array<CoefficientRow, kBlockSide>;

// Rows become columns: neighbouring rows interleaved by coefficients, then by pairs, then by quads.
BlockRows Transposed(const BlockRows& rows)
{
    BlockRows byOnes;
    for (int i = 0; i < kBlockSide; i += 2) {
        byOnes[i] = __builtin_shufflevector(rows[i], rows[i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
        byOnes[i + 1] = __builtin_shufflevector(rows[i], rows[i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
    }
    // byTwos[4 × half + k] holds columns 2k and 2k + 1 of the rows 4 × half to 4 × half + 3.
    BlockRows byTwos;
    for (int half = 0; half < 2; ++half) {
        for (int side = 0; side < 2; ++side) {
            const auto upper = reinterpret_cast<CoefficientPairs>(byOnes[4 * half + side]);
            const auto lower = reinterpret_cast<CoefficientPairs>(byOnes[4 * half + 2 + side]);
            byTwos[4 * half + 2 * side]
                = reinterpret_cast<CoefficientRow>(__builtin_shufflevector(upper, lower, 0, 4, 1, 5));
            byTwos[4 * half + 2 * side + 1]
                = reinterpret_cast<CoefficientRow>(__builtin_shufflevector(upper, lower, 2, 6, 3, 7));
        }
    }
    BlockRows columns;
    for (int k = 0; k < kBlockSide / 2; ++k) {
        const auto top = reinterpret_cast<CoefficientQuads>(byTwos[k]);
        const auto bottom = reinterpret_cast<CoefficientQuads>(byTwos[4 + k]);
        columns[2 * k] = reinterpret_cast<CoefficientRow>(__builtin_shufflevector(top, bottom, 0, 2));
        columns[2 * k + 1] = reinterpret_cast<CoefficientRow>(__builtin_shufflevector(top, bottom, 1, 3));
    }
    return columns;
}

// What happens to every block of one turn: a transposition or none, and the signs of the odd frequencies of a
// mirrored direction changed.
class CBlockTurn {
public:
    explicit CBlockTurn(Orientation orientation = {}) : m_transpose(orientation.transpose)
    {
        for (int v = 0; v < kBlockSide; ++v) {
            for (int u = 0; u < kBlockSide; ++u) {
                const bool negate
                    = (orientation.mirrorColumns && (u & 1) != 0) != (orientation.mirrorRows && (v & 1) != 0);
                m_sign[v][u] = static_cast<JCOEF>(negate ? -1 : 0);
            }
        }
    }

    void Apply(const JCOEF* from, JCOEF* to) const
    {
        BlockRows rows;
        std::memcpy(rows.data(), from, sizeof(rows));
        if (m_transpose)
            rows = Transposed(rows);
        // (c ^ -1) + 1 is -c; (c ^ 0) - 0 is c.
        for (int v = 0; v < kBlockSide; ++v)
            rows[v] = (rows[v] ^ m_sign[v]) - m_sign[v];
        std::memcpy(to, rows.data(), sizeof(rows));
    }

private:
    bool m_transpose = false;
    BlockRows m_sign{};
};

// The turned picture's blocks, handed to the encoder in place of coefficient arrays of its own. No second array
// of the whole picture is made: the rows the encoder asks for are turned from the source then, a band at a time,
// and are still in the cache when they are coded. An encoding that reads the picture more than once (progressive
// scans) gets a band as high as the picture, turned once.
class CTurnedBlocks {
public:
    // Called once the source's coefficients are read and the encoder's parameters are set.
    void Start(jpeg_decompress_struct& source, jvirt_barray_ptr* sourceArrays, jpeg_compress_struct& target,
        Orientation orientation)
    {
        m_blockTurn = CBlockTurn(orientation);
        // Without a scan script the encoder writes one scan of every component.
        const bool readOnce = target.scan_info == nullptr && !target.optimize_coding;
        m_components.resize(static_cast<std::size_t>(source.num_components));
        m_handles.clear();
        for (int c = 0; c < source.num_components; ++c) {
            const jpeg_component_info& from = source.comp_info[c];
            Component& component = m_components[static_cast<std::size_t>(c)];
            component.turn = {orientation, RoundUp(from.width_in_blocks, from.h_samp_factor),
                RoundUp(from.height_in_blocks, from.v_samp_factor)};
            // libjpeg-turbo keeps every virtual array whole in memory, so the row pointers stay valid while the
            // codec lives and the turn may read them in any order.
            component.sourceRows.resize(component.turn.sourceHeight);
            for (JDIMENSION y = 0; y < component.turn.sourceHeight; ++y)
                component.sourceRows[y] = source.mem->access_virt_barray(
                    reinterpret_cast<j_common_ptr>(&source), sourceArrays[c], y, 1, FALSE)[0];
            const JDIMENSION height = component.turn.TargetHeight();
            const auto encoderRows = static_cast<JDIMENSION>(target.comp_info[c].v_samp_factor);
            const JDIMENSION bandRows = readOnce ? std::min(height, std::max(kBandRows, encoderRows)) : height;
            component.band = target.mem->alloc_barray(
                reinterpret_cast<j_common_ptr>(&target), JPOOL_IMAGE, component.turn.TargetWidth(), bandRows);
            component.bandCapacity = bandRows;
            m_handles.push_back(reinterpret_cast<jvirt_barray_ptr>(&component));
        }
        m_otherArrays = target.mem->access_virt_barray;
        target.mem->access_virt_barray = &CTurnedBlocks::Access;
        target.client_data = this;
    }

    // What the encoder is to write, one array a component.
    jvirt_barray_ptr* Arrays() { return m_handles.data(); }

private:
    // Rows turned at a time: enough for a transposition to read a run of neighbouring blocks from each source row
    // it visits, few enough to stay in the cache until the encoder has coded them.
    static constexpr JDIMENSION kBandRows = 16;

    struct Component {
        ComponentTurn turn;
        std::vector<JBLOCKROW> sourceRows;
        JBLOCKARRAY band = nullptr;
        JDIMENSION bandCapacity = 0;
        JDIMENSION bandStart = 0;
        JDIMENSION bandHeight = 0;
    };

    static JBLOCKARRAY Access(
        j_common_ptr codec, jvirt_barray_ptr array, JDIMENSION start, JDIMENSION count, boolean writable)
    {
        auto& self = *static_cast<CTurnedBlocks*>(codec->client_data);
        for (Component& component : self.m_components) {
            if (array == reinterpret_cast<jvirt_barray_ptr>(&component))
                return self.Rows(codec, component, start, count);
        }
        return self.m_otherArrays(codec, array, start, count, writable);
    }

    JBLOCKARRAY Rows(j_common_ptr codec, Component& component, JDIMENSION start, JDIMENSION count) const
    {
        const JDIMENSION height = component.turn.TargetHeight();
        if (start > height || count > height - start || count > component.bandCapacity)
            ERREXIT(codec, JERR_BAD_VIRTUAL_ACCESS);
        if (start < component.bandStart || start + count > component.bandStart + component.bandHeight)
            TurnBand(component, start, std::min(component.bandCapacity, height - start));
        return component.band + (start - component.bandStart);
    }

    void TurnBand(Component& component, JDIMENSION start, JDIMENSION rows) const
    {
        const ComponentTurn& turn = component.turn;
        const auto turnBlock = [&](JDIMENSION x, JDIMENSION y) {
            const auto [sx, sy] = turn.SourceOf(x, y);
            m_blockTurn.Apply(component.sourceRows[sy][sx], component.band[y - start][x]);
        };
        const JDIMENSION width = turn.TargetWidth();
        // Along the source's rows, where its blocks lie next to each other.
        if (turn.orientation.transpose) {
            for (JDIMENSION x = 0; x < width; ++x)
                for (JDIMENSION y = start; y < start + rows; ++y)
                    turnBlock(x, y);
        } else {
            for (JDIMENSION y = start; y < start + rows; ++y)
                for (JDIMENSION x = 0; x < width; ++x)
                    turnBlock(x, y);
        }
        component.bandStart = start;
        component.bandHeight = rows;
    }

    CBlockTurn m_blockTurn;
    std::vector<Component> m_components;
    std::vector<jvirt_barray_ptr> m_handles;
    decltype(jpeg_memory_mgr::access_virt_barray) m_otherArrays = nullptr;
};

struct TransformSession {
    JpegErrorManager error;
    jpeg_decompress_struct source{};
    jpeg_compress_struct target{};
    bool sourceCreated = false;
    bool targetCreated = false;
    SinkDestination destination;
    // The segment written in place of the source's first Exif segment, if it is replaced; empty leaves it out.
    std::optional<std::vector<BYTE>> exifSegment;
    CTurnedBlocks turned;

    ~TransformSession()
    {
        if (targetCreated)
            jpeg_destroy_compress(&target);
        if (sourceCreated)
            jpeg_destroy_decompress(&source);
    }
};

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

void CopyMarkers(
    const jpeg_decompress_struct& source, jpeg_compress_struct& target, std::optional<std::vector<BYTE>>& exifSegment)
{
    for (jpeg_saved_marker_ptr marker = source.marker_list; marker != nullptr; marker = marker->next) {
        // The encoder writes these headers itself.
        if (target.write_JFIF_header && marker->marker == kJfifMarker && StartsWith(marker, "JFIF", 5))
            continue;
        if (target.write_Adobe_marker && marker->marker == kAdobeMarker && StartsWith(marker, "Adobe", 5))
            continue;
        if (exifSegment && marker->marker == kExifMarker && StartsWith(marker, "Exif\0", 6)) {
            if (!exifSegment->empty())
                jpeg_write_marker(
                    &target, kExifMarker, exifSegment->data(), static_cast<unsigned>(exifSegment->size()));
            exifSegment.reset();
            continue;
        }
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

    // Locals with destructors would be skipped by an error's jump: the session holds the turned blocks.
    session.turned.Start(source, sourceArrays, target, orientation);
    jpeg_write_coefficients(&target, session.turned.Arrays());
    CopyMarkers(source, target, session.exifSegment);
    jpeg_finish_compress(&target);
    jpeg_finish_decompress(&source);
    return true;
}

} // namespace

bool TransformJpegBlocks(
    InputBytes jpeg, Orientation orientation, const JpegByteSink& sink, std::optional<InputBytes> exifTiff)
{
    if (!IsJpeg(jpeg) || (exifTiff && exifTiff->size() > kMaxJpegExifBytes))
        return false;
    TransformSession session;
    InstallJpegErrorManager(session.error);
    session.destination.sink = &sink;
    if (exifTiff)
        session.exifSegment = exifTiff->empty() ? std::vector<BYTE>() : ExifMarker(*exifTiff).data;
    return RunLosslessTurn(session, jpeg, orientation);
}

bool TransformJpegBlocks(InputBytes jpeg, Orientation orientation, EncodedBytes& out)
{
    EncodedBytes turned;
    const JpegByteSink intoTurned = AppendingTo(turned);
    if (!TransformJpegBlocks(jpeg, orientation, intoTurned))
        return false;
    out = std::move(turned);
    return true;
}
