/*
 * Defines the process-wide flags; constant initialisation makes them 0 before any thread can poll
 * them.
 */
#include "CatalogStopFlags.h"

std::atomic<int> g_scanStop{0};
std::atomic<int> g_viewLoadStop{0};
std::atomic<int> g_scanBackground{0};
std::atomic<int> g_thumbnailStop{0};
std::atomic<int> g_scanNowRunning{0};
std::atomic<int> g_scanPaused{0};
std::atomic<int> g_faceSearchPaused{0};
std::atomic<int> g_searchStop{0};
std::atomic<int> g_sortDirection{0};
