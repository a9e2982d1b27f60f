#pragma once
// Inverse DCTs outside the 8-bit full-size kernels: samples wider than 8 bits, and the reduced transforms
// that give 4x4, 2x2 or 1x1 samples per block for scaled output.

#include <cstddef>
#include <cstdint>

// Full 8x8 accurate integer transform for any precision up to 12 bits.
template <class Sample>
void JpegIdctAccurate(const int16_t* coefficients, const uint16_t* quant, Sample* out, ptrdiff_t stride, int precision);

// size x size samples (size 1, 2 or 4), each the mean of the full transform's samples it covers.
template <class Sample>
void JpegIdctReduced(
    const int16_t* coefficients, const uint16_t* quant, Sample* out, ptrdiff_t stride, int size, int precision);

// A block whose AC coefficients are all zero: every sample is the same.
template <class Sample>
void JpegIdctDcOnly(int dc, int quant, Sample* out, ptrdiff_t stride, int size, int precision);
