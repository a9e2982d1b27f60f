/*
 * Replaces the clipboard's contents with a text; an empty text is refused before opening, so it
 * clears nothing.
 */
#include "ClipboardText.h"

#include "Clipboard.h"

BOOL CopyTextToClipboard(HWND owner, const char16_t* text)
{
    if (!text || !*text)
        return FALSE;
    if (!OpenClipboard(owner))
        return FALSE;
    EmptyClipboard();
    const BOOL stored = SetClipboardText(text);
    CloseClipboard();
    return stored;
}
