#pragma once
// CxImage: one picture of the program's image library. It loads and saves pictures by type number, decodes
// and encodes them in memory, makes thumbnails, and changes the picture in place: resizing, cropping,
// expanding, framing, turning, bit-depth changes, brightness and colour, watermarks and red eyes.
//
// The pixels are a packed device-independent bitmap (GetDIB): 24 bits per pixel in blue, green, red order, or
// 8 bits per pixel through a 256-entry palette; rows run from the bottom row up and are padded to 4 bytes, and
// every y coordinate of the pixel calls counts from the bottom. A picture may carry an alpha channel (from PNG,
// GIF, TIFF, TGA and icon files); 0 is transparent. Paths are UTF-8, the narrow code page of this system.
//
// Every operation that fails leaves the picture as it was and returns false; a failed load or decode leaves no
// picture (IsValid is false). No input file can make it read out of bounds or end the process.

#include "BitmapTypes.h"
#include "DecodedPicture.h"
#include "Dib.h"
#include "ImageTypes.h"
#include "Orientation.h"
#include "WinTypes.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

struct DecodeOptions;
struct PictureBounds;
// The window layer's device context handle (platform/gui): the drawing calls below are defined there.
struct DeviceContextTag;
using HDC = DeviceContextTag*;

class CxImage {
public:
    explicit CxImage(DWORD imageType = kImageTypeNone);
    // Decodes the picture held in memory.
    CxImage(const BYTE* buffer, DWORD size, DWORD imageType);
    // A blank (black) picture of 8 or 24 bits per pixel; an 8-bit one gets a grey palette.
    CxImage(DWORD width, DWORD height, DWORD bpp, DWORD imageType = kImageTypeNone);
    // The same for a caller that writes every pixel at once: the pixel bytes are left as they come, so that a
    // large picture is not written twice.
    static CxImage ForOverwrite(DWORD width, DWORD height, DWORD bpp, DWORD imageType = kImageTypeNone);
    CxImage(const CxImage& other);
    CxImage& operator=(const CxImage& other);
    CxImage(CxImage&& other) noexcept;
    CxImage& operator=(CxImage&& other) noexcept;
    ~CxImage();

    // Takes over the other picture's pixels, alpha channel, type and sizes.
    bool Copy(const CxImage& source);
    void Destroy();
    bool IsValid() const { return m_dib.IsValid(); }

    DWORD GetWidth() const { return static_cast<DWORD>(m_dib.Width()); }
    DWORD GetHeight() const { return static_cast<DWORD>(m_dib.Height()); }
    WORD GetBpp() const { return static_cast<WORD>(m_dib.Bpp()); }
    DWORD GetType() const { return m_type; }
    // The type the picture is saved in by default; the pixels stay as they are.
    void SetType(DWORD imageType) { m_type = imageType; }
    // Bytes of the packed bitmap: header, palette and pixel rows.
    DWORD GetSize() const { return static_cast<DWORD>(m_dib.BlockSize()); }
    // The size of the picture as it was read from its file or memory, before any reduction or edit.
    DWORD GetSrcWidth() const { return m_srcWidth; }
    DWORD GetSrcHeight() const { return m_srcHeight; }

    // Names the file and type of the read that follows (ReadIppThumb, ReadThumbBmp).
    void Startup(DWORD imageType, const char* path, int readMode);
    // The type is the expected one: a file whose content carries another format's signature is read as that
    // format, and GetType reports what was read.
    bool Load(const char* path, DWORD imageType);
    // Load, the picture scaled down while it is decoded where its format allows that (JPEG), as far as its
    // longer side stays at least minSide long.
    bool LoadReduced(const char* path, DWORD imageType, int minSide);
    // The file's picture reduced to fit side × side (never enlarged), without alpha channel; a file whose
    // picture lies beyond the bounds is refused before its pixels take memory.
    bool LoadFitted(const char* path, DWORD imageType, int side, const PictureBounds& bounds);
    bool Save(const char* path, DWORD imageType) const;
    // Saves as JPEG, carrying the metadata (Exif, XMP, colour profile, comments) of the JPEG file at
    // metadataSource, which may be path itself, in place of the JFIF header. This picture is upright as the
    // program shows it, so the Exif is brought in line with it: Orientation upright, its pixel dimensions, an
    // embedded thumbnail made from it. The encoder writes into a temporary
    // file as it goes, renamed over path once whole and on the disk; only the head of the source is read.
    bool SaveJpegWithMetadataOf(const char* path, const char* metadataSource) const;
    // The same at the given quality (1 to 100).
    bool SaveJpegWithMetadataOf(const char* path, const char* metadataSource, int quality) const;
    // Saves in the type, keeping what the file at original holds besides its pixels as far as the type carries
    // it: a JPEG's metadata segments (as SaveJpegWithMetadataOf), a PNG's descriptive chunks, the descriptive
    // tags of a TIFF page; any Exif brought in line with this picture. Written whole into a temporary file
    // renamed over path.
    bool SaveKeepingMetadataOf(const char* path, DWORD imageType, const char* original) const;
    // Saves as PNG with the Exif of the JPEG file at exifSource in an eXIf chunk (none when it has no Exif),
    // written whole into a temporary file renamed over path.
    bool SavePngWithExifOf(const char* path, const char* exifSource) const;
    bool Decode(const BYTE* buffer, DWORD size, DWORD imageType);
    // Encodes into a buffer allocated here; the caller releases it with FreeMemory.
    bool Encode(BYTE*& buffer, long& size, DWORD imageType) const;
    static void FreeMemory(void* buffer);
    // Encodes width × height pixels of three bytes (blue, green, red), rows from the top and not padded, as a
    // JPEG file written back into the same buffer; false when the file would not fit in the pixels' bytes.
    bool IppEncode(BYTE* buffer, int width, int height, int channels, int* length) const;
    // The resource bytes of a picture (animated GIFs among them): decodes the frame chosen with SetFrame.
    bool LoadResource(std::span<const BYTE> resource, DWORD imageType);

