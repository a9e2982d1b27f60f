/*
 * Turns the input of a hosted toolkit widget into messages of its window, and hands the event back
 * to the widget when the default handling asks for it. InputFilter catches the event, notes it in
 * the thread's t_input through an InputScope and dispatches the message. HandleInput then calls
 * ForwardInputToWidget, which sends a copy that t_forwarding lets past the filter. This works only
 * while that dispatch is still on the stack. Typed and pasted text is edited through m_editing
 * instead, on WM_CHAR. Host installs the filter, so no input becomes a message before it has run.
 */
#include "impl/HostedControl.h"

#include "DC.h"
#include "Edit.h"
#include "Sync.h"
#include "impl/GdiData.h"
#include "impl/Hosted.h"
#include "impl/KeyInput.h"
#include "impl/PrimarySelection.h"
#include "impl/QtConvert.h"
#include "impl/WindowWidget.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace mlt::gui::impl {
namespace {

// The toolkit event whose messages are being handled now, and the widget it came to.
struct CurrentInput {
    // A message handler may destroy the widget; the pointer then turns null and nothing is
    // forwarded to it.
    QPointer<QObject> target;
    const QEvent* event = nullptr;
    // Stays 0 for key events, which ForwardInputToWidget matches by kind of message and not by
    // number.
    UINT message = 0;
};
thread_local CurrentInput t_input;
// The event being handed back to its widget: the filter lets it through.
thread_local const QEvent* t_forwarding = nullptr;

class InputScope {
public:
    // Keeps the outer record, so a handler that runs a loop of its own, with further input inside
    // it, finds its own event again afterwards.
    InputScope(QObject* target, const QEvent* event, UINT message) : m_outer(t_input)
    {
        t_input = CurrentInput{target, event, message};
    }
    ~InputScope() { t_input = m_outer; }
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;

private:
    CurrentInput m_outer;
};

// No selection support gives nullopt, which is not the same as an empty selection: on nullopt the
// middle button's release still goes to the widget, while an empty text counts as pasted.
std::optional<QString> ToolkitSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return std::nullopt;
    return clipboard->text(QClipboard::Selection);
}

// Returned by reference so that ReplacePrimarySelection can swap the function held here.
PrimarySelection& CurrentPrimarySelection()
{
    static PrimarySelection selection = ToolkitSelection;
    return selection;
}

// Null for a stale handle, for a window whose control is not a HostedControl and for a control
// that edits no text.
TextEditing* TextOf(HWND window)
{
    const WindowPtr live = FindWindowPtr(window);
    const auto* hosted = live ? dynamic_cast<const HostedControl*>(live->control.get()) : nullptr;
    return hosted ? hosted->Editing() : nullptr;
}

// The second argument tells press (0), release (1) and double click (2) apart. When the result is
// 0, Mouse leaves the event to the widget.
UINT MouseMessage(const QMouseEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        return ClientMessage(event.button(), 0, true);
    case QEvent::MouseButtonRelease:
        return ClientMessage(event.button(), 1, true);
    case QEvent::MouseButtonDblClick:
        return ClientMessage(event.button(), 2, true);
    default:
        return WM_MOUSEMOVE;
    }
}

} // namespace

// Turns the hosted widgets' input into the window's messages.
class HostedControl::InputFilter : public QObject {
public:
    // Holds the handle, not the window, so that each event looks the window up anew and finds
    // nothing once it is gone.
    explicit InputFilter(HWND window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compares addresses, so only the event being handed back passes; other events sent while
        // the widget handles it still become messages.
        if (event == t_forwarding)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const InputScope scope(watched, event, 0);
            DispatchKeyEvent(m_window, *static_cast<QKeyEvent*>(event));
            // The original event always ends here. The widget sees the key only if the default
            // handling forwards it during the dispatch.
            return true;
        }
        case QEvent::InputMethod:
            return ComposedText(watched, *static_cast<QInputMethodEvent*>(event));
        case QEvent::ContextMenu:
            return ContextMenu(*static_cast<QContextMenuEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return Mouse(watched, *static_cast<QMouseEvent*>(event));
        case QEvent::Wheel:
            return Wheel(watched, *static_cast<QWheelEvent*>(event));
        case QEvent::Paint:
            // The colours are asked for before each paint, so a parent that changes its answer
            // needs only a repaint to show it.
            if (const WindowPtr window = FindWindowPtr(m_window)) {
                if (auto* hosted = dynamic_cast<HostedControl*>(window->control.get()))
                    hosted->ApplyParentColours(*window);
            }
            return false;
        default:
            return false;
        }
    }

