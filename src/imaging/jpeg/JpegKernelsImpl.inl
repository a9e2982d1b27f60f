// The decoder's 8-bit kernels, compiled once per instruction set: each including file defines
// MLT_JPEG_KERNEL_NS (the namespace that keeps the copies apart) and MLT_JPEG_KERNEL_VECTOR (1 for the
// forms built on vector types, 0 for the portable scalar one). Nothing here may call an out-of-line function
// shared with other files, so no code of one instruction set can leak into another's path.

#include "JpegKernels.h"
#include "JpegReducedWeights.h"

#include <cstring>
#if MLT_JPEG_KERNEL_VECTOR
#include <immintrin.h>
#endif

namespace mlt::jpeg::MLT_JPEG_KERNEL_NS {
namespace {

// Two spare bits between the passes of the 8-bit transform.
constexpr int kPass1Bits = 2;

#if MLT_JPEG_KERNEL_VECTOR
// Eight 32-bit lanes; arithmetic wraps (unsigned), shifts are arithmetic (signed view).
typedef uint32_t Lanes __attribute__((vector_size(32)));
typedef int32_t SignedLanes __attribute__((vector_size(32)));
typedef int16_t Coefficients __attribute__((vector_size(16)));
typedef uint16_t QuantRow __attribute__((vector_size(16)));
typedef int32_t QuarterLanes __attribute__((vector_size(16)));

inline Lanes Mul(Lanes value, int constant)
{
    return value * static_cast<uint32_t>(constant);
}
inline Lanes Shl(Lanes value, int bits)
{
    return value << bits;
}
inline Lanes Descale(Lanes value, int bits)
{
    return reinterpret_cast<Lanes>(reinterpret_cast<SignedLanes>(value + (1u << (bits - 1))) >> bits);
}
#else
using Lanes = int64_t;
inline Lanes Mul(Lanes value, int constant)
{
    return value * constant;
}
inline Lanes Shl(Lanes value, int bits)
{
    return value * (int64_t{1} << bits);
}
inline Lanes Descale(Lanes value, int bits)
{
    return (value + (int64_t{1} << (bits - 1))) >> bits;
}
#endif

#include "JpegIdct1D.inl"

inline uint8_t ClampSample(int value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

#if MLT_JPEG_KERNEL_VECTOR
inline void Transpose(Lanes* m)
{
    Lanes a[8];
    Lanes b[8];
    for (int i = 0; i < 8; i += 2) {
        a[i] = __builtin_shufflevector(m[i], m[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        a[i + 1] = __builtin_shufflevector(m[i], m[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4) {
        b[i] = __builtin_shufflevector(a[i], a[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        b[i + 1] = __builtin_shufflevector(a[i], a[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        b[i + 2] = __builtin_shufflevector(a[i + 1], a[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        b[i + 3] = __builtin_shufflevector(a[i + 1], a[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int i = 0; i < 4; ++i) {
        m[i] = __builtin_shufflevector(b[i], b[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        m[i + 4] = __builtin_shufflevector(b[i], b[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

void Idct8x8(const int16_t* coefficients, const uint16_t* quant, uint8_t* out, ptrdiff_t stride)
{
    Lanes rows[8];
    for (int r = 0; r < 8; ++r) {
#if defined(__AVX2__)
        const __m256i c
            = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * r)));
        const __m256i q = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(quant + 8 * r)));
        rows[r] = reinterpret_cast<Lanes>(_mm256_mullo_epi32(c, q));
#else
        Coefficients c;
        QuantRow q;
        std::memcpy(&c, coefficients + 8 * r, sizeof c);
        std::memcpy(&q, quant + 8 * r, sizeof q);
        rows[r] = reinterpret_cast<Lanes>(__builtin_convertvector(c, SignedLanes)) * __builtin_convertvector(q, Lanes);
#endif
    }
    Lanes work[8];
    Idct1D(rows, work, kConstBits - kPass1Bits);
    Transpose(work);
    Idct1D(work, rows, kConstBits + kPass1Bits + 3);
    Transpose(rows);
    for (int r = 0; r < 8; ++r) {
        // Saturating packs clamp to 0..255 on the way down to bytes.
        const SignedLanes value = reinterpret_cast<SignedLanes>(rows[r]) + 128;
        const QuarterLanes low = __builtin_shufflevector(value, value, 0, 1, 2, 3);
        const QuarterLanes high = __builtin_shufflevector(value, value, 4, 5, 6, 7);
        const __m128i words = _mm_packs_epi32(reinterpret_cast<__m128i>(low), reinterpret_cast<__m128i>(high));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + r * stride), _mm_packus_epi16(words, words));
    }
}
#else
void Idct8x8(const int16_t* coefficients, const uint16_t* quant, uint8_t* out, ptrdiff_t stride)
{
    int work[64];
    Lanes in[8];
    Lanes result[8];
    for (int column = 0; column < 8; ++column) {
        for (int r = 0; r < 8; ++r) {
            in[r] = Lanes{coefficients[8 * r + column]} * quant[8 * r + column];
        }
        Idct1D(in, result, kConstBits - kPass1Bits);
        for (int r = 0; r < 8; ++r) {
            work[8 * r + column] = static_cast<int>(result[r]);
        }
    }
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            in[c] = work[8 * r + c];
        }
        Idct1D(in, result, kConstBits + kPass1Bits + 3);
        for (int c = 0; c < 8; ++c) {
            out[r * stride + c] = ClampSample(static_cast<int>(result[c]) + 128);
        }
    }
}
#endif

#if MLT_JPEG_KERNEL_VECTOR
// Dequantised coefficients up to this magnitude keep the reduced transforms in 16-bit products: the first pass's
// results stay below 2^15 and every sum below 2^31. Valid 8-bit pictures stay within 2048 and half a
// quantisation step.
constexpr int kReducedRange = 4096;

// The sums of each of four vectors' lanes, in their order.
inline __m128i LaneSums(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
    return _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
}

inline __m128i DescaleLanes(__m128i value, int bits)
{
    return _mm_srai_epi32(_mm_add_epi32(value, _mm_set1_epi32(1 << (bits - 1))), bits);
}

// The vertical pass's weights of two frequency rows side by side in each 32-bit lane, as _mm_madd_epi16 takes
// them: for each output row x and row pair p, four equal lanes, so that the pass loads them ready.
struct ReducedPairWeights {
    alignas(16) int32_t lanes[4][4][4] = {};
};

constexpr ReducedPairWeights MakeReducedPairWeights(const int16_t (*weights)[8], int size)
{
    ReducedPairWeights pairs;
    for (int x = 0; x < size; ++x) {
        for (int p = 0; p < 4; ++p) {
            const uint32_t lane = static_cast<uint16_t>(weights[x][2 * p])
                | static_cast<uint32_t>(static_cast<uint16_t>(weights[x][2 * p + 1])) << 16;
            for (int i = 0; i < 4; ++i) {
                pairs.lanes[x][p][i] = static_cast<int32_t>(lane);
            }
        }
    }
    return pairs;
}

constexpr ReducedPairWeights kReducedPairWeights4 = MakeReducedPairWeights(kJpegReducedWeights4, 4);
constexpr ReducedPairWeights kReducedPairWeights2 = MakeReducedPairWeights(kJpegReducedWeights2, 2);

#if defined(__AVX2__)
// The vertical pass with two frequency rows in each 256-bit vector: the same integer sums as the 128-bit form
// below, in half the steps. False when a dequantised coefficient leaves the range the passes hold.
bool ReducedVerticalPass(
    const int16_t* coefficients, const uint16_t* quant, const ReducedPairWeights& pairWeights, int size, __m128i* work)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i limit = _mm256_set1_epi16(kReducedRange);
    const __m256i negativeLimit = _mm256_set1_epi16(-kReducedRange);
    __m256i outside = zero;
    __m256i pairs[4];
    for (int p = 0; p < 4; ++p) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coefficients + 16 * p));
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(quant + 16 * p));
        const __m256i low = _mm256_mullo_epi16(c, q);
        const __m256i high = _mm256_mulhi_epi16(c, q);
        const __m256i fits = _mm256_cmpeq_epi16(high, _mm256_srai_epi16(low, 15));
        outside = _mm256_or_si256(outside, _mm256_andnot_si256(fits, _mm256_set1_epi16(-1)));
        outside = _mm256_or_si256(outside, _mm256_cmpgt_epi16(zero, q));
        outside = _mm256_or_si256(
            outside, _mm256_or_si256(_mm256_cmpgt_epi16(low, limit), _mm256_cmpgt_epi16(negativeLimit, low)));
        // Rows 2p and 2p + 1 interleaved word by word: their first halves in the low lane, the second in the high.
        const __m256i halves = _mm256_permute4x64_epi64(low, 0xD8);
        pairs[p] = _mm256_unpacklo_epi16(halves, _mm256_bsrli_epi128(halves, 8));
    }
    if (_mm256_movemask_epi8(outside) != 0) {
        return false;
    }
    const __m256i rounding = _mm256_set1_epi32(1 << (kConstBits - kPass1Bits - 1));
    for (int x = 0; x < size; ++x) {
        __m256i sums = zero;
        for (int p = 0; p < 4; ++p) {
            const __m256i w = _mm256_broadcastsi128_si256(
                _mm_load_si128(reinterpret_cast<const __m128i*>(pairWeights.lanes[x][p])));
            sums = _mm256_add_epi32(sums, _mm256_madd_epi16(pairs[p], w));
        }
        const __m256i descaled = _mm256_srai_epi32(_mm256_add_epi32(sums, rounding), kConstBits - kPass1Bits);
        work[x] = _mm_packs_epi32(_mm256_castsi256_si128(descaled), _mm256_extracti128_si256(descaled, 1));
    }
    return true;
}
#else
// The vertical pass: frequency rows taken in pairs, one 32-bit sum of two products per column. False when a
// dequantised coefficient leaves the range the passes hold.
bool ReducedVerticalPass(
    const int16_t* coefficients, const uint16_t* quant, const ReducedPairWeights& pairWeights, int size, __m128i* work)
{
    __m128i rows[8];
    __m128i outside = _mm_setzero_si128();
    const __m128i limit = _mm_set1_epi16(kReducedRange);
    const __m128i negativeLimit = _mm_set1_epi16(-kReducedRange);
    for (int r = 0; r < 8; ++r) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * r));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(quant + 8 * r));
        // The signed product is exact for factors below 2^15; it fits 16 bits when its high half only
        // repeats the sign of its low half.
        const __m128i low = _mm_mullo_epi16(c, q);
        const __m128i high = _mm_mulhi_epi16(c, q);
        const __m128i fits = _mm_cmpeq_epi16(high, _mm_srai_epi16(low, 15));
        outside = _mm_or_si128(outside, _mm_andnot_si128(fits, _mm_set1_epi16(-1)));
        outside = _mm_or_si128(outside, _mm_cmplt_epi16(q, _mm_setzero_si128()));
        outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmpgt_epi16(low, limit), _mm_cmplt_epi16(low, negativeLimit)));
        rows[r] = low;
    }
    if (_mm_movemask_epi8(outside) != 0) {
        return false;
    }
    __m128i pairs[4][2];
    for (int p = 0; p < 4; ++p) {
        pairs[p][0] = _mm_unpacklo_epi16(rows[2 * p], rows[2 * p + 1]);
        pairs[p][1] = _mm_unpackhi_epi16(rows[2 * p], rows[2 * p + 1]);
    }
    for (int x = 0; x < size; ++x) {
        __m128i sums[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
        for (int p = 0; p < 4; ++p) {
            const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(pairWeights.lanes[x][p]));
            for (int half = 0; half < 2; ++half) {
                sums[half] = _mm_add_epi32(sums[half], _mm_madd_epi16(pairs[p][half], w));
            }
        }
        work[x] = _mm_packs_epi32(
            DescaleLanes(sums[0], kConstBits - kPass1Bits), DescaleLanes(sums[1], kConstBits - kPass1Bits));
    }
    return true;
}
#endif

// The scalar reduced transform's sums (vertical pass first, two spare bits between the passes) over all eight
// frequencies; those it leaves out have weight 0, so every sum is the same integer.
bool IdctReduced(const int16_t* coefficients, const uint16_t* quant, uint8_t* out, ptrdiff_t stride, int size)
{
    const int16_t(*weights)[8] = size == 4 ? kJpegReducedWeights4 : kJpegReducedWeights2;
    __m128i work[4];
    if (!ReducedVerticalPass(
            coefficients, quant, size == 4 ? kReducedPairWeights4 : kReducedPairWeights2, size, work)) {
        return false;
    }
    __m128i basis[4];
    for (int x = 0; x < size; ++x) {
        basis[x] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights[x]));
    }
    // Horizontal pass: each output a dot product of a row of the first pass with a row of weights.
    const __m128i centre = _mm_set1_epi32(128);
    auto finish = [&](__m128i sums) { return _mm_add_epi32(DescaleLanes(sums, kConstBits + kPass1Bits), centre); };
    if (size == 4) {
        __m128i samples[4];
        for (int x = 0; x < 4; ++x) {
            samples[x] = finish(LaneSums(_mm_madd_epi16(work[x], basis[0]), _mm_madd_epi16(work[x], basis[1]),
                _mm_madd_epi16(work[x], basis[2]), _mm_madd_epi16(work[x], basis[3])));
        }
        // Saturating packs clamp to 0..255; the bytes come out row after row.
        const __m128i bytes
            = _mm_packus_epi16(_mm_packs_epi32(samples[0], samples[1]), _mm_packs_epi32(samples[2], samples[3]));
        alignas(16) uint8_t block[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(block), bytes);
        for (int x = 0; x < 4; ++x) {
            std::memcpy(out + x * stride, block + 4 * x, 4);
        }
        return true;
    }
    const __m128i samples = finish(LaneSums(_mm_madd_epi16(work[0], basis[0]), _mm_madd_epi16(work[0], basis[1]),
        _mm_madd_epi16(work[1], basis[0]), _mm_madd_epi16(work[1], basis[1])));
    const __m128i words = _mm_packs_epi32(samples, samples);
    const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(out, &bytes, 2);
    std::memcpy(out + stride, reinterpret_cast<const uint8_t*>(&bytes) + 2, 2);
    return true;
}
#else
// The portable form leaves every block to the scalar transform.
bool IdctReduced(const int16_t*, const uint16_t*, uint8_t*, ptrdiff_t, int)
{
    return false;
}
#endif

