#pragma once
// Process-wide flags that the catalogue's long operations and workers poll between steps. They are set on one
// thread and read on others, so they are atomic; all are 0 at program start.

#include <atomic>

// Set by the picture scanner's stop, cleared by its start; the folder walk and the import stop while it is set.
extern std::atomic<int> g_scanStop;
// Set by the main window while it stops its view-loading thread; the import and the folder walk stop too.
extern std::atomic<int> g_viewLoadStop;
// Set while the application is minimised: the face search yields the processor between its steps.
extern std::atomic<int> g_scanBackground;
// Set while the scanner's thumbnail work is disabled; no thumbnail is stored then.
extern std::atomic<int> g_thumbnailStop;
// The number of folder walks running (non-zero while one runs); thumbnails wait for their end.
extern std::atomic<int> g_scanNowRunning;
// Set by the scanner's pause and stop, cleared by its resume and start.
extern std::atomic<int> g_scanPaused;
// Set while the face search is paused; the scanner's start and destruction clear it.
extern std::atomic<int> g_faceSearchPaused;
// Set by the search worker's stop; the search's loads and walks end at it.
extern std::atomic<int> g_searchStop;
// The main window's stop flag of the picture-list loads: its view switches clear it before a list load and set
// it after; its sort commands set it to cut a running load short.
extern std::atomic<int> g_sortDirection;
