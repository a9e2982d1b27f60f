/*
 * Defines the shared paint lock and the DrawDib handle, opened during static initialisation.
 */
#include "DrawingGlobals.h"

CCriticalSection g_paintLock;
HDRAWDIB g_drawDibHandle = DrawDibOpen();
