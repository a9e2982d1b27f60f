#pragma once
// The edges of a grey picture as the library's Canny finds them with a 3 x 3 Sobel aperture and the L1 gradient
// |dx| + |dy|, pixel for pixel; with vectors where the processor has them, else by the library itself.

#include <opencv2/core/core_c.h>

// `grey` and `edges` are 8-bit, one channel, of the same size; edge pixels become 255, the others 0. A gradient
// above `high` starts an edge, one above `low` continues it.
void FindCannyEdges(const CvMat* grey, CvMat* edges, int low, int high);
