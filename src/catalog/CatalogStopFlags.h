#pragma once
// Process-wide stop flags that the catalogue's long operations poll between steps. They are set on one thread
// and read on others, so they are atomic.

#include <atomic>

// Set by the picture scanner's stop, cleared by its start; the import stops draining its queue while it is set.
extern std::atomic<int> g_scanStop;
// Set by the main window while it stops its view-loading thread; the import and the folder walk stop too.
extern std::atomic<int> g_viewLoadStop;
