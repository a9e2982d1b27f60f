/*
 * Keeps one decoded picture in a single packed block of header, optional grey palette and pixel
 * rows, and paints it through DrawDib. File loads go through LoadFromFile, which decodes into
 * local objects and swaps the result in under g_paintLock, so a failed load changes nothing.
 * LoadFromMemory empties the holder first and decodes straight into the member block. The m_loaded
 * flag gates Header, Pixels and Draw. Drawing also records where it took place, and TakePicture
 * keeps those rectangles when the picture changes.
 */
#include "ThumbnailImage.h"

#include "DrawingGlobals.h"
#include "FileSystem.h"
#include "JpegDecoder.h"
#include "JpegMemoryStream.h"
#include "PictureAtSize.h"
#include "PictureThumbnails.h"
#include "ThumbDecorations.h"
#include "ThumbnailBlocks.h"
#include "Unicode.h"
#include "xImage.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int kGreyPaletteEntries = 256;

// The decoder writes rows top-down; a bitmap with a positive height keeps them bottom-up.
void TurnRowsUpsideDown(BYTE* pixels, int step, int height)
{
    std::vector<BYTE> row(static_cast<size_t>(step));
    // Rows change places in pairs from the outside inward, through one spare row. With height 5,
    // rows 0 and 4, then 1 and 3, are swapped and row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        BYTE* upper = pixels + static_cast<ptrdiff_t>(top) * step;
        BYTE* lower = pixels + static_cast<ptrdiff_t>(bottom) * step;
        std::memcpy(row.data(), upper, row.size());
        std::memcpy(upper, lower, row.size());
        std::memcpy(lower, row.data(), row.size());
    }
}

// The decoder writes only the pixels of a row: the bytes that pad it to a whole number of words get zeros.
void ClearRowPadding(BYTE* pixels, int step, int rowBytes, int height)
{
    if (step == rowBytes)
        return;
    // The block starts uninitialised, so without this up to three stray bytes would stay at the
    // end of each row.
    for (int y = 0; y < height; ++y)
        std::memset(pixels + static_cast<ptrdiff_t>(y) * step + rowBytes, 0, static_cast<size_t>(step - rowBytes));
}

} // namespace

const BITMAPINFOHEADER* CThumbnailImage::Header() const
{
    return m_loaded ? reinterpret_cast<const BITMAPINFOHEADER*>(m_bits.get()) : nullptr;
}

const BYTE* CThumbnailImage::Pixels() const
{
    return m_loaded ? m_bits.get() + m_bitsOffset : nullptr;
}

void CThumbnailImage::FreeBits()
{
    // The sizes and rectangles keep their last values, so ask IsLoaded before relying on Width or
    // Height.
    m_loaded = false;
    m_bits.reset();
}

void CThumbnailImage::TakePicture(CThumbnailImage&& other)
{
    std::lock_guard hold(g_paintLock);
    // The move replaces the rectangles too, so they are saved first and put back after. The other
    // holder keeps its m_loaded flag though its block has moved away; load or free it before using
    // it again.
    const RECT drawn = m_drawnRect;
    const RECT frame = m_frameRect;
    *this = std::move(other);
    m_drawnRect = drawn;
    m_frameRect = frame;
}

BOOL CThumbnailImage::LoadReduced(LPCTSTR path, int maxSide)
{
    return LoadFromFile(path, FileRead::Reduced, maxSide);
}

BOOL CThumbnailImage::LoadThumbnail(LPCTSTR path)
{
    // The side of 0 is not read on this route.
    return LoadFromFile(path, FileRead::Embedded, 0);
}

