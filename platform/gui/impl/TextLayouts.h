#pragma once
// Text shaped once and drawn again without shaping: windows draw the same labels frame after frame, and the
// shaping (and the search for where an ellipsis goes) costs far more than putting the glyphs down.

#include "WinTypes.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace mlt::gui::impl {

// One line as it is shown: its text, its advance in whole pixels, and its glyphs placed from the start of its
// baseline.
struct ShapedLine {
    QString text;
    int width = 0;
    QList<QGlyphRun> runs;
};

// The advance of the text in the font, in whole pixels.
int TextWidth(const QFont& font, const QString& text);
// The line shaped; with starts, also where each position of a left-to-right line starts (left empty for text
// that runs right to left in any part).
ShapedLine ShapeLine(const QFont& font, const QString& text, std::vector<qreal>* starts = nullptr);
void DrawShapedLine(QPainter& painter, QPointF baselineStart, const ShapedLine& line);

// What decides the lines a text is shown in: the font (by its serial), the format, the box and the text.
struct TextBlockKey {
    std::uint64_t font = 0;
    UINT format = 0;
    int width = 0;
    int height = 0;
    QString text;

    bool operator==(const TextBlockKey& other) const = default;
};

// The lines for the key, made by layOut the first time the thread asks and kept for its next frames (the glyphs
// belong to the thread that shaped them). The reference holds until the thread's next call.
const std::vector<ShapedLine>& CachedTextBlock(
    const TextBlockKey& key, const std::function<std::vector<ShapedLine>()>& layOut);

} // namespace mlt::gui::impl
