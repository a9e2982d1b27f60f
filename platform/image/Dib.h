#pragma once
// CDib: one packed device-independent bitmap in a single block (header, 256-entry colour table for 8 bits per
// pixel, pixel rows bottom row first, each padded to a multiple of 4 bytes). It is the pixel store of CxImage
// and what drawing takes, so GetDIB and GetBits hand out this block as it is.

#include "BitmapTypes.h"
#include "PixelPlane.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Leaves the bytes a vector grows by uninitialised, so that a block about to be filled from a file is not
// written twice.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {}
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

class CDib {
public:
    // bpp 8 (palette) or 24; pixels and palette zeroed. False, leaving the bitmap empty, when the size is not
    // allowed or the memory cannot be had.
    bool Create(int width, int height, int bpp);
    // The same with the palette and pixels left unset, for a caller that writes every pixel at once; only the
    // rows' padding is zeroed.
    bool CreateForOverwrite(int width, int height, int bpp);
    // A bitmap of the model's depth and palette.
    bool CreateLike(const CDib& model, int width, int height);
    void Clear();

    bool IsValid() const { return !m_block.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Bpp() const { return m_bpp; }
    int BytesPerPixel() const { return m_bpp / 8; }
    std::ptrdiff_t Stride() const { return m_stride; }

    // Stored row y: row 0 is the bottom row.
    BYTE* Row(int y) { return Bits() + static_cast<std::ptrdiff_t>(y) * m_stride; }
    const BYTE* Row(int y) const { return Bits() + static_cast<std::ptrdiff_t>(y) * m_stride; }
    // Row y counted from the top, as files and most callers count.
    BYTE* RowFromTop(int y) { return Row(m_height - 1 - y); }
    const BYTE* RowFromTop(int y) const { return Row(m_height - 1 - y); }

    PixelPlane Plane() { return {Bits(), m_width, m_height, m_stride, BytesPerPixel()}; }
    ConstPixelPlane Plane() const { return {Bits(), m_width, m_height, m_stride, BytesPerPixel()}; }

    BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(m_block.data()); }
    const BITMAPINFOHEADER* Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(m_block.data()); }
    // The colour table (256 entries) of an 8-bit bitmap; null for 24 bits.
    RGBQUAD* Palette();
    const RGBQUAD* Palette() const;
    BYTE* Bits() { return m_block.data() + BitsOffset(); }
    const BYTE* Bits() const { return m_block.data() + BitsOffset(); }

    BYTE* Block() { return m_block.data(); }
    const BYTE* Block() const { return m_block.data(); }
    std::size_t BlockSize() const { return m_block.size(); }
    std::size_t BitsOffset() const;

    void SetGreyPalette();
    bool HasGreyPalette() const;
    // The colour of a pixel (x, stored row y), through the palette for 8 bits.
    RGBQUAD ColourAt(int x, int y) const;

private:
    // Allocates the block and writes its header; the palette and pixels are zeroed when asked.
    bool Allocate(int width, int height, int bpp, bool zeroed);

    std::vector<BYTE, UninitialisedAllocator<BYTE>> m_block;
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    std::ptrdiff_t m_stride = 0;
};

// Writes pixel x of a 24-bit row.
inline void PutPixel(BYTE* row, std::size_t x, RGBQUAD colour)
{
    BYTE* pixel = row + x * 3;
    pixel[0] = colour.rgbBlue;
    pixel[1] = colour.rgbGreen;
    pixel[2] = colour.rgbRed;
}

// Bytes of one padded row.
constexpr std::ptrdiff_t DibStride(std::int64_t width, int bpp)
{
    return static_cast<std::ptrdiff_t>((width * bpp + 31) / 32 * 4);
}
