#include "impl/HostedControl.h"

#include "DC.h"
#include "Sync.h"
#include "impl/GdiData.h"
#include "impl/Hosted.h"
#include "impl/KeyInput.h"
#include "impl/QtConvert.h"
#include "impl/WindowWidget.h"

#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace mlt::gui::impl {
namespace {

// The toolkit event whose messages are being handled now, and the widget it came to.
struct CurrentInput {
    QPointer<QObject> target;
    const QEvent* event = nullptr;
    UINT message = 0;
};
thread_local CurrentInput t_input;
// The event being handed back to its widget: the filter lets it through.
thread_local const QEvent* t_forwarding = nullptr;

class InputScope {
public:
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
    explicit InputFilter(HWND window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event == t_forwarding)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const InputScope scope(watched, event, 0);
            DispatchKeyEvent(m_window, *static_cast<QKeyEvent*>(event));
            return true;
        }
        case QEvent::InputMethod:
            return ComposedText(watched, *static_cast<QInputMethodEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return Mouse(watched, *static_cast<QMouseEvent*>(event));
        case QEvent::Wheel:
            return Wheel(watched, *static_cast<QWheelEvent*>(event));
        case QEvent::Paint:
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
    // An input method's committed text arrives as WM_CHAR, one for each UTF-16 unit; its preedit stays the
    // widget's own.
    bool ComposedText(QObject* watched, QInputMethodEvent& event)
    {
        if (event.commitString().isEmpty() || event.replacementLength() != 0)
            return false;
        QInputMethodEvent preedit(event.preeditString(), event.attributes());
        t_forwarding = &preedit;
        QCoreApplication::sendEvent(watched, &preedit);
        t_forwarding = nullptr;
        const InputScope scope(watched, &event, WM_CHAR);
        DispatchComposedText(m_window, event.commitString());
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
        m_widget->removeEventFilter(m_filter.get());
        for (QWidget* child : m_widget->findChildren<QWidget*>())
            child->removeEventFilter(m_filter.get());
    }
}

void HostedControl::Host(Window& window, QWidget* widget)
{
    m_widget = widget;
    m_filter = std::make_unique<InputFilter>(window.handle);
    widget->installEventFilter(m_filter.get());
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isWindow())
            child->installEventFilter(m_filter.get());
    }
    window.widget->setFocusProxy(widget);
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
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
        ForwardInputToWidget(message);
        return 0;
    case WM_MOUSEWHEEL:
        return ForwardInputToWidget(message) ? 0 : DefaultProcedure(window, message, wParam, lParam);
    default:
        return std::nullopt;
    }
}

void HostedControl::Notify(Window& window, WORD code)
{
    Deliver(window.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window.id), code),
        reinterpret_cast<LPARAM>(window.handle));
}

void HostedControl::ApplyFont(Window& window)
{
    if (m_widget)
        ApplyWindowFont(window, *m_widget);
}

bool HostedControl::LooksStatic(const Window& window) const
{
    return (window.style.Get() & WS_DISABLED) != 0;
}

void HostedControl::ApplyParentColours(Window& window)
{
    if (!m_widget)
        return;
    const bool asStatic = LooksStatic(window);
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
    const QRgb base
        = (fill && fill->kind == GdiData::Kind::Brush && !fill->hollow) ? fill->colour.rgb() : ToQRgb(dc.GetBkColor());
    const QRgb text = ToQRgb(dc.GetTextColor());
    if (base == m_base && text == m_text)
        return;
    m_base = base;
    m_text = text;
    QPalette palette = m_widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(base));
        palette.setColor(group, QPalette::Window, QColor(base));
        palette.setColor(group, QPalette::Text, QColor(text));
        palette.setColor(group, QPalette::WindowText, QColor(text));
        palette.setColor(group, QPalette::ButtonText, QColor(text));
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
    if (key ? !keyMessage : t_input.message != message)
        return false;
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
    t_forwarding = nullptr;
    return true;
}

bool KeyTypesCharacters()
{
    const QKeyEvent* event = CurrentKeyEvent();
    return event && !TypedText(*event).isEmpty();
}

} // namespace mlt::gui::impl
