#pragma once
// CThumbnailImage: one small picture kept as a ready-to-draw bitmap, so that thumbnail cells and face previews
// repaint without decoding. It comes from a picture file reduced, the file's embedded thumbnail, or JPEG data
// read back from a blob file, and draws fitted into a rectangle, never enlarged.
//
// The thumbnail panel's loaders replace the bitmap while the user-interface thread draws it: LoadReduced,
// LoadThumbnail, TakePicture and Draw work under g_paintLock. LoadFromMemory and FreeBits take no lock; their callers
// keep a holder to one thread.

#include "BitmapTypes.h"
#include "ThumbnailBlocks.h"
#include "WinUser.h"

class CThumbnailImage {
public:
    CThumbnailImage() = default;
    CThumbnailImage(const CThumbnailImage&) = delete;
    CThumbnailImage& operator=(const CThumbnailImage&) = delete;
    CThumbnailImage(CThumbnailImage&&) noexcept = default;
    CThumbnailImage& operator=(CThumbnailImage&&) noexcept = default;
    virtual ~CThumbnailImage() = default;

    // The picture file reduced to fit maxSide × maxSide. A failure keeps the previous picture.
    BOOL LoadReduced(LPCTSTR path, int maxSide);
    // The file's embedded thumbnail (a reduced picture when it has none). A failure keeps the previous picture.
    BOOL LoadThumbnail(LPCTSTR path);
    // JPEG data of a stored thumbnail (no side above kLargestStoredThumbnailSide); grey data gives an 8-bit bitmap
    // with a grey palette, colour data a 24-bit one. A failure leaves the holder empty.
    BOOL LoadFromMemory(const void* data, int length);
    void FreeBits();
    // Takes the other holder's picture under g_paintLock and keeps where this one was last drawn, which the hit
    // tests use until the next paint. For loaders that read a file into a holder of their own first.
    void TakePicture(CThumbnailImage&& other);

    // Fits the picture into the area (margin 2, or 1 in frame mode) and draws it centred; 0 when nothing is
    // loaded or, in frame mode, the area leaves no room.
    BOOL Draw(HDC dc, const RECT* area, BOOL frameMode);
    // Stretch the large, medium or small picture of a decoration set over the rectangle, by its width.
    int DrawDecoration1(HDC dc, const RECT* rect);
    int DrawDecoration2(HDC dc, const RECT* rect);
    int DrawDecoration3(HDC dc, const RECT* rect);

    bool IsLoaded() const { return m_loaded; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int SourceWidth() const { return m_sourceWidth; }
    int SourceHeight() const { return m_sourceHeight; }
    const RECT& DrawnRect() const { return m_drawnRect; }
    const RECT& FrameRect() const { return m_frameRect; }
    // The packed bitmap: header, palette, pixel rows bottom-up; null when nothing is held.
    const BITMAPINFOHEADER* Header() const;
    const BYTE* Pixels() const;

private:
    enum class FileRead { Reduced, Embedded };

    BOOL LoadFromFile(LPCTSTR path, FileRead read, int maxSide);
    int DrawDecoration(int set, HDC dc, const RECT* rect);

    // Header, palette and pixels in one block, left uninitialised until written: most pictures are decoded
    // straight into a fresh block, and zeroing it first would only touch its pages twice.
    ThumbnailBlock m_bits;
    RECT m_drawnRect{};
    RECT m_frameRect{};
    int m_height = 0;
    int m_width = 0;
    bool m_loaded = false;
    int m_channels = 0;
    int m_bitsOffset = 0;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
};
