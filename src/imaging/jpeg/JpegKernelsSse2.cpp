// The decoder's kernels in their sse2 form.
#define MLT_JPEG_KERNEL_NS sse2
#define MLT_JPEG_KERNEL_VECTOR 1
#include "JpegKernelsImpl.inl"
