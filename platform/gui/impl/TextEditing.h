#pragma once
// Typing into a hosted text widget as the desktop's edit control does it on WM_CHAR: printable characters
// (surrogate pairs joined) are inserted within the length limit, Backspace deletes, the control codes copy
// (Ctrl+C), cut (Ctrl+X), undo (Ctrl+Z) and select everything (Ctrl+A); Enter breaks the line only where the
// control takes Enter. Pasting (Ctrl+V) is the control's: it offers the pasted text as typed (BeginOffer).
// Positions are UTF-16 units; a multi-line text is "\r\n" separated outside.

#include "WinTypes.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QLineEdit;
class QPlainTextEdit;

namespace mlt::gui::impl {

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
    // Selects length units from offset units after the caret (before it when negative), in the widget's own
    // positions: an input method names what it replaces so.
    virtual void SelectNearCaret(int offset, int length) = 0;
    // A password's text, which is neither copied nor cut.
    virtual bool HidesText() const { return false; }

    // The typed character's work; false when it did nothing. limit is the longest text allowed; false with
    // overflow set when the character would have gone past it. Enter and Tab type only in a multi-line text.
    bool Type(char16_t character, int limit, bool multiLine, bool& overflow);

    // A text that arrives whole (pasted, the X selection) is offered as typed, one character at a time, so that
    // the control's owner filters it as it filters typing: until EndOffer, Type keeps what it is given (control
    // codes do nothing), and EndOffer puts it in place of the selection as one change, as much of it as the
    // limit lets in; false when some of it did not fit.
    void BeginOffer();
    bool EndOffer(int limit);
    bool IsOffering() const { return m_offered.has_value(); }

private:
    // Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+Z and Backspace; nullopt for any other character.
    std::optional<bool> RunControlCode(char16_t character);

    char16_t m_highSurrogate = 0;
    std::optional<QString> m_offered;
};

// Ctrl+V as WM_CHAR.
constexpr char16_t kPasteCharacter = 0x16;

std::unique_ptr<TextEditing> EditingOf(QLineEdit& edit);
std::unique_ptr<TextEditing> EditingOf(QPlainTextEdit& edit);

} // namespace mlt::gui::impl