private:
    // An input method's committed text arrives as WM_CHAR, one for each UTF-16 unit, in place of the text it
    // replaces (selected first); its preedit stays the widget's own.
    bool ComposedText(QObject* watched, QInputMethodEvent& event)
    {
        if (event.commitString().isEmpty())
            return false;
        // This copy leaves out the commit string: the widget updates its preedit but inserts
        // nothing, since the text would otherwise go in twice.
        QInputMethodEvent preedit(event.preeditString(), event.attributes());
        t_forwarding = &preedit;
        QCoreApplication::sendEvent(watched, &preedit);
        t_forwarding = nullptr;
        // The start is relative to the caret: start -2 with length 2 means the two units before
        // it, which the first WM_CHAR then replaces.
        if (event.replacementStart() != 0 || event.replacementLength() != 0) {
            if (TextEditing* text = TextOf(m_window))
                text->SelectNearCaret(event.replacementStart(), event.replacementLength());
        }
        const InputScope scope(watched, &event, WM_CHAR);
        DispatchComposedText(m_window, event.commitString());
        return true;
    }

    // The widget's own menu never shows: the window hears WM_CONTEXTMENU (-1 from the keyboard).
    bool ContextMenu(const QContextMenuEvent& event)
    {
        const QPoint at = event.globalPos();
        const LPARAM where = event.reason() == QContextMenuEvent::Keyboard ? -1 : MAKELPARAM(at.x(), at.y());
        Deliver(m_window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_window), where);
        return true;
    }

    bool Mouse(QObject* watched, QMouseEvent& event)
    {
        const UINT message = MouseMessage(event);
        const WindowPtr window = FindWindowPtr(m_window);
        if (!message || !window || !window->widget)
            return false;
        NoteInputState(static_cast<int>(event.buttons()), static_cast<int>(event.modifiers()));
        const QPoint global = event.globalPosition().toPoint();
        // Taken from the global position because the event may come from a child with coordinates
        // of its own. A press at (210, 95) with the client origin at (200, 80) gives (10, 15); the
        // MSG carries both points.
        const QPoint client = global - ClientOriginOnScreen(*window);
        const InputScope scope(watched, &event, message);
        DispatchQueued(MSG{m_window, message, MouseKeys(event.buttons(), event.modifiers()),
            MAKELPARAM(client.x(), client.y()), GetTickCount(), POINT{global.x(), global.y()}});
        return true;
    }

    bool Wheel(QObject* watched, QWheelEvent& event)
    {
        const InputScope scope(watched, &event, WM_MOUSEWHEEL);
        DispatchWheel(m_window, event);
        return true;
    }

    HWND m_window;
};

HostedControl::HostedControl() = default;

HostedControl::~HostedControl()
{
    // The widget goes with the window's widget; the filter must not outlive its being installed on it.
    if (m_widget && m_filter) {
        // A widget already deleted has made m_widget null. Removing the filter from a child that
        // never had it does nothing, so windows among the children need no test here.
        m_widget->removeEventFilter(m_filter.get());
        for (QWidget* child : m_widget->findChildren<QWidget*>())
            child->removeEventFilter(m_filter.get());
    }
}

// The window's widget must exist, as it is used untested, and the hosted widget must already be
// its child: unlike the free function Host, this one sets no parent.
void HostedControl::Host(Window& window, QWidget* widget)
{
    m_widget = widget;
    m_filter = std::make_unique<InputFilter>(window.handle);
    widget->installEventFilter(m_filter.get());
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        // A child that is a window of its own keeps its input. Children created after this call do
        // not get the filter either.
        if (!child->isWindow())
            child->installEventFilter(m_filter.get());
    }
    window.widget->setFocusProxy(widget);
    // A control made disabled takes no input until it is enabled.
    window.widget->setEnabled(!(window.style.Get() & WS_DISABLED));
    ApplyFont(window);
    Place(window);
    widget->show();
}

void HostedControl::Place(Window& window)
{
    if (m_widget && window.widget)
        FitToClient(window, *m_widget);
}

