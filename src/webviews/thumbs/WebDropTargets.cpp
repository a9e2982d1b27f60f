/*
 * Holds a plain pointer without owning it; null until one is set.
 */
#include "WebDropTargets.h"

namespace {
IWebDropTargets* g_webDropTargets = nullptr;
}

void SetWebDropTargets(IWebDropTargets* targets)
{
    g_webDropTargets = targets;
}

IWebDropTargets* GetWebDropTargets()
{
    return g_webDropTargets;
}
