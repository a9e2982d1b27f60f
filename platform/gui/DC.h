#pragma once
// Device contexts: a CDC draws into a window's surface (paint cycle, GetDC) or into a bitmap selected into a
// memory DC, with the usual drawing state (selected objects, colours, background mode, origins, clipping).
// Drawing on a window's surface from a worker thread is allowed; the window shows the change on the
// user-interface thread.
//
// Coordinates are the program's pixels, also on a scaled screen: a window's surface (and a bitmap made
// compatible with it) holds more device pixels per logical pixel there, and drawing stays sharp without the
// program knowing.

#include "BitmapTypes.h"
#include "CString.h"
#include "Gdi.h"
#include "Object.h"
#include "WinUser.h"

#include <memory>
#include <vector>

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

    // A memory DC holding a 1 × 1 bitmap until one is selected, at the device pixel ratio of the given DC.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    // Keeps the drawing state (objects, colours, modes, origins, clipping); RestoreDC(-1) takes back the last.
    int SaveDC();
    BOOL RestoreDC(int savedDC);

    // Each returns the object of the same kind that was selected before (null for the DC's default).
    CGdiObject* SelectObject(CGdiObject* object);
    CBrush* SelectObject(CBrush* brush);
    CPen* SelectObject(CPen* pen);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject* SelectStockObject(int object);
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Every surface holds true colour: a selected palette changes no drawing and realising it maps nothing.
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    UINT RealizePalette();
    // RASTERCAPS (never RC_PALETTE), BITSPIXEL, PLANES; 0 for what is not answered.
    int GetDeviceCaps(int index) const;

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    // Every surface holds true colour, so the nearest colour is the colour itself.
    COLORREF GetNearestColor(COLORREF colour) const { return colour & 0x00FFFFFF; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    int SetPolyFillMode(int mode);
    int SetMapMode(int mode);
    int GetMapMode() const;

    // Origins: a logical point p is drawn at p − window origin + viewport origin.
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point);
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point);
    CPoint GetWindowOrg() const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;

    // Clipping: regions are in device units (the client area's pixels), rectangles in logical units.
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rect);
    int SelectClipRgn(CRgn* region);
    // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF with the present clipping, RGN_COPY replaces it.
    int SelectClipRgn(CRgn* region, int mode);
    int OffsetClipRgn(int dx, int dy);
    int GetClipBox(LPRECT rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(LPCRECT rect) const;

    // Fills and frames.
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FillRect(LPCRECT rect, HBRUSH brush);
    // One pixel along the inside of the rectangle.
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    // Top and left edges in one colour, bottom and right in the other, one pixel wide inside the rectangle.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    // A dotted frame that a second call takes away again.
    void DrawFocusRect(LPCRECT rect);
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state);

    // Lines and shapes: outlines with the selected pen, insides with the selected brush. A one-pixel line
    // leaves out its last point, and a shape's right and bottom edges lie one pixel inside its rectangle.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point);
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point);
    CPoint GetCurrentPosition() const;
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    BOOL RoundRect(LPCRECT rect, POINT ellipse);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rect);
    BOOL Polygon(const POINT* points, int count);
    BOOL Polyline(const POINT* points, int count);
    COLORREF SetPixel(int x, int y, COLORREF colour);
    BOOL SetPixelV(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;

    // Bitmaps. Every raster operation combines pattern (the selected brush), source and destination bit by
    // bit (SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, DSTINVERT, MERGECOPY ...). A monochrome source takes the
    // text colour for black and the background colour for white; a colour source drawn on a monochrome
    // bitmap turns white where it has the source DC's background colour, black elsewhere.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop);
    // Negative sizes mirror; HALFTONE stretches smoothly, the other modes take the nearest pixel.
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
        int sourceHeight, DWORD rop);
    // Copies the source without the pixels of the transparent colour.
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
        int sourceHeight, UINT transparentColour);
    // Blends the source over the destination with a constant alpha and, with AC_SRC_ALPHA, the source's own
    // premultiplied alpha.
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* source, int xSource, int ySource, int sourceWidth,
        int sourceHeight, BLENDFUNCTION blend);
    // Rectangles shaded from their upper-left vertex's colour to their lower-right one's, left to right
    // (GRADIENT_FILL_RECT_H) or top to bottom (GRADIENT_FILL_RECT_V).
    BOOL GradientFill(const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount, ULONG mode);
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT point, HICON icon);
    BOOL DrawState(CPoint point, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint point, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr);
    BOOL DrawState(CPoint point, CSize size, HICON icon, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint point, CSize size, const CString& text, UINT flags, BOOL prefixText = TRUE,
        int textLength = 0, HBRUSH brush = nullptr);

    // Text.
    BOOL TextOut(int x, int y, const CString& text);
    // Returns the height of the text drawn (or measured, with DT_CALCRECT, which also sets the rectangle).
    // Ellipses (DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_WORD_ELLIPSIS) shorten lines wider than the rectangle;
    // with DT_WORDBREAK the last line that fits takes the rest of the text.
    int DrawText(const CString& text, LPRECT rect, UINT format);
    int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format);
    CSize GetTextExtent(const CString& text) const;
    CSize GetTextExtent(LPCTSTR text, int count) const;
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;

    HDC m_hDC = nullptr;

protected:
    friend struct mlt::gui::impl::DcAccess;
    // Window DCs: drawing goes to the window's surface (client area), clipped to the given region if any; or,
    // for the whole window, to the surface of its non-client area.
    BOOL AttachWindow(HWND window, bool wholeWindow = false);
    void ReleaseWindow();

    std::unique_ptr<mlt::gui::impl::DcState> m_state;

private:
    BOOL Blit(const CRect& target, CDC* source, const CRect& from, DWORD rop);
    BOOL StrokePolyline(const std::vector<CPoint>& points, bool closed);
    BOOL FillPolygon(const std::vector<CPoint>& points);

    std::vector<mlt::gui::impl::DcState> m_saved;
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

// GetDeviceCaps.
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int RASTERCAPS = 38;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// A DIB section: a bitmap of 1, 4, 8, 16, 24 or 32 bits a pixel (BI_RGB) whose zeroed pixel rows (bottom-up for
// a positive height, each padded to 4 bytes) the program reads and writes in place through *bits. Its colour
// table is the info's (biClrUsed entries, or all the bit count allows). It is drawn with SetDIBitsToDevice or
// StretchDIBits from its bits; selected into a memory DC it gives its colour table, but drawing onto it through
// the DC reaches none of its pixels. Only DIB_RGB_COLORS, in memory of its own (no mapping). Delete it with
// DeleteObject (or a CBitmap that attached it). Null on failure.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* mapping, DWORD offset);
// The colour table of the DIB section selected into the DC, from entry start on; returns the entries copied.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
// Drawing is never batched here: everything drawn is in its target already.
inline BOOL GdiFlush()
{
    return TRUE;
}

// Draws a packed device-independent bitmap (8 bits through its palette, 24 or 32 bits, BI_RGB) stretched from
// its source rectangle (origin at the bitmap's lower left, as for bottom-up bitmaps) to the destination
// rectangle; SRCCOPY only. Returns the number of rows drawn, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSource, int ySource,
    int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Draws the packed bitmap's rectangle (origin at its lower left, as for bottom-up bitmaps) at its own size. The
// bits hold the lines from startScan on (counted from the bottom), lineCount of them. Returns the lines drawn.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSource, int ySource, UINT startScan,
    UINT lineCount, const void* bits, const BITMAPINFO* info, UINT usage);
