// CDC: text.

#include "DC.h"

#include "impl/DcState.h"
#include "impl/QtConvert.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <string_view>

using mlt::gui::impl::DcState;
using mlt::gui::impl::ToQColor;
using mlt::gui::impl::ToQString;

namespace {

const QString kEllipsis = QStringLiteral("...");

const mlt::gui::impl::FontMetrics& MetricsOf(const DcState& state)
{
    return mlt::gui::impl::FontDataOf(state)->metrics;
}

const QFont& FontOf(const DcState& state)
{
    return mlt::gui::impl::FontDataOf(state)->font;
}

int TextWidth(const QFont& font, const QString& text)
{
    return static_cast<int>(std::lround(QFontMetricsF(font).horizontalAdvance(text)));
}

// "&&" stays a single "&"; a lone "&" (the mnemonic mark) goes.
QString WithoutPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar('&')) {
            if (i + 1 < text.size() && text[i + 1] == QChar('&'))
                out += QChar('&');
            ++i;
            if (i < text.size() && text[i] != QChar('&'))
                out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// Splits a paragraph into lines no wider than the width, breaking where line breaking allows (between CJK
// characters, after blanks); a word wider than the width gets a line of its own, or, as an edit control
// shows it (breakWords), is broken where it reaches the width.
QStringList WrapParagraph(const QString& paragraph, const QFont& font, int width, bool breakWords)
{
    QStringList lines;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, paragraph);
    qsizetype lineStart = 0;
    qsizetype lastBreak = -1;
    for (qsizetype position = finder.toNextBoundary(); position != -1; position = finder.toNextBoundary()) {
        if (TextWidth(font, paragraph.mid(lineStart, position - lineStart).trimmed()) > width
            && lastBreak > lineStart) {
            lines << paragraph.mid(lineStart, lastBreak - lineStart);
            lineStart = lastBreak;
        }
        while (breakWords && TextWidth(font, paragraph.mid(lineStart, position - lineStart).trimmed()) > width) {
            // The longest start of the word that fits, at least one character.
            characters.setPosition(lineStart);
            qsizetype end = characters.toNextBoundary();
            for (qsizetype next = characters.toNextBoundary();
                 next != -1 && next < position && TextWidth(font, paragraph.mid(lineStart, next - lineStart)) <= width;
                 next = characters.toNextBoundary())
                end = next;
            if (end >= position)
                break;
            lines << paragraph.mid(lineStart, end - lineStart);
            lineStart = end;
        }
        lastBreak = position;
    }
    lines << paragraph.mid(lineStart);
    for (QString& line : lines) {
        while (line.endsWith(QChar(' ')))
            line.chop(1);
    }
    return lines;
}

// The longest start of the text (never splitting a character) that fits the width with the rest after it.
QString FittingStart(const QString& text, const QString& rest, const QFont& font, int width)
{
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (TextWidth(font, text.left(middle) + rest) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    if (low > 0 && low < text.size() && text[low].isLowSurrogate())
        --low;
    return text.left(low);
}

QString EndEllipsis(const QString& line, const QFont& font, int width)
{
    return FittingStart(line, kEllipsis, font, width) + kEllipsis;
}

// The file name (after the last separator) stays; the path before it gives way to "...".
QString PathEllipsis(const QString& line, const QFont& font, int width)
{
    const qsizetype separator = std::max(line.lastIndexOf(QChar('\\')), line.lastIndexOf(QChar('/')));
    if (separator < 0)
        return EndEllipsis(line, font, width);
    const QString tail = kEllipsis + line.mid(separator);
    if (TextWidth(font, tail) > width)
        return EndEllipsis(tail, font, width);
    return FittingStart(line.left(separator), tail, font, width) + tail;
}

QString Shortened(const QString& line, UINT format, const QFont& font, int width)
{
    if (TextWidth(font, line) <= width)
        return line;
    return (format & DT_PATH_ELLIPSIS) ? PathEllipsis(line, font, width) : EndEllipsis(line, font, width);
}

} // namespace

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    const QString line = ToQString(text);
    const QFont& font = FontOf(*m_state);
    const auto& metrics = MetricsOf(*m_state);
    const QRect area(x, y, TextWidth(font, line), metrics.height);
    mlt::gui::impl::Paint(*m_state, area, [&](QPainter& painter) {
        if (m_state->bkMode == OPAQUE)
            painter.fillRect(area, ToQColor(m_state->bkColour));
        painter.setFont(font);
        painter.setPen(ToQColor(m_state->textColour));
        painter.drawText(QPointF(x, y + metrics.ascent), line);
    });
    return TRUE;
}

