// The decoder's kernels in their avx2 form.
#define MLT_JPEG_KERNEL_NS avx2
#define MLT_JPEG_KERNEL_VECTOR 1
#include "JpegKernelsImpl.inl"
