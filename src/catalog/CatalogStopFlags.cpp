/*
 * Defines the two polled stop flags, both starting out clear.
 */
#include "CatalogStopFlags.h"

std::atomic<int> g_scanStop{0};
std::atomic<int> g_viewLoadStop{0};
