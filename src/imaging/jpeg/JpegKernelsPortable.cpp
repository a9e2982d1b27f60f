// The decoder's kernels in their portable form.
#define MLT_JPEG_KERNEL_NS portable
#define MLT_JPEG_KERNEL_VECTOR 0
#include "JpegKernelsImpl.inl"
