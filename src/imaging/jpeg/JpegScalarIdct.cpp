/*
 * Turns DCT coefficients into samples with integer arithmetic, as a full 8x8 block or reduced to
 * 4x4, 2x2 or 1x1. The full and reduced transforms dequantise as they read, run over the columns
 * first and then over the rows, and keep a few extra fraction bits between the two passes so that
 * the first rounding costs little. The second pass removes those bits, and ClampToPrecision then
 * shifts and limits the result. A block with only a DC coefficient skips both passes.
 */
#include "JpegScalarIdct.h"

#include "JpegReducedWeights.h"

#include <algorithm>
#include <array>

namespace {

using Lanes = int64_t;
inline Lanes Mul(Lanes value, int constant)
{
    return value * constant;
}
// Multiplies instead of shifting, because a left shift of a negative value is undefined before
// C++20.
inline Lanes Shl(Lanes value, int bits)
{
    return value * (int64_t{1} << bits);
}
// Rounds to nearest with halves going up: for 3 bits, 12 gives 16 >> 3 = 2 and -12 gives -8 >> 3 =
// -1. bits must be at least 1.
inline Lanes Descale(Lanes value, int bits)
{
    return (value + (int64_t{1} << (bits - 1))) >> bits;
}

#include "JpegIdct1D.inl"

// Adds half the range, since the transform's output is centred on zero. At 8 bits 0 becomes 128,
// 130 becomes 258 and is held at 255, and -200 becomes 0.
template <class Sample>
Sample ClampToPrecision(int64_t value, int precision)
{
    const int64_t centred = value + (int64_t{1} << (precision - 1));
    return static_cast<Sample>(std::clamp<int64_t>(centred, 0, (int64_t{1} << precision) - 1));
}

// The reduced transform matrix for an output of `size` samples.
struct ReducedMatrix {
    // Indexed by output sample, then frequency; for size 2 the last two rows stay zero.
    std::array<std::array<int, 8>, 4> weights{};
    // The frequencies with a weight at all: averaging cancels some of them exactly.
    std::array<int, 8> active{};
    // 5 for size 2 (frequencies 0, 1, 3, 5, 7) and 7 for size 4 (all but 4).
    int activeCount = 0;
};

ReducedMatrix MakeReducedMatrix(int size)
{
    ReducedMatrix matrix;
    for (int x = 0; x < size; ++x) {
        for (int u = 0; u < 8; ++u) {
            matrix.weights[x][u] = size == 4 ? kJpegReducedWeights4[x][u] : kJpegReducedWeights2[x][u];
        }
    }
    for (int u = 0; u < 8; ++u) {
        for (int x = 0; x < size; ++x) {
            if (matrix.weights[x][u] != 0) {
                matrix.active[matrix.activeCount++] = u;
                break;
            }
        }
    }
    return matrix;
}

const ReducedMatrix& ReducedMatrixFor(int size)
{
    static const std::array<ReducedMatrix, 2> matrices = {MakeReducedMatrix(2), MakeReducedMatrix(4)};
    return matrices[size == 4 ? 1 : 0];
}

template <int kSize, class Sample>
void FillSquare(Sample value, Sample* out, ptrdiff_t stride)
{
    for (int r = 0; r < kSize; ++r) {
        std::fill_n(out + r * stride, kSize, value);
    }
}

} // namespace

template <class Sample>
void JpegIdctAccurate(const int16_t* coefficients, const uint16_t* quant, Sample* out, ptrdiff_t stride, int precision)
{
    // Wider samples leave one spare bit between the passes instead of two, so that nothing overflows.
    const int pass1Bits = precision <= 8 ? 2 : 1;
    int work[64];
    Lanes in[8];
    Lanes result[8];
    for (int column = 0; column < 8; ++column) {
        for (int r = 0; r < 8; ++r) {
            in[r] = Lanes{coefficients[8 * r + column]} * quant[8 * r + column];
        }
        Idct1D(in, result, kConstBits - pass1Bits);
        for (int r = 0; r < 8; ++r) {
            work[8 * r + column] = static_cast<int>(result[r]);
        }
    }
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            in[c] = work[8 * r + c];
        }
        // Removes the bits kept by the first pass and divides by 8 more, the same 3 bits that
        // JpegIdctDcOnly takes off directly.
        Idct1D(in, result, kConstBits + pass1Bits + 3);
        for (int c = 0; c < 8; ++c) {
            out[r * stride + c] = ClampToPrecision<Sample>(result[c], precision);
        }
    }
}