// Triangle-filter upsampling as the JPEG reference decoder does it: each output sample weighs its nearest
// input 3:1 against the next nearest, edges repeat the outermost input.
void UpsampleH2V1(const uint8_t* in, int inWidth, uint8_t* out)
{
    const int last = inWidth - 1;
    out[0] = in[0];
    out[1] = static_cast<uint8_t>((in[0] * 3 + in[last > 0 ? 1 : 0] + 2) >> 2);
    for (int i = 1; i < last; ++i) {
        const int centre = in[i] * 3;
        out[2 * i] = static_cast<uint8_t>((centre + in[i - 1] + 1) >> 2);
        out[2 * i + 1] = static_cast<uint8_t>((centre + in[i + 1] + 2) >> 2);
    }
    if (last > 0) {
        out[2 * last] = static_cast<uint8_t>((in[last] * 3 + in[last - 1] + 1) >> 2);
        out[2 * last + 1] = in[last];
    }
}

void UpsampleH2V2(const uint8_t* nearRow, const uint8_t* farRow, int inWidth, uint8_t* out)
{
    const int last = inWidth - 1;
    if (last == 0) {
        const int sum = nearRow[0] * 3 + farRow[0];
        out[0] = static_cast<uint8_t>((sum * 4 + 8) >> 4);
        out[1] = static_cast<uint8_t>((sum * 4 + 7) >> 4);
        return;
    }
    int current = nearRow[0] * 3 + farRow[0];
    int next = nearRow[1] * 3 + farRow[1];
    out[0] = static_cast<uint8_t>((current * 4 + 8) >> 4);
    out[1] = static_cast<uint8_t>((current * 3 + next + 7) >> 4);
    int i = 1;
#if defined(__AVX2__)
    // Sixteen inputs at a time, in 16-bit lanes; the even and odd outputs are packed and interleaved in place.
    const __m256i interleave = _mm256_setr_epi8(
        0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    auto columnSums = [&](int at) {
        const __m256i nearSamples
            = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nearRow + at)));
        const __m256i farSamples = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(farRow + at)));
        return _mm256_add_epi16(_mm256_add_epi16(nearSamples, _mm256_add_epi16(nearSamples, nearSamples)), farSamples);
    };
    for (; i + 16 < last + 1; i += 16) {
        const __m256i centre = columnSums(i);
        const __m256i tripled = _mm256_add_epi16(centre, _mm256_add_epi16(centre, centre));
        const __m256i even = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(tripled, columnSums(i - 1)), _mm256_set1_epi16(8)), 4);
        const __m256i odd = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(tripled, columnSums(i + 1)), _mm256_set1_epi16(7)), 4);
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(even, odd), interleave);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), bytes);
    }
