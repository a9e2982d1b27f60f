#pragma once
// Device contexts: a CDC draws into a window's surface (paint cycle, GetDC) or into a bitmap selected into a
// memory DC, with the usual drawing state (selected objects, colours, background mode, clipping). Drawing on a
// window's surface from a worker thread is allowed; the window shows the change on the user-interface thread.

#include "BitmapTypes.h"
#include "CString.h"
#include "Gdi.h"
#include "Object.h"
#include "WinUser.h"

#include <memory>

class CWnd;
namespace mlt::gui::impl {
struct DcState;
struct DcAccess;
} // namespace mlt::gui::impl

class CDC : public CObject {
public:
    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    ~CDC() override;

    // The DC behind a handle (DRAWITEMSTRUCT::hDC, WM_ERASEBKGND's wParam); null when it is gone.
    static CDC* FromHandle(HDC dc);
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // A memory DC holding a 1 × 1 bitmap until one is selected.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Each returns the object of the same kind that was selected before (null for the DC's default).
    CGdiObject* SelectObject(CGdiObject* object);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject* SelectStockObject(int object);

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetStretchBltMode(int mode);

    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FillRect(LPCRECT rect, HBRUSH brush);
    // PATCOPY fills with the selected brush; WHITENESS and BLACKNESS fill white and black.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
        int sourceHeight, DWORD rop);
    // Copies the source without the pixels of the transparent colour.
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
        int sourceHeight, UINT transparentColour);

    BOOL TextOut(int x, int y, const CString& text);
    // Returns the height of the text drawn (or measured, with DT_CALCRECT, which also sets the rectangle).
    int DrawText(const CString& text, LPRECT rect, UINT format);
    CSize GetTextExtent(const CString& text) const;
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;

    int IntersectClipRect(int left, int top, int right, int bottom);
    int SelectClipRgn(CRgn* region);
    COLORREF GetPixel(int x, int y) const;

    HDC m_hDC = nullptr;

protected:
    friend struct mlt::gui::impl::DcAccess;
    // Window DCs: drawing goes to the window's surface (client area), clipped to the given region if any; or,
    // for the whole window, to the surface of its non-client area.
    BOOL AttachWindow(HWND window, bool wholeWindow = false);
    void ReleaseWindow();

    std::unique_ptr<mlt::gui::impl::DcState> m_state;
};

// The paint cycle of WM_PAINT: erases when asked (WM_ERASEBKGND) and validates the window.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;

    RECT m_rcPaint{}; // the area to paint
    BOOL m_fErase = FALSE; // the background still needs erasing
    HWND m_hWnd = nullptr;
};

// Drawing on a window's client area at any time.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

    HWND m_hWnd = nullptr;
};

// Drawing on the whole window in window coordinates: its non-client area (the frame of WM_NCPAINT, the edges
// around a control). The client area shows its own pixels above it.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override;

    HWND m_hWnd = nullptr;
};

constexpr UINT DIB_RGB_COLORS = 0;

// Draws a packed device-independent bitmap (8 bits through its palette, 24 or 32 bits, BI_RGB) stretched from
// its source rectangle (origin at the bitmap's lower left, as for bottom-up bitmaps) to the destination
// rectangle; SRCCOPY only. Returns the number of rows drawn, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSource, int ySource,
    int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
