#include "DesktopIcons.h"

#include "impl/GdiData.h"

#include <QGuiApplication>
#include <QIcon>

HICON LoadDesktopIcon(const char* name, int size)
{
    const QString themeName = QString::fromUtf8(name);
    if (!QIcon::hasThemeIcon(themeName))
        return nullptr;
    const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
    QImage image = QIcon::fromTheme(themeName).pixmap(QSize(size, size), scale).toImage();
    if (image.isNull())
        return nullptr;
    image.setDevicePixelRatio(scale);
    return reinterpret_cast<HICON>(mlt::gui::impl::RegisterGdiObject(mlt::gui::impl::MakeIcon(image)));
}
