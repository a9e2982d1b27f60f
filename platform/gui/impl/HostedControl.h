#pragma once
// Controls that are toolkit widgets hosted in a window of the layer (edits, combo boxes): the widget covers
// the window's client area and does what users expect of typed text (caret, selection, clipboard, input
// methods), while its input still travels as the window's messages. A key or mouse event of the widget
// becomes WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN ... of the window, through the message hooks of the window and
// its parents (PreTranslateMessage) and its message map; the window class's default handling gives the event
// back to the widget (typing itself is done on WM_CHAR), so a subclass that does not call it keeps the widget
// from seeing it. Text that arrives whole (a paste from the keyboard, the context menu or the middle button,
// an input method's replacement) goes through WM_CHAR too, so an owner that filters typing filters it. The
// owner draws its frame around the control in the window's non-client edge.

#include "impl/EditMenu.h"
#include "impl/TextEditing.h"
#include "impl/Window.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QEvent;
class QObject;
class QWidget;

namespace mlt::gui::impl {

class HostedControl : public ControlState {
public:
    // The desktop's edit controls take this much text until told otherwise.
    static constexpr int kDefaultLimit = 30000;

    HostedControl();
    ~HostedControl() override;
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    // Makes the widget inside the window's widget, before WM_CREATE.
    virtual void Create(Window& window, const CREATESTRUCT& cs) = 0;
    // The window's size for a requested one (a combo box keeps its face's height).
    virtual QSize SizeFor(QSize requested) { return requested; }
    // Lays the widget over the client area.
    void Place(Window& window);
    QWidget* Widget() const { return m_widget; }

    // The input messages every hosted control treats alike: a key that types works through WM_CHAR, other
    // keys and the mouse go back to the widget, a wheel turn the widget leaves goes to the parent; WM_CONTEXTMENU
    // shows the text's menu, and the middle button's release pastes the X selection. nullopt for any other
    // message.
    std::optional<LRESULT> HandleInput(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

    // The colours of the parent's WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or disabled) on the widget.
    void ApplyParentColours(Window& window);

    // The text the control edits; null for a drop-down list.
    TextEditing* Editing() const { return m_editing.get(); }

protected:
    // The typed character's work (the default handling of WM_CHAR); Ctrl+V pastes.
    void Type(Window& window, char16_t character);
    // WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_UNDO and EM_UNDO on the text; nullopt for any other message.
    std::optional<LRESULT> HandleTextCommand(Window& window, UINT message);
    // Tells the parent of text that would have gone past the limit.
    virtual void NotifyOverflow(Window& /*window*/) {}
    // The message that selects the whole text, for the context menu.
    virtual TextCommand SelectAllCommand() const = 0;

    // Takes the widget as the window's; its input (and its children's) becomes the window's messages.
    void Host(Window& window, QWidget* widget);
    // Sends WM_COMMAND with the notification code to the parent.
    static void Notify(Window& window, WORD code);
    // The window's font on the widget.
    void ApplyFont(Window& window);
    // Whether the parent's colours are asked as for a static (read-only, disabled).
    virtual bool LooksStatic(const Window& window) const;

    QPointer<QWidget> m_widget;
    std::unique_ptr<TextEditing> m_editing;
    int m_limit = kDefaultLimit;
    bool m_multiLine = false;

private:
    // The text offered as typed, in place of the selection (its first line only in a single-line control).
    void Offer(Window& window, QString text);
    void ShowContextMenu(Window& window, LPARAM lParam);
    // False when there is no X selection to paste.
    bool PasteSelection(Window& window);

    class InputFilter;
    std::unique_ptr<InputFilter> m_filter;
    QRgb m_base = 0;
    QRgb m_text = 0;
};

// The default handling of an input message of a hosted control: the toolkit event behind it goes to the
// widget. False when the message did not come from the widget's input.
bool ForwardInputToWidget(UINT message);
// The characters the key event typed (WM_CHAR): a key that typed any does its work on WM_CHAR, not WM_KEYDOWN.
bool KeyTypesCharacters();

// The window classes "Edit" and "ComboBox".
LRESULT EditProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeEditState();
LRESULT ComboBoxProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeComboBoxState();

} // namespace mlt::gui::impl