int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format)
{
    if (!text)
        return 0;
    const std::u16string_view view(text);
    return DrawText(
        CString(std::u16string(count < 0 ? view : view.substr(0, static_cast<size_t>(count)))), rect, format);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    if (!rect)
        return 0;
    const QFont& font = FontOf(*m_state);
    const auto& metrics = MetricsOf(*m_state);
    QString content = ToQString(text);
    if (!(format & DT_NOPREFIX))
        content = WithoutPrefixes(content);
    if (format & DT_EXPANDTABS)
        content.replace(QChar('\t'), QStringLiteral("        "));
    const QRect box = mlt::gui::impl::ToQRect(*rect);

    QStringList lines;
    if (format & DT_SINGLELINE) {
        content.remove(QChar('\r'));
        content.remove(QChar('\n'));
        lines << content;
    } else {
        content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        content.replace(QChar('\r'), QChar('\n'));
        for (const QString& paragraph : content.split(QChar('\n')))
            lines << ((format & DT_WORDBREAK)
                    ? WrapParagraph(paragraph, font, box.width(), (format & DT_EDITCONTROL) != 0)
                    : QStringList{paragraph});
    }
    const int lineHeight = metrics.height;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, TextWidth(font, line));
        const int textHeight = lineHeight * static_cast<int>(lines.size());
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        // Lines below the rectangle go; the last line that fits says that text follows.
        const qsizetype fitting = std::max<qsizetype>(1, box.height() / std::max(lineHeight, 1));
        const bool cut = lines.size() > fitting;
        if (cut)
            lines.resize(fitting);
        for (QString& line : lines)
            line = Shortened(line, format, font, box.width());
        if (cut && !lines.back().endsWith(kEllipsis))
            lines.back() = EndEllipsis(lines.back(), font, box.width());
    }
    const int textHeight = lineHeight * static_cast<int>(lines.size());

    int top = box.top();
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = box.top() + (box.height() - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = box.bottom() + 1 - lineHeight;
    }
    mlt::gui::impl::Paint(*m_state, box, [&](QPainter& painter) {
        if (!(format & DT_NOCLIP))
            painter.setClipRect(box, Qt::IntersectClip);
        painter.setFont(font);
        painter.setPen(ToQColor(m_state->textColour));
        int y = top;
        for (const QString& line : lines) {
            const int width = TextWidth(font, line);
            int x = box.left();
            if (format & DT_CENTER)
                x = box.left() + (box.width() - width) / 2;
            else if (format & DT_RIGHT)
                x = box.right() + 1 - width;
            if (m_state->bkMode == OPAQUE)
                painter.fillRect(QRect(x, y, width, lineHeight), ToQColor(m_state->bkColour));
            painter.drawText(QPointF(x, y + metrics.ascent), line);
            y += lineHeight;
        }
    });
    return textHeight;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    return CSize(TextWidth(FontOf(*m_state), ToQString(text)), MetricsOf(*m_state).height);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const
{
    if (!text)
        return CSize(0, MetricsOf(*m_state).height);
    const std::u16string_view view(text);
    return GetTextExtent(CString(std::u16string(count < 0 ? view : view.substr(0, static_cast<size_t>(count)))));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    if (!metrics)
        return FALSE;
    const auto& font = MetricsOf(*m_state);
    const std::shared_ptr<mlt::gui::impl::GdiData>& data = mlt::gui::impl::FontDataOf(*m_state);
    *metrics = TEXTMETRIC{font.height, font.ascent, font.descent, 0, 0, font.aveCharWidth, font.maxCharWidth,
        data->logFont.lfWeight ? data->logFont.lfWeight : FW_NORMAL};
    return TRUE;
}
