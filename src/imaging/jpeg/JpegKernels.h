#pragma once
// The 8-bit block and row work of the decoder, in a portable form and, on x86-64, in SSE2 and AVX2 forms
// chosen once at run time by what the processor offers. Every form gives the same samples.

#include <cstddef>
#include <cstdint>

struct JpegKernels {
    // Dequantises and inverse-transforms one 8x8 block (coefficients in natural order) into 8 rows of 8
    // samples, with the accurate integer transform of the JPEG reference decoder.
    void (*idct8x8)(const int16_t* coefficients, const uint16_t* quant, uint8_t* out, ptrdiff_t stride);
    // The reduced transform of one block to size x size samples (size 2 or 4), exactly as the scalar one in
    // JpegScalarIdct.h gives them. Returns false, having written nothing, for a block with a dequantised
    // coefficient beyond what this form computes exactly (valid 8-bit pictures have none), and always in the
    // portable form: the caller then takes the scalar transform.
    bool (*idctReduced)(const int16_t* coefficients, const uint16_t* quant, uint8_t* out, ptrdiff_t stride, int size);
    // Doubles a row horizontally with the triangle filter; in has inWidth samples (at least 1).
    void (*upsampleH2V1)(const uint8_t* in, int inWidth, uint8_t* out);
    // Doubles horizontally and takes one of the two output rows between near and far, the row beyond it.
    void (*upsampleH2V2)(const uint8_t* nearRow, const uint8_t* farRow, int inWidth, uint8_t* out);
    // One of the two output rows of a vertical doubling; upper tells which (the rounding differs).
    void (*upsampleH1V2)(const uint8_t* nearRow, const uint8_t* farRow, int width, bool upper, uint8_t* out);
    // JFIF YCbCr to interleaved RGB (or BGR when bgr is set), 3 bytes a pixel.
    void (*yccToRgb)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out, int width, bool bgr);
};

enum class JpegKernelLevel { Portable, Sse2, Avx2 };

// The best level this processor and build support.
JpegKernelLevel JpegBestKernelLevel();
// The kernels of a level; a level the processor or build lacks falls back to the best one it has.
const JpegKernels& JpegKernelsFor(JpegKernelLevel level);
// The kernels the decoder uses: the best level, unless MLT_JPEG_KERNELS names "portable" or "sse2".
const JpegKernels& JpegActiveKernels();

namespace mlt::jpeg::portable {
const JpegKernels& Kernels();
}
namespace mlt::jpeg::sse2 {
const JpegKernels& Kernels();
}
namespace mlt::jpeg::avx2 {
const JpegKernels& Kernels();
}
