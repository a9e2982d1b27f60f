// DrawDib over StretchDIBits: the source rectangle's rows turn from top-down to the bitmap's bottom-up origin.

#include "DrawDib.h"

#include "DC.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

// Handles are tokens: the calls keep no state per handle.
std::atomic<std::uintptr_t> g_nextDrawDib{1};

} // namespace

// The counter starts at 1, so the first handle is not null, which is what DrawDibClose and
// DrawDibDraw test for.
HDRAWDIB DrawDibOpen()
{
    return reinterpret_cast<HDRAWDIB>(g_nextDrawDib.fetch_add(1)); // NOLINT(performance-no-int-to-ptr)
}

BOOL DrawDibClose(HDRAWDIB drawDib)
{
    return drawDib != nullptr;
}

UINT DrawDibRealize(HDRAWDIB, HDC, BOOL)
{
    return 0;
}

BOOL DrawDibDraw(HDRAWDIB drawDib, HDC dc, int xDest, int yDest, int destWidth, int destHeight,
    const BITMAPINFOHEADER* header, const void* bits, int xSource, int ySource, int sourceWidth, int sourceHeight, UINT)
{
    if (!drawDib || !header || header->biWidth <= 0 || header->biHeight == 0)
        return FALSE;
    const int width = header->biWidth;
    const int height = std::abs(header->biHeight);
    // The source defaults are settled before the destination's, which copy them: for a 100 by 50
    // bitmap, -1 throughout draws 100 by 50.
    if (sourceWidth < 0)
        sourceWidth = width;
    if (sourceHeight < 0)
        sourceHeight = height;
    if (destWidth < 0)
        destWidth = sourceWidth;
    if (destHeight < 0)
        destHeight = sourceHeight;
    // Checked with the defaults filled in: xSource 10 with a source width of -1 on a 100 wide
    // bitmap gives 110 and is refused.
    if (xSource < 0 || ySource < 0 || sourceWidth <= 0 || sourceHeight <= 0 || xSource + sourceWidth > width
        || ySource + sourceHeight > height)
        return FALSE;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(header);
    if (!bits) {
        // With 8 bits and biClrUsed 0 the table has 256 entries of 4 bytes, so the pixels start
        // 1024 bytes after the header.
        const DWORD colours
            = header->biBitCount <= 8 ? (header->biClrUsed ? header->biClrUsed : 1U << header->biBitCount) : 0;
        bits = reinterpret_cast<const BYTE*>(header) + header->biSize + colours * sizeof(RGBQUAD);
    }
    // The rectangle's lower edge is counted from the bottom: height 100, ySource 10 and 30 rows
    // give 100 - 10 - 30 = 60.
    return StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSource, height - ySource - sourceHeight, sourceWidth,
               sourceHeight, bits, info, DIB_RGB_COLORS, SRCCOPY)
        != 0;
}
