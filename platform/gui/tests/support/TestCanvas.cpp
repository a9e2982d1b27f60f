#include "TestCanvas.h"

#include <QImage>
#include <QString>

#include <cstdlib>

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
            image.setPixel(x, y, qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        }
    }
    image.save(QString::fromUtf8(folder) + QStringLiteral("/") + QString::fromUtf8(name) + QStringLiteral(".png"));
}

} // namespace mlt::test
