/*
 * Shapes single lines of text into glyph runs placed from the baseline, draws such lines, and
 * keeps laid-out blocks of them for reuse. A caller asks for a block by key and hands over a
 * function that lays it out; a hit skips that function. The store is thread-local, so it needs no
 * lock, and holds two maps, of which the recent one replaces the older as it fills. On the
 * application's thread the first request also registers a routine that empties the store as the
 * application object is destroyed.
 */
#include "impl/TextLayouts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace mlt::gui::impl {
namespace {

// Takes in the same five fields that TextBlockKey compares, so equal keys get equal hashes.
struct KeyHash {
    std::size_t operator()(const TextBlockKey& key) const
    {
        return qHashMulti(0, key.font, key.format, key.width, key.height, key.text);
    }
};

void ClearApplicationThread();

// The blocks the thread drew lately: the recent ones, and those of the generation before, which move back
// to the recent ones when asked for again; a full recent generation pushes the one before out.
class TextBlocks {
public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;
    // An application kept until the program's exit goes after the thread's own objects: its end must not clear
    // this store once more.
    ~TextBlocks()
    {
        if (m_clearedWithApplication)
            qRemovePostRoutine(ClearApplicationThread);
    }

    // The application's thread lets its glyphs go with the application, before the fonts they hold are gone.
    void ClearWithApplication()
    {
        // Every request on that thread comes here; without this test each one would register the
        // routine again.
        if (m_clearedWithApplication)
            return;
        qAddPostRoutine(ClearApplicationThread);
        m_clearedWithApplication = true;
    }

    const std::vector<ShapedLine>& Get(const TextBlockKey& key, const std::function<std::vector<ShapedLine>()>& layOut)
    {
        if (auto found = m_recent.find(key); found != m_recent.end())
            return found->second;
        // A full recent map of 4096 blocks replaces the older one, so the two together hold at
        // most 8192.
        if (m_recent.size() >= kGeneration) {
            m_older = std::move(m_recent);
            m_recent.clear();
        }
        if (auto older = m_older.extract(key))
            return m_recent.insert(std::move(older)).position->second;
        return m_recent.emplace(key, layOut()).first->second;
    }

    void ClearForTheApplicationsEnd()
    {
        m_recent.clear();
        m_older.clear();
        // The routine has run and is no longer registered, so the destructor has nothing to remove
        // and a later application registers it afresh.
        m_clearedWithApplication = false;
    }

private:
    static constexpr std::size_t kGeneration = 4096;
    std::unordered_map<TextBlockKey, std::vector<ShapedLine>, KeyHash> m_recent;
    std::unordered_map<TextBlockKey, std::vector<ShapedLine>, KeyHash> m_older;
    bool m_clearedWithApplication = false;
};

thread_local TextBlocks t_blocks;

void ClearApplicationThread()
{
    t_blocks.ClearForTheApplicationsEnd();
}

bool RunsRightToLeft(QChar character)
{
    switch (character.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

} // namespace

int TextWidth(const QFont& font, const QString& text)
{
    return static_cast<int>(std::lround(QFontMetricsF(font).horizontalAdvance(text)));
}

ShapedLine ShapeLine(const QFont& font, const QString& text, std::vector<qreal>* starts)
{
    ShapedLine shaped{text, 0, {}};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return shaped;
    shaped.width = static_cast<int>(std::lround(line.horizontalAdvance()));
    // Qt places the glyphs from the top of the line; taking off the ascent puts y zero on the
    // baseline.
    const QPointF baseline(0, line.ascent());
    shaped.runs = layout.glyphRuns();
    for (QGlyphRun& run : shaped.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position -= baseline;
        run.setPositions(positions);
    }
    if (starts && std::none_of(text.begin(), text.end(), RunsRightToLeft)) {
        // One entry more than the text has characters: for "abc", entry 3 is where the line ends.
        starts->resize(static_cast<std::size_t>(text.size()) + 1);
        for (qsizetype position = 0; position <= text.size(); ++position)
            (*starts)[static_cast<std::size_t>(position)] = line.cursorToX(static_cast<int>(position));
    }
    return shaped;
}

void DrawShapedLine(QPainter& painter, QPointF baselineStart, const ShapedLine& line)
{
    for (const QGlyphRun& run : line.runs)
        painter.drawGlyphRun(baselineStart, run);
}

const std::vector<ShapedLine>& CachedTextBlock(
    const TextBlockKey& key, const std::function<std::vector<ShapedLine>()>& layOut)
{
    // Other threads register nothing; their stores go when they end.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread())
        t_blocks.ClearWithApplication();
    return t_blocks.Get(key, layOut);
}

} // namespace mlt::gui::impl
