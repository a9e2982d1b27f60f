/*
 * Gives a single-line and a multi-line Qt text widget one editing interface, and builds typing and
 * pasting on it. A typed character either runs as a control code or becomes text that replaces the
 * selection within the limit. Between BeginOffer and EndOffer the same path only collects text,
 * which then goes in as one change. Limits count UTF-16 units with a line break as two, so the
 * multi-line variant converts between those positions and the document's own.
 */
#include "impl/TextEditing.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace mlt::gui::impl {
namespace {

// Ctrl with a letter arrives as the letter's place in the alphabet: X is the 24th, hence 0x18 for
// cut.
constexpr char16_t kSelectAll = 0x01;
constexpr char16_t kCopy = 0x03;
constexpr char16_t kBackspace = 0x08;
constexpr char16_t kTab = 0x09;
constexpr char16_t kReturn = 0x0D;
constexpr char16_t kCut = 0x18;
constexpr char16_t kUndo = 0x1A;

// Holds a reference to the line edit and does not own it, so the widget must outlive this object.
// Positions need no conversion, as there is only one line.
class LineEditing : public TextEditing {
public:
    explicit LineEditing(QLineEdit& edit) : m_edit(edit) {}

    QString Text() const override { return m_edit.text(); }
    void SetText(const QString& text) override { m_edit.setText(text); }
    int Length() const override { return static_cast<int>(m_edit.text().size()); }
    void Insert(const QString& text) override { m_edit.insert(text); }
    void Backspace() override { m_edit.backspace(); }
    void SelectAll() override { m_edit.selectAll(); }
    void Copy() override { m_edit.copy(); }
    void Cut() override { m_edit.cut(); }
    void Undo() override { m_edit.undo(); }
    bool CanUndo() const override { return m_edit.isUndoAvailable(); }
    void ClearUndo() override
    {
        // The line edit forgets its undo steps with a new text; the same text keeps the rest as it was.
        const auto [start, end] = Selection();
        // setText moves the caret and drops the selection, so both were read beforehand and are
        // put back after it. The blocker lasts to the end of the method, which keeps the widget's
        // listeners from hearing of either step.
        const QSignalBlocker quiet(&m_edit);
        m_edit.setText(m_edit.text());
        SetSelection(start, end);
    }
    void DeleteSelection() override { m_edit.del(); }
    bool IsReadOnly() const override { return m_edit.isReadOnly(); }
    void SetReadOnly(bool readOnly) override { m_edit.setReadOnly(readOnly); }
    bool IsModified() const override { return m_edit.isModified(); }
    void SetModified(bool modified) override { m_edit.setModified(modified); }
    int SelectedLength() const override { return static_cast<int>(m_edit.selectedText().size()); }
    int LineCount() const override { return 1; }
    void ScrollToCaret() override {}
    void SelectNearCaret(int offset, int length) override
    {
        m_edit.setSelection(std::max(0, m_edit.cursorPosition() + offset), length);
    }
    // Any echo mode but Normal counts, including the one that shows nothing at all.
    bool HidesText() const override { return m_edit.echoMode() != QLineEdit::Normal; }

    std::pair<int, int> Selection() const override
    {
        // The widget reports where a selection starts but not its direction, so that is read from
        // the caret. Selecting from 4 back to 1 leaves the caret at 1, equal to the start, and the
        // answer is (4, 1).
        const int caret = m_edit.cursorPosition();
        if (!m_edit.hasSelectedText())
            return {caret, caret};
        const int start = m_edit.selectionStart();
        const int end = start + static_cast<int>(m_edit.selectedText().size());
        return caret == start ? std::pair(end, start) : std::pair(start, end);
    }

    void SetSelection(int start, int end) override
    {
        const int length = Length();
        if (start < 0) {
            m_edit.deselect();
            return;
        }
        start = std::min(start, length);
        end = end < 0 ? length : std::min(end, length);
        // The length is negative when end lies before start, which selects leftwards and leaves
        // the caret at end: (4, 1) becomes start 4, length -3. So a pair from Selection() can be
        // handed back unchanged.
        m_edit.setSelection(start, end - start);
    }

private:
    QLineEdit& m_edit;
};

// The document holds one unit per line break while callers see "\r\n", so text is converted on its
// way in and out, and positions go through Outside and Inside.
class PlainEditing : public TextEditing {
public:
    explicit PlainEditing(QPlainTextEdit& edit) : m_edit(edit) {}

