#pragma once
// Typing into a hosted text widget as the desktop's edit control does it on WM_CHAR: printable characters
// (surrogate pairs joined) are inserted within the length limit, Backspace deletes, the control codes copy
// (Ctrl+C), cut (Ctrl+X), paste (Ctrl+V), undo (Ctrl+Z) and select everything (Ctrl+A); Enter breaks the line
// only where the control takes Enter. Positions are UTF-16 units; a multi-line text is "\r\n" separated outside.

#include "WinTypes.h"

#include <QString>

#include <memory>
#include <utility>

class QLineEdit;
class QPlainTextEdit;

namespace mlt::gui::impl {

// The desktop's edit controls, and the edits of combo boxes, take this much text until told otherwise
// (EM_LIMITTEXT, CB_LIMITTEXT).
constexpr int kDefaultTextLimit = 30000;

class TextEditing {
public:
    virtual ~TextEditing() = default;

    virtual QString Text() const = 0; // as the window's text ("\r\n" between lines)
    virtual void SetText(const QString& text) = 0;
    virtual int Length() const = 0;
    virtual void Insert(const QString& text) = 0; // replaces the selection
    virtual void Backspace() = 0;
    virtual void SelectAll() = 0;
    virtual void Copy() = 0;
    virtual void Cut() = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() const = 0;
    virtual void ClearUndo() = 0;
    virtual void DeleteSelection() = 0;
    virtual bool IsReadOnly() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // The selection (start, end); the caret is at end. start -1 takes the selection away.
    virtual std::pair<int, int> Selection() const = 0;
    virtual void SetSelection(int start, int end) = 0;
    virtual int SelectedLength() const = 0;
    // EM_GETSEL's answer: the selection's start and end in the DWORDs wParam and lParam point at (when they are
    // not null), and both in the result's words.
    LRESULT SelectionAnswer(WPARAM wParam, LPARAM lParam) const;
    virtual int LineCount() const = 0;
    virtual void ScrollToCaret() = 0;

    // The clipboard's text in place of the selection, as much as the limit lets in (its first line only in a
    // single-line text).
    void Paste(int limit, bool multiLine);

    // The typed character's work; false when it did nothing. limit is the longest text allowed; false with
    // overflow set when the character would have gone past it. Enter and Tab type only in a multi-line text.
    bool Type(char16_t character, int limit, bool multiLine, bool& overflow);

private:
    char16_t m_highSurrogate = 0;
};

std::unique_ptr<TextEditing> EditingOf(QLineEdit& edit);
std::unique_ptr<TextEditing> EditingOf(QPlainTextEdit& edit);

} // namespace mlt::gui::impl