    // Frames of a GIF: the count after a decode, and the frame that the next load or decode composes; for an icon
    // file, the index of the picture in its directory that the next load or decode takes (else its largest).
    DWORD GetNumFrames() const { return m_frameCount; }
    void SetFrame(DWORD frame) { m_frame = frame; }

    // The thumbnail of the file named by Startup as JPEG bytes (the file's embedded Exif thumbnail when it has
    // one, else the picture reduced to fit 160 × 160), owned here until the next Destroy; null on failure.
    // GetSrcWidth and GetSrcHeight give the size of the picture in the file.
    BYTE* ReadIppThumb(int* length);
    // The file's picture reduced to fit maxSide × maxSide (never enlarged), held as this picture; returns its
    // packed bitmap and the offset of the pixels in it, valid until IppDataDestroy. A JPEG picture goes through
    // fastJpeg when it is given and takes the bytes.
    BYTE* ReadIppImage(const char* path, DWORD imageType, int maxSide, int& length, int& bitsOffset,
        ReducedJpegDecoder fastJpeg = nullptr);
    // The same for the embedded thumbnail of the file named by Startup (a reduced picture when it has none).
    BYTE* ReadThumbBmp(int* length, int& bitsOffset, ReducedJpegDecoder fastJpeg = nullptr);
    void IppDataDestroy() { Destroy(); }

    BITMAPINFOHEADER* GetDIB() { return IsValid() ? m_dib.Header() : nullptr; }
    const BITMAPINFOHEADER* GetDIB() const { return IsValid() ? m_dib.Header() : nullptr; }
    // Pixel row `row` counted from the bottom.
    BYTE* GetBits(DWORD row = 0);

    // Outside the picture: black with rgbReserved 0. With getAlpha the reserved byte is the alpha value (255
    // for a picture without alpha channel).
    RGBQUAD GetPixelColor(long x, long y, bool getAlpha = true) const;
    // 8-bit pictures take the nearest palette colour; setAlpha writes rgbReserved into the alpha channel.
    void SetPixelColor(long x, long y, RGBQUAD colour, bool setAlpha = false);
    void SetPixelColor(long x, long y, COLORREF colour);
    // The transparent colour the file declared (a GIF's transparent index) with rgbReserved 0; when it declared
    // none, black with rgbReserved 255, which the watermark takes as "no transparent colour".
    RGBQUAD GetTransRGB() const;

    // 8 → 24 bits per pixel.
    bool IncreaseBpp(DWORD bpp);
    // 24 → 8 bits per pixel with the given palette of `colours` entries; errorDiffusion spreads the
    // difference to the nearest colour over the neighbours (Floyd-Steinberg).
    bool DecreaseBpp(DWORD bpp, bool errorDiffusion, const RGBQUAD* palette, DWORD colours);

    // Methods kResampleLinear and kResampleSuperSampling; with a target the result goes there and this
    // picture stays.
    bool IppResize(long width, long height, int method, CxImage* target = nullptr);
    // The rectangle counts its top from the top row; right and bottom are excluded; it is clipped to the
    // picture.
    bool Crop(const RECT& rect, CxImage* target = nullptr);
    bool Expand(long left, long top, long right, long bottom, RGBQUAD fill, CxImage* target = nullptr);
    // Lays the frame picture, scaled to this picture's size, over it; the frame's white pixels and its
    // transparent ones let the picture show through.
    bool FrameIn(const CxImage& frame);
    // A quarter turn clockwise and anticlockwise; the interpolation is not needed for quarter turns.
    bool IppRotateRight(int interpolation, CxImage* target = nullptr);
    bool IppRotateLeft(int interpolation, CxImage* target = nullptr);
    // mirror false: top-to-bottom flip; true: left-to-right flip.
    bool IppRotate180(CxImage* target, bool mirror);
    // The picture as the orientation shows it (an Exif Orientation, a turn or a flip).
    bool Reorient(Orientation orientation, CxImage* target = nullptr);
    // Turns clockwise by any angle; the canvas grows to the turned picture's bounding box unless
    // keepOriginalSize. optimizeRightAngles turns exact quarter multiples without interpolation. The corners the
    // turn uncovers take the replacement colour (white without one); they are transparent when the picture has
    // alpha or a replacement colour is given.
    bool Rotate2(float angle, CxImage* target, int interpolation, int overflow, const RGBQUAD* replacement,
        bool optimizeRightAngles, bool keepOriginalSize);