BOOL CThumbnailImage::LoadFromFile(LPCTSTR path, FileRead read, int maxSide)
{
    if (!path || !IsRegularFile(CString(path)))
        return FALSE;
    const std::string narrowPath = WideToUtf8(path);
    CxImage picture;
    picture.Startup(kImageTypeJpg, narrowPath.c_str(), 0);
    int length = 0;
    int bitsOffset = 0;
    const BYTE* block = read == FileRead::Reduced
        ? picture.ReadIppImage(narrowPath.c_str(), kImageTypeJpg, maxSide, length, bitsOffset, DecodeJpegToFit)
        : picture.ReadThumbBmp(&length, bitsOffset, DecodeJpegToFit);
    if (!block || length <= 0)
        return FALSE;
    // Allocation and copying come before the lock, so painting waits only for the members to
    // change; if the allocation throws, the previous picture is still whole.
    ThumbnailBlock bits = AllocateThumbnailBlock(static_cast<size_t>(length));
    std::memcpy(bits.get(), block, static_cast<size_t>(length));

    std::lock_guard hold(g_paintLock);
    // This releases the old block, which must happen under the lock because Draw passes pointers
    // into it to DrawDib.
    m_bits = std::move(bits);
    m_bitsOffset = bitsOffset;
    m_width = static_cast<int>(picture.GetWidth());
    m_height = static_cast<int>(picture.GetHeight());
    m_channels = picture.GetBpp() / 8;
    m_sourceWidth = static_cast<int>(picture.GetSrcWidth());
    m_sourceHeight = static_cast<int>(picture.GetSrcHeight());
    picture.IppDataDestroy();
    m_loaded = true;
    return TRUE;
}

BOOL CThumbnailImage::LoadFromMemory(const void* data, int length)
{
    FreeBits();
    if (!data || length <= 0)
        return FALSE;
    CJpegMemoryStream stream;
    CJpegDecoder decoder;
    int width = 0;
    int height = 0;
    int channels = 0;
    int jpegColour = 0;
    int sampling = 0;
    int precision = 0;
    // The sides are bounded before any size is computed from them, which limits both the row
    // arithmetic and the allocation.
    if (stream.Open(data, length) != kJpegOk || decoder.SetSource(&stream) != kJpegOk
        || decoder.ReadHeader(&width, &height, &channels, &jpegColour, &sampling, &precision) != kJpegOk || width < 1
        || height < 1 || width > kLargestStoredThumbnailSide || height > kLargestStoredThumbnailSide || channels < 1)
        return FALSE;

    const int paletteEntries = channels == 1 ? kGreyPaletteEntries : 0;
    // The pixels begin after 40 bytes for colour and after 40 + 256 × 4 = 1064 bytes for grey.
    const int offset = static_cast<int>(sizeof(BITMAPINFOHEADER) + paletteEntries * sizeof(RGBQUAD));
    // Bitmap rows end on a four-byte boundary: 63 pixels of 3 channels take 189 bytes and get a
    // step of 192.
    const int step = (width * channels + 3) & ~3;
    const size_t size = static_cast<size_t>(step) * static_cast<size_t>(height) + static_cast<size_t>(offset);
    m_bits = AllocateThumbnailBlock(size);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(m_bits.get());
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(8 * channels);
    header->biCompression = BI_RGB;
    header->biClrUsed = header->biClrImportant = static_cast<DWORD>(paletteEntries);
    auto* palette = reinterpret_cast<RGBQUAD*>(m_bits.get() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < paletteEntries; ++i) {
        const auto level = static_cast<BYTE>(i);
        palette[i] = RGBQUAD{level, level, level, 0};
    }

    BYTE* pixels = m_bits.get() + offset;
    const bool decoded = decoder.SetDestination(pixels, step, width, height, channels, JpegColourOfChannels(channels),
                             0, 8, kJpegScaleFull)
            == kJpegOk
        && decoder.ReadData() == kJpegOk;
    // The block is already a member and may be partly written, so it is dropped; m_loaded becomes
    // true only after the last step.
    if (!decoded) {
        FreeBits();
        return FALSE;
    }
    ClearRowPadding(pixels, step, width * channels, height);
    TurnRowsUpsideDown(pixels, step, height);
    m_bitsOffset = offset;
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_loaded = true;
    return TRUE;
}

