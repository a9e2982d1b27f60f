/*
 * Holds the shared label font; once it exists, creating it again changes nothing.
 */
#include "UiFont.h"

CFont g_uiFont;

BOOL CreateUiFont()
{
    if (g_uiFont.GetSafeHandle())
        return FALSE;
    // The negative height measures the characters, not their cells.
    return g_uiFont.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"宋体");
}
