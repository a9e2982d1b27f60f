#pragma once
// Static controls: a text (SS_LEFT, SS_CENTER, SS_RIGHT), a bitmap (SS_BITMAP) or an icon (SS_ICON). The parent chooses
// the background and text colours through WM_CTLCOLORSTATIC.

#include "Wnd.h"

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // The static keeps using the bitmap; returns the one it showed before.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    // The same for an icon, drawn centred in the control; the caller keeps owning it.
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};
