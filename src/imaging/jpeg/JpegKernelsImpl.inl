// The decoder's 8-bit kernels, compiled once per instruction set: each including file defines
// MLT_JPEG_KERNEL_NS (the namespace that keeps the copies apart) and MLT_JPEG_KERNEL_VECTOR (1 for the
// forms built on vector types, 0 for the portable scalar one). Nothing here may call an out-of-line function
// shared with other files, so no code of one instruction set can leak into another's path.

#include "JpegKernels.h"

#include <cstring>
#if MLT_JPEG_KERNEL_VECTOR
#include <emmintrin.h>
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
        Coefficients c;
        QuantRow q;
        std::memcpy(&c, coefficients + 8 * r, sizeof c);
        std::memcpy(&q, quant + 8 * r, sizeof q);
        rows[r] = reinterpret_cast<Lanes>(__builtin_convertvector(c, SignedLanes)) * __builtin_convertvector(q, Lanes);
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
    for (int i = 1; i < last; ++i) {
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

void YccToRgb(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int width, bool bgr)
{
    if (bgr) {
        ConvertYcc<2, 0>(y, cb, cr, out, width);
    } else {
        ConvertYcc<0, 2>(y, cb, cr, out, width);
    }
}

constexpr JpegKernels kKernels = {&Idct8x8, &UpsampleH2V1, &UpsampleH2V2, &UpsampleH1V2, &YccToRgb};

} // namespace

const JpegKernels& Kernels()
{
    return kKernels;
}

} // namespace mlt::jpeg::MLT_JPEG_KERNEL_NS
