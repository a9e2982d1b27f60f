#pragma once
// Runs a pass over a large plane's rows in bands, each band its own rows so that nothing is shared, a few threads
// taking the bands in turn; a small plane is done on the calling thread alone, in one band.

#include <functional>

// pass(first, last) handles rows [first, last) of height rows; pixels is how many the whole pass reads and writes,
// which says whether threads pay.
void ForRowBands(long pixels, int height, const std::function<void(int first, int last)>& pass);
