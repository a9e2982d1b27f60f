#pragma once
// Controls that are toolkit widgets hosted in a window of the layer (edits, combo boxes): the widget covers
// the window's client area and does what users expect of typed text (caret, selection, clipboard, input
// methods), while its input still travels as the window's messages. A key or mouse event of the widget
// becomes WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN ... of the window, through the message hooks of the window and
// its parents (PreTranslateMessage) and its message map; the window class's default handling gives the event
// back to the widget (typing itself is done on WM_CHAR), so a subclass that does not call it keeps the widget
// from seeing it. The owner draws its frame around the control in the window's non-client edge.

#include "impl/Window.h"

#include <QPointer>

#include <memory>
#include <optional>

class QEvent;
class QObject;
class QWidget;

namespace mlt::gui::impl {

class HostedControl : public ControlState {
public:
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
    // keys and the mouse go back to the widget, a wheel turn the widget leaves goes to the parent. nullopt for
    // any other message.
    static std::optional<LRESULT> HandleInput(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

    // The colours of the parent's WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or disabled) on the widget.
    void ApplyParentColours(Window& window);

protected:
    // Takes the widget as the window's; its input (and its children's) becomes the window's messages.
    void Host(Window& window, QWidget* widget);
    // Sends WM_COMMAND with the notification code to the parent.
    static void Notify(Window& window, WORD code);
    // The window's font on the widget.
    void ApplyFont(Window& window);
    // Whether the parent's colours are asked as for a static (read-only, disabled).
    virtual bool LooksStatic(const Window& window) const;

    QPointer<QWidget> m_widget;

private:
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