std::optional<LRESULT> HostedControl::HandleInput(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        // Keys that type do their work on WM_CHAR; the others (arrows, Delete ...) go to the widget.
        if (!KeyTypesCharacters())
            ForwardInputToWidget(message);
        return 0;
    case WM_MBUTTONUP:
        // False means there was nothing to paste or the text may not change; the widget then gets
        // the release as usual.
        if (!PasteSelection(window))
            ForwardInputToWidget(message);
        return 0;
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
        ForwardInputToWidget(message);
        return 0;
    case WM_MOUSEWHEEL:
        // A turn the widget leaves can come back as a second WM_MOUSEWHEEL. By then the noted
        // event has been cleared, so forwarding returns false and the default handling takes the
        // turn, where it would otherwise go round again.
        return ForwardInputToWidget(message) ? 0 : DefaultProcedure(window, message, wParam, lParam);
    case WM_CONTEXTMENU:
        ShowContextMenu(window, lParam);
        return 0;
    default:
        return std::nullopt;
    }
}

void HostedControl::Type(Window& window, char16_t character)
{
    if (!m_editing)
        return;
    // While a text is being offered this character is part of that text, and must not start
    // another paste.
    if (character == kPasteCharacter && !m_editing->IsOffering()) {
        Offer(window, QGuiApplication::clipboard()->text());
        return;
    }
    bool overflow = false;
    m_editing->Type(character, m_limit, m_multiLine, overflow);
    if (overflow)
        NotifyOverflow(window);
}

std::optional<LRESULT> HostedControl::HandleTextCommand(Window& window, UINT message)
{
    if (!m_editing)
        return std::nullopt;
    TextEditing& editing = *m_editing;
    switch (message) {
    case WM_COPY:
        editing.Copy();
        return 0;
    case WM_CUT:
        // A read-only control still answers 0 but changes nothing. Copying above needs no such
        // test, as it leaves the text alone.
        if (!editing.IsReadOnly())
            editing.Cut();
        return 0;
    case WM_PASTE:
        Offer(window, QGuiApplication::clipboard()->text());
        return 0;
    case WM_CLEAR:
        if (!editing.IsReadOnly())
            editing.DeleteSelection();
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        // The result tells the sender whether anything was undone.
        if (editing.IsReadOnly() || !editing.CanUndo())
            return FALSE;
        editing.Undo();
        return TRUE;
    default:
        return std::nullopt;
    }
}

void HostedControl::Offer(Window& window, QString text)
{
    // The last test stops nesting: a WM_CHAR handler that sends WM_PASTE during an offer would
    // otherwise start a second one inside it.
    if (!m_editing || m_editing->IsReadOnly() || m_editing->IsOffering())
        return;
    // Of "ab\r\ncd" a single-line control keeps "ab", while a multi-line one types "ab\rcd". The
    // pair is replaced before the lone \n, or one line break would become two Enters.
    if (!m_multiLine) {
        const auto lineEnd = std::find_if(text.begin(), text.end(), [](QChar c) { return c == '\r' || c == '\n'; });
        text.truncate(lineEnd - text.begin());
    }
    // A line break is typed as Enter.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QChar('\n'), QChar('\r'));
    // Type asks IsOffering for each character, so the whole loop has to lie between BeginOffer and
    // EndOffer.
    m_editing->BeginOffer();
    for (const QChar character : text) {
        // Any of the WM_CHAR handlers may destroy the window, hence the test before each
        // character.
        if (window.destroyed)
            break;
        Deliver(window, WM_CHAR, character.unicode(), 1);
    }
    if (!m_editing->EndOffer(m_limit))
        NotifyOverflow(window);
}

void HostedControl::ShowContextMenu(Window& window, LPARAM lParam)
{
    if (!m_editing)
        return;
    // From the keyboard the menu opens at the middle of the client area: with the origin at (200,
    // 100) and a centre of (40, 10), at (240, 110). The macros keep the sign, so points left of or
    // above the primary screen work.
    const QPoint at = lParam == -1 ? ClientOriginOnScreen(window) + window.ClientRect().center()
                                   : QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const HWND handle = window.handle;
    // The menu's loop may end with the window gone: its command goes by handle.
    if (const std::optional<TextCommand> chosen = TrackEditMenu(handle, *m_editing, at, SelectAllCommand()))
        Deliver(handle, chosen->message, chosen->wParam, chosen->lParam);
}

bool HostedControl::PasteSelection(Window& window)
{
    if (!m_editing || m_editing->IsReadOnly())
        return false;
    const std::optional<QString> selection = PrimarySelectionText();
    if (!selection)
        return false;
    // Where the press put the caret, as the desktop's widgets paste it.
    m_editing->SetSelection(-1, -1);
    Offer(window, *selection);
    return true;
}

void HostedControl::Notify(Window& window, WORD code)
{
    // The id goes in the low word and the code in the high one: id 5 with code 2 gives 131077.
    Deliver(window.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window.id), code),
        reinterpret_cast<LPARAM>(window.handle));
}