#endif
    for (; i < last; ++i) {
        const int left = nearRow[i - 1] * 3 + farRow[i - 1];
        const int centre = (nearRow[i] * 3 + farRow[i]) * 3;
        const int right = nearRow[i + 1] * 3 + farRow[i + 1];
        out[2 * i] = static_cast<uint8_t>((centre + left + 8) >> 4);
        out[2 * i + 1] = static_cast<uint8_t>((centre + right + 7) >> 4);
    }
    current = nearRow[last] * 3 + farRow[last];
    const int previous = nearRow[last - 1] * 3 + farRow[last - 1];
    out[2 * last] = static_cast<uint8_t>((current * 3 + previous + 8) >> 4);
    out[2 * last + 1] = static_cast<uint8_t>((current * 4 + 7) >> 4);
}

void UpsampleH1V2(const uint8_t* nearRow, const uint8_t* farRow, int width, bool upper, uint8_t* out)
{
    const int bias = upper ? 1 : 2;
    for (int i = 0; i < width; ++i) {
        out[i] = static_cast<uint8_t>((nearRow[i] * 3 + farRow[i] + bias) >> 2);
    }
}

// JFIF conversion with 16-bit fixed-point factors, rounded as the reference decoder's tables round.
template <int kRed, int kBlue>
void ConvertYcc(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int width)
{
    for (int i = 0; i < width; ++i) {
        const int luma = y[i];
        const int blue = cb[i] - 128;
        const int red = cr[i] - 128;
        out[3 * i + kRed] = ClampSample(luma + ((91881 * red + 32768) >> 16));
        out[3 * i + 1] = ClampSample(luma + ((-22554 * blue - 46802 * red + 32768) >> 16));
        out[3 * i + kBlue] = ClampSample(luma + ((116130 * blue + 32768) >> 16));
    }
}