    QString Text() const override { return m_edit.toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")); }
    void SetText(const QString& text) override
    {
        m_edit.setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    int Length() const override { return static_cast<int>(Text().size()); }
    void Insert(const QString& text) override
    {
        m_edit.insertPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    void Backspace() override
    {
        QTextCursor cursor = m_edit.textCursor();
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deletePreviousChar();
        m_edit.setTextCursor(cursor);
    }
    void SelectAll() override { m_edit.selectAll(); }
    void Copy() override { m_edit.copy(); }
    void Cut() override { m_edit.cut(); }
    void Undo() override { m_edit.undo(); }
    bool CanUndo() const override { return m_edit.document()->isUndoAvailable(); }
    void ClearUndo() override { m_edit.document()->clearUndoRedoStacks(); }
    void DeleteSelection() override { m_edit.textCursor().removeSelectedText(); }
    bool IsReadOnly() const override { return m_edit.isReadOnly(); }
    void SetReadOnly(bool readOnly) override { m_edit.setReadOnly(readOnly); }
    bool IsModified() const override { return m_edit.document()->isModified(); }
    void SetModified(bool modified) override { m_edit.document()->setModified(modified); }
    int SelectedLength() const override
    {
        const QTextCursor cursor = m_edit.textCursor();
        // Both ends are converted before subtracting, so a selected line break counts as two, as
        // it does in Length(). The limit checks subtract one from the other.
        return Outside(cursor.selectionEnd()) - Outside(cursor.selectionStart());
    }
    int LineCount() const override { return m_edit.document()->blockCount(); }
    void ScrollToCaret() override { m_edit.ensureCursorVisible(); }
    void SelectNearCaret(int offset, int length) override
    {
        QTextCursor cursor = m_edit.textCursor();
        const int start = std::max(0, cursor.position() + offset);
        // The first call drops the anchor at the start and the second drags the caret away from
        // it. The cursor is a copy, so the widget shows the selection only after setTextCursor.
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        m_edit.setTextCursor(cursor);
    }

    std::pair<int, int> Selection() const override
    {
        const QTextCursor cursor = m_edit.textCursor();
        return {Outside(cursor.anchor()), Outside(cursor.position())};
    }

    void SetSelection(int start, int end) override
    {
        QTextCursor cursor = m_edit.textCursor();
        if (start < 0) {
            cursor.clearSelection();
        } else {
            // Clamping happens in outside units, before conversion. A negative end means the end
            // of the text.
            const int length = Length();
            cursor.setPosition(Inside(std::min(start, length)));
            cursor.setPosition(Inside(end < 0 ? length : std::min(end, length)), QTextCursor::KeepAnchor);
        }
        m_edit.setTextCursor(cursor);
    }

private:
    // Positions outside count "\r\n" between lines as two units; the widget's count one.
    int Outside(int inside) const
    {
        int lines = 0;
        for (QTextBlock block = m_edit.document()->begin(); block.isValid(); block = block.next()) {
            // Each line that ends at or before the position adds one unit for its "\r". In
            // "ab\ncd" the position 3, before "c", has one such line and becomes 4.
            if (block.position() + block.length() > inside)
                break;
            ++lines;
        }
        return inside + lines;
    }
    int Inside(int outside) const
    {
        int position = 0;
        for (QTextBlock block = m_edit.document()->begin(); block.isValid(); block = block.next()) {
            const int length = block.length() - 1; // without its line break
            if (outside <= length || !block.next().isValid())
                return position + std::min(outside, length);
            // The line and its two-unit break are used up here. In "ab\r\ncd" position 4 leaves 0
            // and lands on 3 inside; position 3, between "\r" and "\n", would leave -1 without the
            // minimum and lands on 3 too.
            outside -= std::min(outside, length + 2);
            position += length + 1;
        }
        return position;
    }

    QPlainTextEdit& m_edit;
};

} // namespace

LRESULT TextEditing::SelectionAnswer(WPARAM wParam, LPARAM lParam) const
{
    const auto [anchor, caret] = Selection();
    const auto start = static_cast<DWORD>(std::min(anchor, caret));
    const auto end = static_cast<DWORD>(std::max(anchor, caret));
    if (wParam)
        *reinterpret_cast<DWORD*>(wParam) = start;
    if (lParam)
        *reinterpret_cast<DWORD*>(lParam) = end;
    // Each word is capped instead of wrapping: a position of 70000 reads as 65535, not 4464. The
    // DWORDs above carry the full values.
    return MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
}

void TextEditing::BeginOffer()
{
    // Starts empty even if an earlier offer was never ended, and forgets a waiting half of a
    // surrogate pair.
    m_offered.emplace();
    m_highSurrogate = 0;
}

bool TextEditing::EndOffer(int limit)
{
    const QString offered = m_offered.value_or(QString());
    m_offered.reset();
    m_highSurrogate = 0;
    // The selection is about to be replaced, so its length counts as free: limit 10, length 8 and
    // 3 selected leave room for 5. A text already over the limit leaves 0.
    qsizetype room = std::max(0, limit - (Length() - SelectedLength()));
    // Cut between characters: never inside a surrogate pair or a line break.
    if (room < offered.size() && room > 0
        && (offered[room - 1].isHighSurrogate() || (offered[room - 1] == '\r' && offered[room] == '\n')))
        --room;
    const QString fits = offered.left(room);
    // Insert replaces the selection, so when nothing fits it is not called and the selected text
    // stays.
    if (!fits.isEmpty())
        Insert(fits);
    return fits.size() == offered.size();
}

std::optional<bool> TextEditing::RunControlCode(char16_t character)
{
    const bool readOnly = IsReadOnly();
    switch (character) {
    case kSelectAll:
        SelectAll();
        return true;
    case kCopy:
        Copy();
        return true;
    // Codes that change the text are refused in a read-only control, while selecting and copying
    // above still work.
    case kCut:
        if (!readOnly)
            Cut();
        return !readOnly;
    case kUndo:
        if (!readOnly)
            Undo();
        return !readOnly;
    case kBackspace:
        if (!readOnly)
            Backspace();
        return !readOnly;
    default:
        return std::nullopt;
    }
}

bool TextEditing::Type(char16_t character, int limit, bool multiLine, bool& overflow)
{
    overflow = false;
    // During an offer the codes are not run; they fall through to the range test below and are
    // dropped there.
    if (!m_offered) {
        if (const std::optional<bool> done = RunControlCode(character))
            return *done;
    }
    QString text;
    // Both lie below 0x20, so they must be picked out before the range test. A line feed is not,
    // so an offered "\r\n" yields one break: "\r" becomes the pair and "\n" is dropped.
    if (character == kReturn || character == kTab) {
        if (!multiLine)
            return false;
        text = character == kReturn ? QStringLiteral("\r\n") : QStringLiteral("\t");
    } else if (character < 0x20 || character == 0x7F || IsReadOnly()) {
        return false;
    } else if (QChar::isHighSurrogate(character)) {
        // The first half only waits here, and true is returned though the text has not changed.
        // U+1F600 arrives as 0xD83D, then 0xDE00, and is inserted on the second call.
        m_highSurrogate = character;
        return true;
    } else if (QChar::isLowSurrogate(character)) {
        if (!m_highSurrogate)
            return false;
        text = QString(QChar(m_highSurrogate)) + QChar(character);
    } else {
        text = QString(QChar(character));
    }
    m_highSurrogate = 0;
    // Enter and Tab reach this point without the read-only test made in the branches above.
    if (IsReadOnly())
        return false;
    // No limit is applied while collecting; EndOffer measures the whole text once.
    if (m_offered) {
        m_offered->append(text);
        return true;
    }
    // Enter counts as two units: with limit 10, length 9 and no selection it would make 11 and is
    // refused.
    if (Length() - SelectedLength() + text.size() > limit) {
        overflow = true;
        return false;
    }
    Insert(text);
    return true;
}

std::unique_ptr<TextEditing> EditingOf(QLineEdit& edit)
{
    return std::make_unique<LineEditing>(edit);
}

std::unique_ptr<TextEditing> EditingOf(QPlainTextEdit& edit)
{
    return std::make_unique<PlainEditing>(edit);
}

} // namespace mlt::gui::impl