template <class Sample>
void JpegIdctReduced(
    const int16_t* coefficients, const uint16_t* quant, Sample* out, ptrdiff_t stride, int size, int precision)
{
    // Every frequency but the DC averages to zero over the whole block, so the mean is the DC
    // sample.
    if (size == 1) {
        JpegIdctDcOnly(coefficients[0], quant[0], out, stride, 1, precision);
        return;
    }
    const ReducedMatrix& matrix = ReducedMatrixFor(size);
    constexpr int kSpareBits = 2;
    if (size == 2) {
        // The two outputs share the even weights and take the odd ones with opposite signs.
        const std::array<int, 8>& w = matrix.weights[0];
        auto pass = [&w](int64_t f0, int64_t f1, int64_t f3, int64_t f5, int64_t f7, int64_t* out) {
            const int64_t even = f0 * w[0];
            const int64_t odd = f1 * w[1] + f3 * w[3] + f5 * w[5] + f7 * w[7];
            out[0] = even + odd;
            out[1] = even - odd;
        };
        auto at = [&](int u, int v) { return int64_t{coefficients[8 * u + v]} * quant[8 * u + v]; };
        int64_t columns[5][2];
        // columns is indexed by position in this list, not by frequency: columns[2] holds
        // frequency 3. The row pass below passes its arguments in the same order.
        const int used[5] = {0, 1, 3, 5, 7};
        for (int i = 0; i < 5; ++i) {
            const int v = used[i];
            pass(at(0, v), at(1, v), at(3, v), at(5, v), at(7, v), columns[i]);
            columns[i][0] = Descale(columns[i][0], kConstBits - kSpareBits);
            columns[i][1] = Descale(columns[i][1], kConstBits - kSpareBits);
        }
        for (int x = 0; x < 2; ++x) {
            int64_t row[2];
            pass(columns[0][x], columns[1][x], columns[2][x], columns[3][x], columns[4][x], row);
            // No extra division by 8 here, as the weights already contain the scale. With 13
            // fraction bits a dequantised DC of 80 gives 80 * 2896 >> 11 = 113, then 113 * 2896 >>
            // 15 = 10 after rounding.
            out[x * stride] = ClampToPrecision<Sample>(Descale(row[0], kConstBits + kSpareBits), precision);
            out[x * stride + 1] = ClampToPrecision<Sample>(Descale(row[1], kConstBits + kSpareBits), precision);
        }
        return;
    }
    const int* active = matrix.active.data();
    const int count = matrix.activeCount;
    int64_t work[4][8]; // [output row][horizontal frequency]
    for (int i = 0; i < count; ++i) {
        const int column = active[i];
        int64_t dequantised[8];
        for (int j = 0; j < count; ++j) {
            const int u = active[j];
            // Packed by position j, whereas work below is indexed by the frequency itself.
            dequantised[j] = int64_t{coefficients[8 * u + column]} * quant[8 * u + column];
        }
        for (int x = 0; x < size; ++x) {
            int64_t sum = 0;
            for (int j = 0; j < count; ++j) {
                sum += dequantised[j] * matrix.weights[x][active[j]];
            }
            // Columns of inactive frequencies are never written, so the row pass must also go
            // through active or it would read uninitialised values.
            work[x][column] = Descale(sum, kConstBits - kSpareBits);
        }
    }
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            int64_t sum = 0;
            for (int j = 0; j < count; ++j) {
                sum += work[x][active[j]] * matrix.weights[y][active[j]];
            }
            out[x * stride + y] = ClampToPrecision<Sample>(Descale(sum, kConstBits + kSpareBits), precision);
        }
    }
}

template <class Sample>
void JpegIdctDcOnly(int dc, int quant, Sample* out, ptrdiff_t stride, int size, int precision)
{
    // The DC adds an eighth of its dequantised value to each sample: dc 5 with quant 16 gives 80,
    // then 10, and 138 after the shift at 8 bits.
    const Sample value = ClampToPrecision<Sample>(Descale(int64_t{dc} * quant, 3), precision);
    // Blocks are 8, 4, 2 or 1 samples wide. A fixed width compiles to a few stores; a width known only here
    // would call memset for every row.
    switch (size) {
    case 8:
        FillSquare<8>(value, out, stride);
        break;
    case 4:
        FillSquare<4>(value, out, stride);
        break;
    case 2:
        FillSquare<2>(value, out, stride);
        break;
    default:
        *out = value;
        break;
    }
}

// The template bodies live in this source file, so a sample type not instantiated here fails to
// link.
template void JpegIdctAccurate(const int16_t*, const uint16_t*, uint8_t*, ptrdiff_t, int);
template void JpegIdctAccurate(const int16_t*, const uint16_t*, uint16_t*, ptrdiff_t, int);
template void JpegIdctReduced(const int16_t*, const uint16_t*, uint8_t*, ptrdiff_t, int, int);
template void JpegIdctReduced(const int16_t*, const uint16_t*, uint16_t*, ptrdiff_t, int, int);
template void JpegIdctDcOnly(int, int, uint8_t*, ptrdiff_t, int, int);
template void JpegIdctDcOnly(int, int, uint16_t*, ptrdiff_t, int, int);
