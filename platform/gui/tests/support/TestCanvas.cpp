/*
 * Draws into a bitmap selected into a memory DC and reads its pixels back, so that a test can
 * compare them with expected colours or keep them as a picture. The constructor makes the pair and
 * fills it, and the destructor takes it apart. Shows and Save both read through At, one pixel at a
 * time.
 */
#include "TestCanvas.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace mlt::test {

CTestCanvas::CTestCanvas(int width, int height, COLORREF fill) : m_width(width), m_height(height)
{
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    m_old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, fill);
}

CTestCanvas::~CTestCanvas()
{
    // Members are destroyed in reverse order, bitmap before dc, so the bitmap has to be out of the
    // DC by then.
    dc.SelectObject(m_old);
}

void CTestCanvas::Save(const char* name) const
{
    const char* folder = std::getenv("MLT_SCREENSHOT_DIR");
    if (!folder || !*folder)
        return;
    QImage image(m_width, m_height, QImage::Format_RGB32);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const COLORREF colour = At(x, y);
            // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are
            // repacked one by one.
            image.setPixel(x, y, qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        }
    }
    image.save(QString::fromUtf8(folder) + QStringLiteral("/") + QString::fromUtf8(name) + QStringLiteral(".png"));
}

BITMAPINFOHEADER PackedHeader(LONG width, LONG height, WORD bitCount, DWORD coloursUsed)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    header.biClrUsed = coloursUsed;
    return header;
}

::testing::AssertionResult Shows(const CTestCanvas& canvas, std::initializer_list<Spot> spots)
{
    // Prints the COLORREF as it is stored, blue first: kRed reads 0x0000FF.
    const auto hex = [](COLORREF colour) {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%06X", static_cast<unsigned>(colour));
        return std::string(text);
    };
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (const Spot& spot : spots) {
        const COLORREF shown = canvas.At(spot.x, spot.y);
        if (shown == spot.colour)
            continue;
        // Only the first mismatch replaces the success; later ones add their line to the same
        // failure.
        if (result)
            result = ::testing::AssertionFailure();
        result << "\n(" << spot.x << ", " << spot.y << ") shows " << hex(shown) << ", not " << hex(spot.colour);
    }
    return result;
}

} // namespace mlt::test