BOOL CThumbnailImage::Draw(HDC dc, const RECT* area, BOOL frameMode)
{
    if (!m_loaded || !area)
        return FALSE;
    const int areaWidth = area->right - area->left;
    const int areaHeight = area->bottom - area->top;
    const int margin = frameMode && areaWidth > 0 ? 1 : 2;
    const int usableWidth = areaWidth - 2 * margin;
    const int usableHeight = areaHeight - 2 * margin;
    if (usableWidth < 0 || usableHeight < 0)
        return FALSE;

    // Each fitted side from the other through the exact ratio of whole numbers, which floats divide without error
    // when the side comes out whole: through a rounded aspect, a picture as wide as the area came out a line short
    // for some heights (160 / (160 / 63.f) is 62.99998) and lost that line to the stretch.
    const auto width = static_cast<float>(m_width);
    const auto height = static_cast<float>(m_height);
    float drawnWidth = width;
    float drawnHeight = height;
    // A picture smaller than the usable area both ways keeps its own size. Otherwise the height is
    // filled first, and the width takes over when that comes out too wide: 320 × 180 in 160 × 120
    // would be 213 wide, so it becomes 160 × 90.
    if (usableWidth <= m_width || usableHeight <= m_height) {
        drawnHeight = static_cast<float>(usableHeight);
        drawnWidth = drawnHeight * width / height;
        if (drawnWidth > static_cast<float>(usableWidth)) {
            drawnWidth = static_cast<float>(usableWidth);
            drawnHeight = drawnWidth * height / width;
        }
    }
    // Half of the spare room goes before the picture: 90 lines in 120 with margin 2 start at top +
    // 2 + 15.
    const int x = area->left + margin + static_cast<int>((static_cast<float>(usableWidth) - drawnWidth) / 2);
    const int y = area->top + margin + static_cast<int>((static_cast<float>(usableHeight) - drawnHeight) / 2);
    const RECT placed{x, y, x + static_cast<int>(drawnWidth), y + static_cast<int>(drawnHeight)};
    // Frame mode records the whole area, the other mode only the part the picture covers; the
    // early returns above leave both as they were.
    if (frameMode)
        m_frameRect = *area;
    else
        m_drawnRect = placed;

    // The lock spans the drawing, since the header and pixel pointers must stay valid until
    // DrawDibDraw returns.
    std::lock_guard hold(g_paintLock);
    DrawDibRealize(g_drawDibHandle, dc, TRUE);
    return DrawDibDraw(g_drawDibHandle, dc, placed.left, placed.top, placed.right - placed.left,
        placed.bottom - placed.top, Header(), Pixels(), 0, 0, -1, -1, DDF_BACKGROUNDPAL);
}

int CThumbnailImage::DrawDecoration(int set, HDC dc, const RECT* rect)
{
    if (!rect)
        return 0;
    // Recorded even when no decoration can be drawn, and without any loaded picture.
    m_drawnRect = *rect;
    const CxImage(&pictures)[kThumbDecorationVariants] = g_thumbDecorations[set];
    // One invalid variant keeps the whole set from being drawn, whichever size is wanted.
    if (!std::all_of(
            std::begin(pictures), std::end(pictures), [](const CxImage& picture) { return picture.IsValid(); }))
        return 0;
    const int width = rect->right - rect->left;
    // Widths from 201 take Large, 121 to 200 Medium, and 120 or less Small.
    const ThumbDecorationVariant variant = width > 200 ? ThumbDecorationVariant::Large
        : width > 120                                  ? ThumbDecorationVariant::Medium
                                                       : ThumbDecorationVariant::Small;
    pictures[static_cast<int>(variant)].Draw2(dc, *rect);
    return 0;
}

int CThumbnailImage::DrawDecoration1(HDC dc, const RECT* rect)
{
    return DrawDecoration(0, dc, rect);
}

int CThumbnailImage::DrawDecoration2(HDC dc, const RECT* rect)
{
    return DrawDecoration(1, dc, rect);
}

int CThumbnailImage::DrawDecoration3(HDC dc, const RECT* rect)
{
    return DrawDecoration(2, dc, rect);
}
