// CDC: text.

#include "DC.h"

#include "impl/DcState.h"
#include "impl/QtConvert.h"
#include "impl/TextLayouts.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <string_view>

using mlt::gui::impl::DcState;
using mlt::gui::impl::ShapedLine;
using mlt::gui::impl::TextWidth;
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

// Where each position of a line starts (left to right text only), to guess where a shortened line is cut.
using Starts = std::vector<qreal>;

// The longest start of the text (never splitting a character) that fits the width with the rest after it.
// The positions, when known, give the guess that is then checked; else a search.
QString FittingStart(const QString& text, const QString& rest, const QFont& font, int width, const Starts* starts)
{
    const auto fits = [&](qsizetype length) { return TextWidth(font, text.left(length) + rest) <= width; };
    qsizetype low = 0;
    qsizetype high = text.size();
    if (starts && starts->size() > static_cast<std::size_t>(text.size())) {
        const qreal room = width - TextWidth(font, rest);
        qsizetype guess = 0;
        while (guess < text.size() && (*starts)[static_cast<std::size_t>(guess + 1)] <= room)
            ++guess;
        if (fits(guess)) {
            low = guess;
            if (guess < text.size() && !fits(guess + 1))
                high = guess;
        } else {
            high = guess - 1;
        }
    }
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    if (low > 0 && low < text.size() && text[low].isLowSurrogate())
        --low;
    return text.left(low);
}

QString EndEllipsis(const QString& line, const QFont& font, int width, const Starts* starts)
{
    return FittingStart(line, kEllipsis, font, width, starts) + kEllipsis;
}

// The file name (after the last separator) stays; the path before it gives way to "...".
QString PathEllipsis(const QString& line, const QFont& font, int width, const Starts* starts)
{
    const qsizetype separator = std::max(line.lastIndexOf(QChar('\\')), line.lastIndexOf(QChar('/')));
    if (separator < 0)
        return EndEllipsis(line, font, width, starts);
    const QString tail = kEllipsis + line.mid(separator);
    if (TextWidth(font, tail) > width)
        return EndEllipsis(tail, font, width, nullptr);
    return FittingStart(line.left(separator), tail, font, width, starts) + tail;
}

// A line as it is shown in the width: whole when it fits (and says nothing more), else shortened as the format
// asks; one that says more text follows ends in "..." whatever else shortened it.
ShapedLine ShownLine(const QString& text, UINT format, const QFont& font, int width, bool sayMore)
{
    Starts starts;
    ShapedLine whole = mlt::gui::impl::ShapeLine(font, text, &starts);
    const Starts* guide = starts.empty() ? nullptr : &starts;
    if (whole.width <= width && !sayMore)
        return whole;
    QString shown = text;
    if (whole.width > width) {
        shown = (format & DT_PATH_ELLIPSIS) ? PathEllipsis(text, font, width, guide)
                                            : EndEllipsis(text, font, width, guide);
    }
    if (sayMore && !shown.endsWith(kEllipsis))
        shown = EndEllipsis(shown, font, width, shown == text ? guide : nullptr);
    return mlt::gui::impl::ShapeLine(font, shown);
}

// The lines of the text as the format breaks it: without mnemonic marks, tabs expanded, one line or its
// paragraphs (wrapped to the width with DT_WORDBREAK).
QStringList LinesOf(QString content, UINT format, const QFont& font, int width)
{
    if (!(format & DT_NOPREFIX))
        content = WithoutPrefixes(content);
    if (format & DT_EXPANDTABS)
        content.replace(QChar('\t'), QStringLiteral("        "));
    if (format & DT_SINGLELINE) {
        content.remove(QChar('\r'));
        content.remove(QChar('\n'));
        return {content};
    }
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    content.replace(QChar('\r'), QChar('\n'));
    QStringList lines;
    for (const QString& paragraph : content.split(QChar('\n')))
        lines << ((format & DT_WORDBREAK) ? WrapParagraph(paragraph, font, width, (format & DT_EDITCONTROL) != 0)
                                          : QStringList{paragraph});
    return lines;
}

} // namespace

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    const mlt::gui::impl::GdiData& font = *mlt::gui::impl::FontDataOf(*m_state);
    // Shaped as the single line DrawText shows for it when nothing shortens it.
    constexpr UINT kOneLine = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
    const mlt::gui::impl::TextBlockKey key{font.serial, kOneLine, 0, 0, ToQString(text)};
    const ShapedLine& line = mlt::gui::impl::CachedTextBlock(key, [&] {
        return std::vector<ShapedLine>{mlt::gui::impl::ShapeLine(font.font, key.text)};
    }).front();
    const QRect area(x, y, line.width, font.metrics.height);
    mlt::gui::impl::Paint(*m_state, area, [&](QPainter& painter) {
        if (m_state->bkMode == OPAQUE)
            painter.fillRect(area, ToQColor(m_state->bkColour));
        painter.setFont(font.font);
        painter.setPen(ToQColor(m_state->textColour));
        mlt::gui::impl::DrawShapedLine(painter, QPointF(x, y + font.metrics.ascent), line);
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
    const mlt::gui::impl::GdiData& font = *mlt::gui::impl::FontDataOf(*m_state);
    const int lineHeight = font.metrics.height;
    const QRect box = mlt::gui::impl::ToQRect(*rect);
    if (format & DT_CALCRECT) {
        const QStringList lines = LinesOf(ToQString(text), format, font.font, box.width());
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, TextWidth(font.font, line));
        const int textHeight = lineHeight * static_cast<int>(lines.size());
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    // One line's text is shortened the same whatever the box's height.
    const mlt::gui::impl::TextBlockKey key{
        font.serial, format, box.width(), (format & DT_SINGLELINE) ? 0 : box.height(), ToQString(text)};
    const std::vector<ShapedLine>& lines = mlt::gui::impl::CachedTextBlock(key, [&] {
        QStringList shown = LinesOf(key.text, format, font.font, box.width());
        std::vector<ShapedLine> shaped;
        if (!(format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))) {
            for (const QString& line : shown)
                shaped.push_back(mlt::gui::impl::ShapeLine(font.font, line));
            return shaped;
        }
        // Lines below the box go; each line left is shortened to the width, and the last says that text follows.
        const qsizetype fitting = std::max<qsizetype>(1, box.height() / std::max(lineHeight, 1));
        const bool cut = shown.size() > fitting;
        if (cut)
            shown.resize(fitting);
        for (qsizetype index = 0; index < shown.size(); ++index) {
            shaped.push_back(ShownLine(shown[index], format, font.font, box.width(), cut && index + 1 == shown.size()));
        }
        return shaped;
    });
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
        painter.setFont(font.font);
        painter.setPen(ToQColor(m_state->textColour));
        int y = top;
        for (const ShapedLine& line : lines) {
            int x = box.left();
            if (format & DT_CENTER)
                x = box.left() + (box.width() - line.width) / 2;
            else if (format & DT_RIGHT)
                x = box.right() + 1 - line.width;
            if (m_state->bkMode == OPAQUE)
                painter.fillRect(QRect(x, y, line.width, lineHeight), ToQColor(m_state->bkColour));
            mlt::gui::impl::DrawShapedLine(painter, QPointF(x, y + font.metrics.ascent), line);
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