#if defined(__AVX2__)
// Byte shuffles that spread 16 samples of one channel over the 48 bytes of 16 interleaved pixels: mask
// [part][channel] fills bytes 16 * part .. 16 * part + 15.
struct InterleaveMasks {
    alignas(16) uint8_t masks[3][3][16];
};

constexpr InterleaveMasks MakeInterleaveMasks()
{
    InterleaveMasks result{};
    for (int part = 0; part < 3; ++part) {
        for (int channel = 0; channel < 3; ++channel) {
            for (int byte = 0; byte < 16; ++byte) {
                const int position = 16 * part + byte;
                result.masks[part][channel][byte] = static_cast<uint8_t>(position % 3 == channel ? position / 3 : 0x80);
            }
        }
    }
    return result;
}

constexpr InterleaveMasks kInterleave = MakeInterleaveMasks();

// The JFIF factors split into a whole part and a fraction that fits a signed 16-bit multiplier; the whole
// parts are exact, so the sums round exactly as the 32-bit forms do.
inline __m256i FractionTerm(__m256i a, __m256i b, int32_t factors, bool addHalf)
{
    const __m256i weights = _mm256_set1_epi32(factors);
    __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), weights);
    __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), weights);
    if (addHalf) {
        low = _mm256_add_epi32(low, _mm256_set1_epi32(32768));
        high = _mm256_add_epi32(high, _mm256_set1_epi32(32768));
    }
    return _mm256_packs_epi32(_mm256_srai_epi32(low, 16), _mm256_srai_epi32(high, 16));
}

