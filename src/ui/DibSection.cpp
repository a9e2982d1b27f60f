/*
 * Keeps a picture in a section bitmap whose pixels can be read and written directly, with a
 * palette to match. Create and CaptureWindow both empty the object, fill in the header and let
 * MakeSection allocate the bitmap before they write any pixels. MakeSection also has BuildPalette
 * derive the palette from the section's own colour table. The pixel pointer refers to memory that
 * belongs to the section bitmap, so the two are set and cleared together, and a null pointer is
 * what marks the object as empty.
 */
#include "DibSection.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// A logical palette with room for every entry a palette may have.
struct PaletteBlock {
    // Read through a LOGPALETTE pointer by Logical(), so version, count and entries must keep this
    // order, with no field before or between them.
    WORD version = 0x300;
    WORD count = 0;
    PALETTEENTRY entries[256]{};

    const LOGPALETTE* Logical() const { return reinterpret_cast<const LOGPALETTE*>(this); }
};

int TableEntries(WORD bitCount)
{
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits make 120 bits, (120 + 31) / 32 gives
// 4 words, so 16 bytes.
std::size_t RowBytes(const BITMAPINFOHEADER& header)
{
    return (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
}

// The system colours, a 6 × 6 × 6 colour cube and greys, as many as asked (all 256 for a count out of range).
PaletteBlock DefaultPalette(int count)
{
    static constexpr BYTE kSystemColours[16][3] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255},
        {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {0, 0, 128}, {0, 128, 0}, {0, 128, 128}, {128, 0, 0}, {128, 0, 128},
        {128, 128, 0}, {128, 128, 128}, {192, 192, 192}};
    PaletteBlock palette;
    palette.count = static_cast<WORD>(count >= 1 && count <= 256 ? count : 256);
    int next = 0;
    // Drops colours once the count is reached, so the loops below need no limit of their own: a
    // count of 16 ends up with the system colours alone.
    const auto add = [&](int red, int green, int blue) {
        if (next < palette.count)
            palette.entries[next++]
                = PALETTEENTRY{static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue), 0};
    };
    for (const auto& colour : kSystemColours)
        add(colour[0], colour[1], colour[2]);
    for (int blue = 0; blue < 6; ++blue) {
        for (int green = 0; green < 6; ++green) {
            for (int red = 0; red < 6; ++red)
                add(red * 51, green * 51, blue * 51);
        }
    }
    // With 256 entries, 16 + 216 = 232 are taken by now, so grey runs from 0 to 23 and the ramp
    // ends exactly at 255. With 232 entries or fewer the loop does not run.
    for (int grey = 0; next < palette.count; ++grey)
        add(255 * grey / 23, 255 * grey / 23, 255 * grey / 23);
    return palette;
}

} // namespace

int CDibSection::GetHeight() const
{
    // A negative biHeight marks rows stored top-down, so the sign is dropped for the size.
    return std::abs(m_info.header.biHeight);
}

void CDibSection::Clear()
{
    // Deleting the section frees the pixel memory, so m_pixels has to become null in the same
    // call; otherwise IsEmpty would report a picture that is gone.
    m_section.DeleteObject();
    m_palette.DeleteObject();
    m_info = {};
    m_pixels = nullptr;
    m_colourCount = 0;
}

BOOL CDibSection::MakeSection()
{
    // Needs m_info and m_colourCount filled in beforehand: the header sets the size and format of
    // the section, and BuildPalette uses the count. On failure everything is cleared, so callers
    // can simply return.
    const HBITMAP section = CreateDIBSection(nullptr, GetBitmapInfo(), kColourUse, &m_pixels, nullptr, 0);
    if (!section || !m_section.Attach(reinterpret_cast<HGDIOBJ>(section))) {
        Clear();
        return FALSE;
    }
    BuildPalette();
    return TRUE;
}

