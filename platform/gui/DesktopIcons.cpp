/*
 * Turns theme icon names and file names into icon handles and type names. A path is first matched
 * to a MIME type, whose icon names are then tried in the theme, from the specific to the generic,
 * before the toolkit's plain icon.
 */
#include "DesktopIcons.h"

#include "impl/GdiData.h"

#include "Unicode.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QStyle>

HICON LoadDesktopIcon(const char* name, int size)
{
    const QString themeName = QString::fromUtf8(name);
    if (!QIcon::hasThemeIcon(themeName))
        return nullptr;
    // Without an application object there is no screen ratio to ask for, so 1 is used. At size 16
    // and scale 2 the pixmap is asked for at 32 pixels, and the ratio set on the image makes those
    // count as 16.
    const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
    QImage image = QIcon::fromTheme(themeName).pixmap(QSize(size, size), scale).toImage();
    if (image.isNull())
        return nullptr;
    image.setDevicePixelRatio(scale);
    return reinterpret_cast<HICON>(mlt::gui::impl::RegisterGdiObject(mlt::gui::impl::MakeIcon(image)));
}

namespace {

QMimeType DesktopFileType(const CString& path, bool folder)
{
    const QMimeDatabase database;
    // The path plays no part for a folder, so one named "a.jpg" is still a folder.
    if (folder)
        return database.mimeTypeForName(QStringLiteral("inode/directory"));
    return database.mimeTypeForFile(QString::fromStdString(WideToUtf8(path)), QMimeDatabase::MatchExtension);
}

} // namespace

CString DesktopFileTypeName(const CString& path, bool folder)
{
    return Utf8ToCString(DesktopFileType(path, folder).comment().toStdString());
}

HICON LoadDesktopFileTypeIcon(const CString& path, bool folder, int size)
{
    const QMimeType type = DesktopFileType(path, folder);
    if (const HICON icon = LoadDesktopIcon(type.iconName().toUtf8().constData(), size))
        return icon;
    if (const HICON icon = LoadDesktopIcon(type.genericIconName().toUtf8().constData(), size))
        return icon;
    // A desktop without an icon theme still shows a plain file or folder.
    if (!qApp)
        return nullptr;
    const qreal scale = qApp->devicePixelRatio();
    const QIcon plain = QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    QImage image = plain.pixmap(QSize(size, size), scale).toImage();
    if (image.isNull())
        return nullptr;
    image.setDevicePixelRatio(scale);
    return reinterpret_cast<HICON>(mlt::gui::impl::RegisterGdiObject(mlt::gui::impl::MakeIcon(image)));
}
