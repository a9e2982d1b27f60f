/*
 * Keeps a bitmap as one block of header, optional palette and rows, and finds each part by offset
 * from the depth and stride fields. Both creators go through Allocate, which drops or reuses the
 * old block, checks the size, takes the memory and only then sets the fields and header. Pointers
 * into the block must not be kept across a Clear or a new allocation.
 */
#include "Dib.h"

#include "PictureLimits.h"

#include <cstring>
#include <new>

namespace {

constexpr std::size_t kDibHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr std::size_t kPaletteSize = 256 * sizeof(RGBQUAD);

} // namespace

bool CDib::Create(int width, int height, int bpp)
{
    return Allocate(width, height, bpp, true);
}

bool CDib::CreateForOverwrite(int width, int height, int bpp)
{
    return Allocate(width, height, bpp, false);
}

bool CDib::Allocate(int width, int height, int bpp, bool zeroed)
{
    // Memory of the same size is kept for a caller that overwrites it anyway: nothing new to fault in.
    const bool reusable = !zeroed && m_width == width && m_height == height && m_bpp == bpp;
    // Clearing first means that a failure below leaves the bitmap empty, and that old pixels are
    // not copied into a larger block.
    if (!reusable)
        Clear();
    if ((bpp != 8 && bpp != 24)
        || !IsPictureSizeAllowed(
            static_cast<std::uint64_t>(width > 0 ? width : 0), static_cast<std::uint64_t>(height > 0 ? height : 0)))
        return false;
    const std::ptrdiff_t stride = DibStride(width, bpp);
    const std::size_t imageSize = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const std::size_t paletteSize = bpp == 8 ? kPaletteSize : 0;
    try {
        const std::size_t blockSize = kDibHeaderSize + paletteSize + imageSize;
        if (zeroed)
            m_block.assign(blockSize, 0);
        else if (!reusable)
            m_block.resize(blockSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Row, Palette and Bits work from these fields, so they must be set before the padding is
    // cleared through Row.
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_stride = stride;

    BITMAPINFOHEADER* header = Header();
    *header = BITMAPINFOHEADER{};
    header->biSize = kDibHeaderSize;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bpp);
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(imageSize);
    header->biClrUsed = bpp == 8 ? 256 : 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp / 8);
    // Width 5 at 24 bits uses 15 bytes of a 16-byte row; the last one would otherwise keep
    // whatever the memory held.
    if (!zeroed && static_cast<std::size_t>(stride) > rowBytes) {
        for (int y = 0; y < height; ++y)
            std::memset(Row(y) + rowBytes, 0, static_cast<std::size_t>(stride) - rowBytes);
    }
    return true;
}

// The model must be another bitmap, since Create discards this one's block before the palette is
// copied.
bool CDib::CreateLike(const CDib& model, int width, int height)
{
    if (!Create(width, height, model.Bpp()))
        return false;
    if (model.Bpp() == 8)
        std::memcpy(Palette(), model.Palette(), kPaletteSize);
    return true;
}

void CDib::Clear()
{
    m_block.clear();
    m_block.shrink_to_fit();
    m_width = m_height = m_bpp = 0;
    m_stride = 0;
}

std::size_t CDib::BitsOffset() const
{
    return kDibHeaderSize + (m_bpp == 8 ? kPaletteSize : 0);
}

RGBQUAD* CDib::Palette()
{
    return m_bpp == 8 ? reinterpret_cast<RGBQUAD*>(m_block.data() + kDibHeaderSize) : nullptr;
}

const RGBQUAD* CDib::Palette() const
{
    return m_bpp == 8 ? reinterpret_cast<const RGBQUAD*>(m_block.data() + kDibHeaderSize) : nullptr;
}

void CDib::SetGreyPalette()
{
    RGBQUAD* palette = Palette();
    if (palette == nullptr)
        return;
    for (int i = 0; i < 256; ++i) {
        const BYTE level = static_cast<BYTE>(i);
        palette[i] = RGBQUAD{level, level, level, 0};
    }
}

// True only if each index equals its grey level, so that indices can be averaged like brightness;
// a reversed grey ramp fails.
bool CDib::HasGreyPalette() const
{
    const RGBQUAD* palette = Palette();
    if (palette == nullptr)
        return false;
    for (int i = 0; i < 256; ++i) {
        if (palette[i].rgbBlue != i || palette[i].rgbGreen != i || palette[i].rgbRed != i)
            return false;
    }
    return true;
}

RGBQUAD CDib::ColourAt(int x, int y) const
{
    const BYTE* pixel = Row(y) + static_cast<std::ptrdiff_t>(x) * BytesPerPixel();
    if (m_bpp == 8) {
        RGBQUAD colour = Palette()[*pixel];
        // Cleared so that colours from both depths carry the same reserved byte.
        colour.rgbReserved = 0;
        return colour;
    }
    return RGBQUAD{pixel[0], pixel[1], pixel[2], 0};
}
