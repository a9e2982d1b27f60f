/*
 * Converts text, colours and rectangles both ways between the two sets of types. The traps are the
 * byte order of colours and QRect's inclusive right and bottom edges.
 */
#pragma once
// Conversions between the framework's values and Qt's.

#include "CString.h"
#include "WinUser.h"

#include <QColor>
#include <QRect>
#include <QString>

namespace mlt::gui::impl {

inline QString ToQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
inline QString ToQString(const char16_t* text)
{
    // A null pointer gives a null QString, as a string view cannot be built from one.
    return text ? ToQString(std::u16string_view(text)) : QString();
}
inline QString ToQString(const CString& text)
{
    return ToQString(text.View());
}
inline CString FromQString(const QString& text)
{
    // The explicit length keeps embedded null characters.
    return CString(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}
inline QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
inline QRgb ToQRgb(COLORREF colour)
{
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
inline COLORREF ToColorRef(QRgb rgb)
{
    // Alpha is dropped, as COLORREF has no place for it.
    return RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb)));
}
inline QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline CRect ToRect(const QRect& r)
{
    // Uses left plus width, since right() is one less: 0 to 10 becomes width 10 and returns as 10.
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

} // namespace mlt::gui::impl