void HostedControl::ApplyFont(Window& window)
{
    if (m_widget)
        ApplyWindowFont(window, *m_widget);
}

// Only the disabled style counts here; a derived class can add its own read-only state.
bool HostedControl::LooksStatic(const Window& window) const
{
    return (window.style.Get() & WS_DISABLED) != 0;
}

void HostedControl::ApplyParentColours(Window& window)
{
    if (!m_widget)
        return;
    const bool asStatic = LooksStatic(window);
    // This DC only carries colours. The system's go in first, the parent may change them while it
    // handles the message, and they are read back below, so a parent that sets none leaves the
    // usual ones.
    CDC dc;
    dc.SetTextColor(GetSysColor(asStatic ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(asStatic ? COLOR_BTNFACE : COLOR_WINDOW));
    const UINT message = asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    // A combo box hears of its edit part's colours first, as from its own edit child.
    const HWND asker = window.windowClass->name == u"ComboBox" ? window.handle : window.parent;
    const auto brush = reinterpret_cast<HGDIOBJ>(asker
            ? Deliver(asker, message, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(window.handle))
            : 0);
    const std::shared_ptr<GdiData> fill = FindGdiObject(brush);
    // A solid brush from the parent wins over the DC's background colour. A hollow brush, a stale
    // handle or no answer falls back to that colour.
    const QRgb base
        = (fill && fill->kind == GdiData::Kind::Brush && !fill->hollow) ? fill->colour.rgb() : ToQRgb(dc.GetBkColor());
    const QRgb text = ToQRgb(dc.GetTextColor());
    // This runs inside every paint, and setting a palette asks for another paint; without this
    // test the widget would repaint without end.
    if (base == m_base && text == m_text)
        return;
    m_base = base;
    m_text = text;
    // Starts from the widget's present palette, so that roles not set below, such as the
    // highlight, are kept.
    QPalette palette = m_widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // A disabled control greys its text whatever colour the parent chose, as the desktop's do.
        const QColor groupText(group == QPalette::Disabled ? ToQRgb(GetSysColor(COLOR_GRAYTEXT)) : text);
        palette.setColor(group, QPalette::Base, QColor(base));
        palette.setColor(group, QPalette::Window, QColor(base));
        palette.setColor(group, QPalette::Text, groupText);
        palette.setColor(group, QPalette::WindowText, groupText);
        palette.setColor(group, QPalette::ButtonText, groupText);
    }
    m_widget->setPalette(palette);
}

bool ForwardInputToWidget(UINT message)
{
    QObject* target = t_input.target;
    const QEvent* event = t_input.event;
    if (!target || !event)
        return false;
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    const bool keyMessage
        = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    // One key event can bring several messages, so any key message matches it. Other events need
    // the very message noted: a WM_MOUSEMOVE sent by a handler during a button press forwards
    // nothing.
    if (key ? !keyMessage : t_input.message != message)
        return false;
    // The widget gets a copy, so what it does to the event, such as ignoring it, leaves the
    // original untouched.
    std::unique_ptr<QEvent> copy(event->clone());
    if (key) {
        // The key's characters were typed through WM_CHAR: the widget gets the key without them.
        const auto& original = static_cast<const QKeyEvent&>(*event);
        copy = std::make_unique<QKeyEvent>(original.type(), original.key(), original.modifiers(),
            original.nativeScanCode(), original.nativeVirtualKey(), original.nativeModifiers(), QString(),
            original.isAutoRepeat(), static_cast<quint16>(original.count()));
    }
    // What the widget does with the event (a wheel turn it leaves to its parent) comes back without it.
    const InputScope handedBack(nullptr, nullptr, 0);
    t_forwarding = copy.get();
    QCoreApplication::sendEvent(target, copy.get());
    // An address left here could match a later event, which the filter would then let through as
    // if handed back.
    t_forwarding = nullptr;
    // True says the event was handed over, not that the widget accepted it.
    return true;
}

std::optional<QString> PrimarySelectionText()
{
    return CurrentPrimarySelection()();
}

// Returns the function used until now, so the caller can put it back.
PrimarySelection ReplacePrimarySelection(PrimarySelection selection)
{
    return std::exchange(CurrentPrimarySelection(), std::move(selection));
}

bool KeyTypesCharacters()
{
    const QKeyEvent* event = CurrentKeyEvent();
    // Without a current key event nothing counts as typed, and HandleInput goes on to try
    // forwarding.
    return event && !TypedText(*event).isEmpty();
}

} // namespace mlt::gui::impl