inline int32_t Pair(int first, int second)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(first))
        | static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16);
}

inline __m128i ToBytes(__m256i words)
{
    const __m256i packed = _mm256_packus_epi16(words, words);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
}

template <int kRed, int kBlue>
void ConvertYccWide(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int width)
{
    const __m256i centre = _mm256_set1_epi16(128);
    const __m256i two = _mm256_set1_epi16(2);
    auto load
        = [](const uint8_t* p) { return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); };
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m256i luma = load(y + i);
        const __m256i blue = _mm256_sub_epi16(load(cb + i), centre);
        const __m256i red = _mm256_sub_epi16(load(cr + i), centre);
        // 1.402 = 1 + 26345 / 65536; -0.71414 = -1 + 18734 / 65536; 1.772 = 2 - 14942 / 65536.
        const __m256i r
            = _mm256_add_epi16(_mm256_add_epi16(luma, red), FractionTerm(red, two, Pair(26345, 16384), false));
        const __m256i g
            = _mm256_add_epi16(_mm256_sub_epi16(luma, red), FractionTerm(blue, red, Pair(-22554, 18734), true));
        const __m256i b = _mm256_add_epi16(
            _mm256_add_epi16(luma, _mm256_add_epi16(blue, blue)), FractionTerm(blue, two, Pair(-14942, 16384), false));
        const __m128i channels[3] = {ToBytes(kRed == 0 ? r : b), ToBytes(g), ToBytes(kRed == 0 ? b : r)};
        for (int part = 0; part < 3; ++part) {
            __m128i bytes = _mm_setzero_si128();
            for (int channel = 0; channel < 3; ++channel) {
                const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kInterleave.masks[part][channel]));
                bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(channels[channel], mask));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i + 16 * part), bytes);
        }
    }
    ConvertYcc<kRed, kBlue>(y + i, cb + i, cr + i, out + 3 * i, width - i);
}
#endif

void YccToRgb(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int width, bool bgr)
{
#if defined(__AVX2__)
    if (bgr) {
        ConvertYccWide<2, 0>(y, cb, cr, out, width);
    } else {
        ConvertYccWide<0, 2>(y, cb, cr, out, width);
    }
#else
    if (bgr) {
        ConvertYcc<2, 0>(y, cb, cr, out, width);
    } else {
        ConvertYcc<0, 2>(y, cb, cr, out, width);
    }
#endif
}

constexpr JpegKernels kKernels = {&Idct8x8, &IdctReduced, &UpsampleH2V1, &UpsampleH2V2, &UpsampleH1V2, &YccToRgb};

} // namespace

const JpegKernels& Kernels()
{
    return kKernels;
}

} // namespace mlt::jpeg::MLT_JPEG_KERNEL_NS
