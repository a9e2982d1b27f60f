#pragma once
// What every drawing of decoded pictures shares: worker threads of several subsystems draw with the same
// DrawDib handle as the user-interface thread, so each DrawDib call and each replacement of a held bitmap is
// made under the paint lock.

#include "DrawDib.h"
#include "Sync.h"

extern CCriticalSection g_paintLock;
extern HDRAWDIB g_drawDibHandle;
