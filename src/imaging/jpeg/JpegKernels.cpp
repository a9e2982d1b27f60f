/*
 * Chooses, at run time, which table of block and row kernels the decoder uses, and keeps that
 * choice for the life of the process.
 */
#include "JpegKernels.h"

#include <cstdlib>
#include <cstring>

namespace {

bool HasAvx2()
{
#if defined(MLT_JPEG_X86_KERNELS)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace

JpegKernelLevel JpegBestKernelLevel()
{
#if defined(MLT_JPEG_X86_KERNELS)
    return HasAvx2() ? JpegKernelLevel::Avx2 : JpegKernelLevel::Sse2;
#else
    return JpegKernelLevel::Portable;
#endif
}

const JpegKernels& JpegKernelsFor(JpegKernelLevel level)
{
#if defined(MLT_JPEG_X86_KERNELS)
    // A request for Avx2 on a processor that lacks it drops to the next test and gets the Sse2
    // table.
    if (level == JpegKernelLevel::Avx2 && HasAvx2()) {
        return mlt::jpeg::avx2::Kernels();
    }
    if (level != JpegKernelLevel::Portable) {
        return mlt::jpeg::sse2::Kernels();
    }
#else
    (void)level;
#endif
    return mlt::jpeg::portable::Kernels();
}

const JpegKernels& JpegActiveKernels()
{
    // Initialised once, even with several threads calling, so later changes to the environment
    // variable have no effect. Unrecognised values select the best level.
    static const JpegKernels& active = []() -> const JpegKernels& {
        const char* forced = std::getenv("MLT_JPEG_KERNELS");
        if (forced != nullptr && std::strcmp(forced, "portable") == 0) {
            return JpegKernelsFor(JpegKernelLevel::Portable);
        }
        if (forced != nullptr && std::strcmp(forced, "sse2") == 0) {
            return JpegKernelsFor(JpegKernelLevel::Sse2);
        }
        return JpegKernelsFor(JpegBestKernelLevel());
    }();
    return active;
}
