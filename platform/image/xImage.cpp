/*
 * Holds the pixels, alpha channel and descriptive fields of one picture, and does the basic work
 * on them: allocation, copying, release, pixel access and bit-depth changes. The other members
 * follow the bitmap, whose validity decides whether there is a picture at all. New pixels come in
 * by move: a finished decode through AdoptDecoded, the result of an operation through Deliver.
 * Bit-depth changes build a separate bitmap and move it in only once it succeeded.
 */
#include "xImage.h"

#include "DecodedPicture.h"
#include "Palette.h"

#include <cstring>

CxImage::CxImage(DWORD imageType) : m_type(imageType) {}

CxImage::CxImage(const BYTE* buffer, DWORD size, DWORD imageType) : m_type(imageType)
{
    Decode(buffer, size, imageType);
}

CxImage::CxImage(DWORD width, DWORD height, DWORD bpp, DWORD imageType) : m_type(imageType)
{
    AllocateBlank(width, height, bpp, true);
}

CxImage CxImage::ForOverwrite(DWORD width, DWORD height, DWORD bpp, DWORD imageType)
{
    CxImage picture(imageType);
    picture.AllocateBlank(width, height, bpp, false);
    return picture;
}

void CxImage::AllocateBlank(DWORD width, DWORD height, DWORD bpp, bool zeroed)
{
    // A larger value would turn negative in the casts to int. A constructor cannot return failure,
    // so the caller learns of it from IsValid, and the source sizes stay 0.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int depth = static_cast<int>(bpp);
    if (!(zeroed ? m_dib.Create(w, h, depth) : m_dib.CreateForOverwrite(w, h, depth)))
        return;
    m_dib.SetGreyPalette();
    m_srcWidth = width;
    m_srcHeight = height;
}

// Memberwise, so the chosen frame, the startup path and the thumbnail bytes go along with the
// pixels.
CxImage::CxImage(const CxImage& other) = default;
CxImage& CxImage::operator=(const CxImage& other) = default;
CxImage::CxImage(CxImage&& other) noexcept = default;
CxImage& CxImage::operator=(CxImage&& other) noexcept = default;
CxImage::~CxImage() = default;

bool CxImage::Copy(const CxImage& source)
{
    if (&source != this)
        *this = source;
    // Copying an empty picture returns false, yet has replaced what was here.
    return IsValid();
}

void CxImage::Destroy()
{
    // The type, frame choice, frame count and startup path outlast this call.
    m_dib.Clear();
    m_alpha.clear();
    m_alpha.shrink_to_fit();
    m_thumbnail.clear();
    m_thumbnail.shrink_to_fit();
    m_srcWidth = m_srcHeight = 0;
    m_transparentColour = RGBQUAD{0, 0, 0, 255};
}

void CxImage::AdoptDecoded(DecodedPicture&& decoded, DWORD decodedType)
{
    m_dib = std::move(decoded.dib);
    m_alpha = std::move(decoded.alpha);
    m_type = decodedType;
    m_srcWidth = static_cast<DWORD>(decoded.sourceWidth);
    m_srcHeight = static_cast<DWORD>(decoded.sourceHeight);
    m_frameCount = decoded.frameCount;
    m_transparentColour = decoded.transparentColour.value_or(RGBQUAD{0, 0, 0, 255});
}

bool CxImage::Deliver(CDib&& dib, std::vector<BYTE>&& alpha, CxImage* target)
{
    CxImage& result = target != nullptr ? *target : *this;
    // A separate target keeps its own frame choice, startup path and thumbnail. Its alpha is
    // replaced below in any case, so an empty vector makes the result opaque.
    if (target != nullptr && target != this) {
        result.m_type = m_type;
        result.m_srcWidth = m_srcWidth;
        result.m_srcHeight = m_srcHeight;
        result.m_transparentColour = m_transparentColour;
        result.m_frameCount = m_frameCount;
    }
    result.m_dib = std::move(dib);
    result.m_alpha = std::move(alpha);
    return result.IsValid();
}

bool CxImage::EnsureTrueColour()
{
    if (m_dib.Bpp() == 24)
        return true;
    CDib expanded;
    if (!ExpandToTrueColour(m_dib, expanded))
        return false;
    m_dib = std::move(expanded);
    return true;
}

BYTE* CxImage::GetBits(DWORD row)
{
    // The row is unsigned, so a negative argument arrives as a huge number and is refused here
    // too.
    if (!IsValid() || row >= GetHeight())
        return nullptr;
    return m_dib.Row(static_cast<int>(row));
}

RGBQUAD CxImage::GetPixelColor(long x, long y, bool getAlpha) const
{
    if (!IsValid() || x < 0 || y < 0 || x >= m_dib.Width() || y >= m_dib.Height())
        return RGBQUAD{};
    RGBQUAD colour = m_dib.ColourAt(static_cast<int>(x), static_cast<int>(y));
    // Alpha rows have no padding, unlike pixel rows: at width 10, pixel (3, 2) is entry 2 × 10 + 3
    // = 23.
    if (getAlpha)
        colour.rgbReserved = HasAlpha() ? m_alpha[static_cast<std::size_t>(y) * m_dib.Width() + x] : 255;
    return colour;
}

void CxImage::SetPixelColor(long x, long y, RGBQUAD colour, bool setAlpha)
{
    if (!IsValid() || x < 0 || y < 0 || x >= m_dib.Width() || y >= m_dib.Height())
        return;
    BYTE* pixel = m_dib.Row(static_cast<int>(y)) + x * m_dib.BytesPerPixel();
    if (m_dib.Bpp() == 8) {
        *pixel = NearestPaletteIndex(m_dib.Palette(), 256, colour.rgbBlue, colour.rgbGreen, colour.rgbRed);
    } else {
        pixel[0] = colour.rgbBlue;
        pixel[1] = colour.rgbGreen;
        pixel[2] = colour.rgbRed;
    }
    if (setAlpha && HasAlpha())
        m_alpha[static_cast<std::size_t>(y) * m_dib.Width() + x] = colour.rgbReserved;
}

void CxImage::SetPixelColor(long x, long y, COLORREF colour)
{
    // A COLORREF carries no alpha, so the 0 is only a filler and false keeps it out of the alpha
    // channel.
    SetPixelColor(x, y, RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0}, false);
}

RGBQUAD CxImage::GetTransRGB() const
{
    return m_transparentColour;
}

bool CxImage::IncreaseBpp(DWORD bpp)
{
    return IsValid() && bpp == 24 && EnsureTrueColour();
}

bool CxImage::DecreaseBpp(DWORD bpp, bool errorDiffusion, const RGBQUAD* palette, DWORD colours)
{
    // EnsureTrueColour comes last because it changes the picture: unusable arguments are turned
    // away before that. An 8-bit picture is thus expanded and then mapped to the new palette.
    if (!IsValid() || bpp != 8 || palette == nullptr || colours == 0 || colours > 256 || !EnsureTrueColour())
        return false;
    CDib reduced;
    if (!ReduceToPalette(m_dib, palette, static_cast<int>(colours), errorDiffusion, reduced))
        return false;
    m_dib = std::move(reduced);
    return true;
}