BOOL CDibSection::Create(const BITMAPINFOHEADER* header, const void* pixels)
{
    Clear();
    // The size test also refuses the older, shorter core header, whose fields are laid out
    // differently.
    if (!header || !pixels || header->biSize < sizeof(BITMAPINFOHEADER))
        return FALSE;
    m_colourCount = TableEntries(header->biBitCount);
    m_info.header = *header;
    // A longer header keeps its own size for finding its colour table, but the copy is cut to the
    // basic header, because in m_info the colours follow directly after it. A 108-byte header, for
    // example, has its table read from byte 108 and stored at byte 40.
    m_info.header.biSize = sizeof(BITMAPINFOHEADER);
    // Only the entries the header says follow it are there to copy.
    const int tableEntries = header->biClrUsed
        ? static_cast<int>(std::min<DWORD>(header->biClrUsed, static_cast<DWORD>(m_colourCount)))
        : m_colourCount;
    m_info.header.biClrUsed = static_cast<DWORD>(tableEntries);
    std::memcpy(m_info.colours, reinterpret_cast<const BYTE*>(header) + header->biSize,
        static_cast<std::size_t>(tableEntries) * sizeof(RGBQUAD));
    if (!MakeSection())
        return FALSE;
    // GDI may still hold batched calls; they must be finished before the section's memory is
    // touched directly.
    GdiFlush();
    // Never more than the section holds, whatever the header's image size says.
    const std::size_t sectionBytes = RowBytes(m_info.header) * static_cast<std::size_t>(GetHeight());
    // An uncompressed bitmap may leave biSizeImage at 0, in which case the size worked out from
    // the rows is used.
    const std::size_t bytes
        = header->biSizeImage ? std::min<std::size_t>(header->biSizeImage, sectionBytes) : sectionBytes;
    std::memcpy(m_pixels, pixels, bytes);
    return TRUE;
}

BOOL CDibSection::CaptureWindow(const CPictureHolder* picture, int width, int height)
{
    Clear();
    if (!picture || width <= 0 || height <= 0)
        return FALSE;
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap canvas;
    if (!canvas.CreateCompatibleBitmap(&memory, width, height))
        return FALSE;
    CBitmap* old = memory.SelectObject(&canvas);
    const CRect area(0, 0, width, height);
    picture->Render(&memory, area, area);

    m_info.header.biSize = sizeof(BITMAPINFOHEADER);
    m_info.header.biWidth = width;
    m_info.header.biHeight = height;
    m_info.header.biPlanes = 1;
    m_info.header.biBitCount = 32;
    m_info.header.biCompression = BI_RGB;
    if (MakeSection()) {
        auto* pixels = static_cast<DWORD*>(m_pixels);
        for (int row = 0; row < height; ++row) {
            // The rows are stored bottom-up, so the picture's top row goes last.
            DWORD* line = pixels + static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width);
            for (int column = 0; column < width; ++column) {
                const COLORREF colour = memory.GetPixel(column, row);
                // A COLORREF has red in its lowest byte, a 32-bit section has blue there: RGB(1,
                // 2, 3), which is 0x00030201, is stored as 0x00010203.
                line[column] = static_cast<DWORD>(GetBValue(colour)) | static_cast<DWORD>(GetGValue(colour)) << 8
                    | static_cast<DWORD>(GetRValue(colour)) << 16;
            }
        }
    }
    // Runs on failure too: the canvas is destroyed before the device context, and a bitmap cannot
    // be deleted while it is selected.
    memory.SelectObject(old);
    return !IsEmpty();
}

int CDibSection::Draw(CDC* dc, int x, int y, BOOL background)
{
    if (IsEmpty() || !dc)
        return 0;
    // Only a device with a palette needs one selected; on others the colours are drawn directly.
    const bool realise = m_palette.GetSafeHandle() && (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE);
    CPalette* old = nullptr;
    if (realise) {
        old = dc->SelectPalette(&m_palette, background);
        dc->RealizePalette();
    }
    const int lines = SetDIBitsToDevice(*dc, x, y, static_cast<DWORD>(GetWidth()), static_cast<DWORD>(GetHeight()), 0,
        0, 0, static_cast<UINT>(GetHeight()), m_pixels, GetBitmapInfo(), kColourUse);
    // The caller's palette goes back in, so that m_palette can be deleted later without still
    // being selected in that context.
    if (realise)
        dc->SelectPalette(old, FALSE);
    return lines;
}

void CDibSection::BuildPalette()
{
    // More than 8 bits a pixel means no colour table, so a general set of 256 colours stands in
    // for use on palette devices.
    if (!m_colourCount) {
        m_palette.CreatePalette(DefaultPalette(256).Logical());
        return;
    }
    // The table as the section keeps it; entries it does not have stay black.
    RGBQUAD table[256]{};
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    // GetDIBColorTable reads from the bitmap selected in a device context, so the section is
    // selected just for the call and released straight after.
    CBitmap* old = memory.SelectObject(&m_section);
    const UINT read = GetDIBColorTable(memory, 0, static_cast<UINT>(m_colourCount), table);
    memory.SelectObject(old);
    if (!read) {
        m_palette.CreatePalette(DefaultPalette(m_colourCount).Logical());
        return;
    }
    PaletteBlock palette;
    palette.count = static_cast<WORD>(m_colourCount);
    for (UINT i = 0; i < read; ++i)
        palette.entries[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    m_palette.CreatePalette(palette.Logical());
}