    // value' = (value − 128) × (100 + contrast) / 100 + 128 + brightness, on every channel; brightness
    // −255..255, contrast −100..100.
    bool Light(long brightness, long contrast = 0);
    bool ShiftRGB(long red, long green, long blue);
    // Stretches the brightness range to 0..255, the darkest and brightest 0.5 % of the pixels cut off; every
    // channel gets the same mapping, so hues stay.
    bool HistogramNormalize();
    // Grey world: each channel is scaled so that its mean becomes the mean of the three channel means.
    bool AutoWhiteBalance();
    // Pixels whose red clearly dominates (red above 1.5 times the mean of green and blue, and above 60) take
    // that mean as their red: the pupils darken, skin and other colours stay.
    bool RedEyeRemove();
    // Blends the mark over the picture with its lower-left corner at (x, y), y counted from the bottom. The mark
    // contributes transparency per cent of each pixel (the weight the editor's preview draws it with), scaled by
    // its own alpha; its pixels of the transparent colour are left out unless that colour's rgbReserved is 255.
    bool WaterMarking(const CxImage& mark, long x, long y, long transparency, RGBQUAD transparentColour);
    // The download watermark: the mark at half weight in the lower-right corner, 8 pixels from the edges.
    bool WaterMarking(const CxImage& mark);

    // Drawing onto a device context (defined by the window layer, which owns device contexts). A width or
    // height below 0 means the picture's own. Each returns non-zero when something was drawn.
    // Draw blends the picture's alpha channel over what is there; smooth scales with filtering; only the
    // part inside the clip rectangle (when given) changes.
    long Draw(HDC dc, long x = 0, long y = 0, long cx = -1, long cy = -1, const RECT* clip = nullptr,
        bool smooth = false) const;
    long Draw(HDC dc, const RECT& rect, const RECT* clip = nullptr, bool smooth = false) const;
    // Draw2 leaves out the transparent pixels (alpha 0, or the file's transparent colour) and copies the
    // others as they are, scaled to the nearest pixel.
    long Draw2(HDC dc, long x = 0, long y = 0, long cx = -1, long cy = -1) const;
    long Draw2(HDC dc, const RECT& rect) const;
    // Stretch combines the opaque picture with the destination by the raster operation (SRCCOPY, SRCAND ...),
    // scaled as the DC's stretch mode says; returns the rows drawn.
    long Stretch(HDC dc, long x, long y, long cx, long cy, DWORD rop = kSrcCopy) const;
    long Stretch(HDC dc, const RECT& rect, DWORD rop = kSrcCopy) const;
    static constexpr DWORD kSrcCopy = 0x00CC0020;
    // The alpha value of every pixel (width × height, rows from the bottom); empty when the picture is opaque.
    const std::vector<BYTE>& GetAlphaValues() const { return m_alpha; }

private:
    void AllocateBlank(DWORD width, DWORD height, DWORD bpp, bool zeroed);
    void AdoptDecoded(DecodedPicture&& decoded, DWORD decodedType);
    // Reads a BMP file whose body is the library's own 24-bit block straight into the bitmap: the editor's
    // history steps back and forth through such files. False for any other file, with the picture as it was; false
    // without a picture when the file cannot be read.
    bool LoadOwnBmp(const char* path);
    bool DecodeWith(const BYTE* buffer, DWORD size, DWORD imageType, const DecodeOptions& options);
    // The result of an operation goes to the target when one is given, else replaces this picture.
    bool Deliver(CDib&& dib, std::vector<BYTE>&& alpha, CxImage* target);
    bool HasAlpha() const { return !m_alpha.empty(); }
    // An 8-bit picture with a colour palette becomes 24 bits first for the operations that mix colours.
    bool EnsureTrueColour();
    // Blends the mark over this picture (see WaterMarking); the mark is scaled to this picture's size first
    // when scaleToFit.
    bool BlendOver(const CxImage& mark, bool scaleToFit, long x, long y, long weightPercent, RGBQUAD keyColour);
    BYTE* HeldBitmap(int& length, int& bitsOffset);

    CDib m_dib;
    // Width × height values, rows from the bottom; empty when the picture is opaque.
    std::vector<BYTE> m_alpha;
    DWORD m_type = kImageTypeNone;
    DWORD m_srcWidth = 0;
    DWORD m_srcHeight = 0;
    RGBQUAD m_transparentColour{0, 0, 0, 255};
    std::optional<DWORD> m_frame;
    DWORD m_frameCount = 0;
    std::string m_startupPath;
    DWORD m_startupType = kImageTypeNone;
    std::vector<BYTE> m_thumbnail;
};
