#include "impl/NonClient.h"

#include "impl/GdiData.h"
#include "impl/HostedControl.h"
#include "impl/MenuPopup.h"
#include "impl/QtConvert.h"
#include "impl/WindowWidget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <optional>

namespace mlt::gui::impl {
namespace {

std::atomic<HWND> g_active{nullptr};

// A press on a caption or sizing part, and the move or resize it became once the pointer moved.
struct NonClientDrag {
    HWND frame = nullptr; // the top-level window
    LRESULT hit = HTNOWHERE;
    QPoint pressedAt;
    QRect startGeometry;
    QSize smallest;
    QSize largest;
    bool started = false;
};
std::optional<NonClientDrag> g_drag;

// The smallest window a user can size, as the desktop's tracking minimum.
constexpr int kMinTrackWidth = 136;
constexpr int kMinTrackHeight = 39;
constexpr int kMaxTrack = 32767;
// How far from a corner along the sizing frame the corner's diagonal resize still reaches.
constexpr int kCornerReach = 12;

const QColor kActiveFrame(52, 86, 131);
const QColor kInactiveFrame(125, 137, 153);
const QColor kCaptionText(255, 255, 255);
const QColor kCloseHot(212, 49, 49);

bool HasCaption(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION;
}

int BorderWidth(DWORD style, DWORD exStyle)
{
    if (style & WS_THICKFRAME)
        return kSizingFrame;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return kDialogFrame;
    return (style & WS_BORDER) ? 1 : 0;
}

int BorderWidth(const Window& window)
{
    return BorderWidth(window.style.Get(), window.exStyle.Get());
}

int CaptionHeight(DWORD style, DWORD exStyle)
{
    if (!HasCaption(style))
        return 0;
    return (exStyle & WS_EX_TOOLWINDOW) ? kToolCaptionHeight : kCaptionHeight;
}

int CaptionHeight(const Window& window)
{
    return CaptionHeight(window.style.Get(), window.exStyle.Get());
}

// The default non-client area around the client area of a top-level window of the styles.
QMargins DefaultFrame(DWORD style, DWORD exStyle, bool menu)
{
    const int border = BorderWidth(style, exStyle);
    const int edge = ((exStyle & WS_EX_CLIENTEDGE) ? 2 : 0) + ((exStyle & WS_EX_STATICEDGE) ? 1 : 0);
    const int top = border + CaptionHeight(style, exStyle) + (menu ? kMenuBarHeight : 0);
    return QMargins(border + edge, top + edge, border + edge, border + edge);
}

// The caption band, in window coordinates.
QRect CaptionRect(const Window& window, QSize size)
{
    const int border = BorderWidth(window);
    return QRect(border, border, size.width() - 2 * border, CaptionHeight(window));
}

// The caption buttons from the right: close, then maximise or restore, then minimise.
QRect CaptionButtonRect(const Window& window, QSize size, LRESULT button)
{
    const DWORD style = window.style.Get();
    if (!HasCaption(style) || !(style & WS_SYSMENU))
        return {};
    const QRect caption = CaptionRect(window, size);
    const bool boxes = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && !(window.exStyle.Get() & WS_EX_TOOLWINDOW);
    int slot = 0;
    if (button == HTMAXBUTTON)
        slot = 1;
    else if (button == HTMINBUTTON)
        slot = 2;
    else if (button != HTCLOSE)
        return {};
    if (slot > 0 && !boxes)
        return {};
    return QRect(
        caption.right() + 1 - (slot + 1) * kCaptionButtonWidth, caption.top(), kCaptionButtonWidth, caption.height());
}

// The sizing edges of a hit-test code.
Qt::Edges EdgesOf(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
    case HTGROWBOX:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

LRESULT SizingHit(QPoint local, QSize size, int border)
{
    const bool left = local.x() < border;
    const bool right = local.x() >= size.width() - border;
    const bool top = local.y() < border;
    const bool bottom = local.y() >= size.height() - border;
    if (!(left || right || top || bottom))
        return HTNOWHERE;
    const bool nearLeft = local.x() < kCornerReach;
    const bool nearRight = local.x() >= size.width() - kCornerReach;
    const bool nearTop = local.y() < kCornerReach;
    const bool nearBottom = local.y() >= size.height() - kCornerReach;
    if ((top && nearLeft) || (left && nearTop))
        return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop))
        return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom))
        return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom))
        return HTBOTTOMRIGHT;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    return top ? HTTOP : HTBOTTOM;
}

QScreen* ScreenOf(const Window& window)
{
    QScreen* screen = window.widget ? window.widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

void DrawButtonGlyph(QPainter& painter, const QRect& button, LRESULT kind, bool maximised)
{
    const QPoint centre = button.center();
    painter.setPen(QPen(kCaptionText, 1));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case HTCLOSE:
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(kCaptionText, 1.4));
        painter.drawLine(QPointF(centre.x() - 4.5, centre.y() - 4.5), QPointF(centre.x() + 4.5, centre.y() + 4.5));
        painter.drawLine(QPointF(centre.x() - 4.5, centre.y() + 4.5), QPointF(centre.x() + 4.5, centre.y() - 4.5));
        painter.setRenderHint(QPainter::Antialiasing, false);
        break;
    case HTMAXBUTTON:
        if (maximised) {
            painter.drawRect(centre.x() - 4, centre.y() - 2, 7, 7);
            painter.drawLine(centre.x() - 2, centre.y() - 4, centre.x() + 5, centre.y() - 4);
            painter.drawLine(centre.x() + 5, centre.y() - 4, centre.x() + 5, centre.y() + 3);
        } else {
            painter.drawRect(centre.x() - 5, centre.y() - 5, 10, 10);
        }
        break;
    case HTMINBUTTON:
        painter.drawLine(centre.x() - 5, centre.y() + 1, centre.x() + 5, centre.y() + 1);
        break;
    default:
        break;
    }
}

void DrawCaption(QPainter& painter, const Window& window, QSize size, const QColor& frame)
{
    const QRect caption = CaptionRect(window, size);
    if (caption.height() <= 0)
        return;
    painter.fillRect(caption, frame);
    const bool maximised = (window.style.Get() & WS_MAXIMIZE) != 0;
    int textRight = caption.right();
    for (const LRESULT button : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
        const QRect rect = CaptionButtonRect(window, size, button);
        if (rect.isEmpty())
            continue;
        textRight = std::min(textRight, rect.left() - 1);
        if (window.hotButton == button || window.pressedButton == button) {
            QColor hot = button == HTCLOSE ? kCloseHot : frame.lighter(window.pressedButton == button ? 150 : 130);
            painter.fillRect(rect, hot);
        }
        DrawButtonGlyph(painter, rect, button, maximised);
    }
    QFont font = SystemFont()->font;
    painter.setFont(font);
    painter.setPen(kCaptionText);
    const QRect text(caption.left() + 10, caption.top(), textRight - caption.left() - 14, caption.height());
    const QString title
        = painter.fontMetrics().elidedText(ToQString(window.text.Get()), Qt::ElideRight, std::max(0, text.width()));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

// A child's edges: a plain border, a sunken client edge, a static edge.
void DrawEdges(QPainter& painter, const Window& window, QSize size)
{
    const QRect r(QPoint(0, 0), size); // right() and bottom() are the last pixels
    int offset = 0;
    const auto line = [&](COLORREF topLeft, COLORREF bottomRight) {
        const QRect edge = r.adjusted(offset, offset, -offset, -offset);
        painter.setPen(ToQColor(topLeft));
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(ToQColor(bottomRight));
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
        ++offset;
    };
    const DWORD exStyle = window.exStyle.Get();
    if (window.style.Get() & WS_BORDER)
        line(GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    if (exStyle & WS_EX_CLIENTEDGE) {
        line(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        line(RGB(105, 105, 105), GetSysColor(COLOR_BTNFACE));
    }
    if (exStyle & WS_EX_STATICEDGE)
        line(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// Changes the toolkit's window state on the layer's behalf (not the window manager's).
void SetState(Window& window, Qt::WindowStates state)
{
    if (!window.widget || window.widget->windowState() == state)
        return;
    window.layerChangesState = true;
    window.widget->setWindowState(state);
    window.layerChangesState = false;
}

// The geometry a sizing drag gives: the edges it holds follow the pointer, within the tracking limits.
QRect Resized(const NonClientDrag& drag, QPoint delta)
{
    const Qt::Edges edges = EdgesOf(drag.hit);
    const QRect start = drag.startGeometry;
    QRect rect = start;
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        const int width = std::clamp(start.width() + ((edges & Qt::LeftEdge) ? -delta.x() : delta.x()),
            drag.smallest.width(), drag.largest.width());
        rect.setWidth(width);
        if (edges & Qt::LeftEdge)
            rect.moveLeft(start.left() + start.width() - width);
    }
    if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        const int height = std::clamp(start.height() + ((edges & Qt::TopEdge) ? -delta.y() : delta.y()),
            drag.smallest.height(), drag.largest.height());
        rect.setHeight(height);
        if (edges & Qt::TopEdge)
            rect.moveTop(start.top() + start.height() - height);
    }
    return rect;
}

UINT SizeKindOf(DWORD style)
{
    if (style & WS_MINIMIZE)
        return SIZE_MINIMIZED;
    return (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

} // namespace

QRect MenuBarRect(const Window& window, QSize size)
{
    if (window.IsChild() || !window.menuBar.Get())
        return {};
    const int border = BorderWidth(window);
    return QRect(border, border + CaptionHeight(window), size.width() - 2 * border, kMenuBarHeight);
}

void DefaultNcCalcSize(const Window& window, RECT& rect)
{
    const QMargins frame
        = DefaultFrame(window.style.Get(), window.exStyle.Get(), !window.IsChild() && window.menuBar.Get());
    rect.left += frame.left();
    rect.top += frame.top();
    rect.right -= frame.right();
    rect.bottom -= frame.bottom();
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
}

void RecalcFrame(Window& window)
{
    if (window.IsChild())
        return;
    const QRect rect = window.widget ? window.widget->geometry() : window.geometry.Get();
    WINDOWPOS position{window.handle, nullptr, rect.x(), rect.y(), rect.width(), rect.height(), 0};
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = ToRect(rect);
    params.rgrc[1] = params.rgrc[0];
    params.rgrc[2] = params.rgrc[0];
    params.lppos = &position;
    Deliver(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    const RECT& client = params.rgrc[0];
    const QMargins insets(std::max(0, static_cast<int>(client.left) - rect.left()),
        std::max(0, static_cast<int>(client.top) - rect.top()),
        std::max(0, rect.left() + rect.width() - static_cast<int>(client.right)),
        std::max(0, rect.top() + rect.height() - static_cast<int>(client.bottom)));
    if (insets != window.frameInsets.Get()) {
        window.frameInsets.Set(insets);
        InvalidateFrame(window);
    }
}

void ResizeFrameSurface(Window& window)
{
    const QSize size = window.geometry.Get().size().expandedTo(QSize(0, 0));
    // At the screen's device pixel ratio, as the client surface.
    const qreal ratio = window.widget ? window.widget->devicePixelRatioF() : 1.0;
    Surface& surface = *window.frameSurface;
    std::lock_guard lock(surface.mutex);
    if (window.Insets().isNull()) {
        surface.image = QImage(); // the client surface is the whole window
        return;
    }
    if (LogicalSize(surface.image) == size && surface.image.devicePixelRatio() == ratio)
        return;
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(240, 240, 240));
    surface.image = std::move(image);
    window.frameInvalid = true;
}

void InvalidateFrame(Window& window)
{
    window.frameInvalid = true;
    if (window.widget && !window.Insets().isNull())
        window.widget->update();
}

void PaintFrame(Window& window)
{
    if (!window.frameInvalid || window.Insets().isNull())
        return;
    window.frameInvalid = false;
    Deliver(window, WM_NCPAINT, 1, 0);
    // A hosted control's owner draws its frame when the control paints: it paints after its edges.
    if (dynamic_cast<const HostedControl*>(window.control.get()))
        InvalidateWindow(window, false);
}

void DefaultNcPaint(Window& window)
{
    Surface& surface = *window.frameSurface;
    std::lock_guard lock(surface.mutex);
    if (surface.image.isNull())
        return;
    const QSize size = LogicalSize(surface.image);
    QPainter painter(&surface.image);
    const QMargins insets = window.Insets();
    // Only the non-client area: the client surface covers the rest.
    painter.setClipRegion(QRegion(QRect(QPoint(0, 0), size)) - QRect(QPoint(0, 0), size).marginsRemoved(insets));
    if (window.IsChild()) {
        painter.fillRect(QRect(QPoint(0, 0), size), ToQColor(GetSysColor(COLOR_BTNFACE)));
        DrawEdges(painter, window, size);
        return;
    }
    const QColor frame = window.frameActive ? kActiveFrame : kInactiveFrame;
    painter.fillRect(QRect(QPoint(0, 0), size), frame);
    DrawCaption(painter, window, size, frame);
    PaintMenuBar(painter, window);
    const DWORD exStyle = window.exStyle.Get();
    if (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
        RECT inner = ToRect(QRect(QPoint(0, 0), size));
        const int border = BorderWidth(window);
        inner.left += border;
        inner.top += border + CaptionHeight(window);
        inner.right -= border;
        inner.bottom -= border;
        painter.translate(inner.left, inner.top);
        DrawEdges(painter, window, ToQRect(inner).size());
    }
}

LRESULT DefaultNcHitTest(const Window& window, QPoint screen)
{
    const QRect rect = WindowRectOnScreen(window);
    // A point outside the window reaches it only while a press that began inside holds the pointer.
    if (!rect.contains(screen))
        return HTCLIENT;
    const QMargins insets = window.Insets();
    if (rect.marginsRemoved(insets).contains(screen))
        return HTCLIENT;
    if (window.IsChild())
        return HTBORDER;
    const QPoint local = screen - rect.topLeft();
    const DWORD style = window.style.Get();
    const int border = BorderWidth(window);
    if ((style & WS_THICKFRAME) && !(style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        if (const LRESULT sizing = SizingHit(local, rect.size(), border); sizing != HTNOWHERE)
            return sizing;
    }
    if (MenuBarRect(window, rect.size()).contains(local))
        return HTMENU;
    if (CaptionRect(window, rect.size()).contains(local)) {
        for (const LRESULT button : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
            if (CaptionButtonRect(window, rect.size(), button).contains(local))
                return button;
        }
        return HTCAPTION;
    }
    if (border > 0 && SizingHit(local, rect.size(), border) != HTNOWHERE)
        return HTBORDER;
    return HTNOWHERE;
}

bool IsSizingHit(LRESULT hit)
{
    return EdgesOf(hit) != Qt::Edges();
}

void StartNonClientDrag(Window& window, LRESULT hit, QPoint pressedAt)
{
    if (GetKeyState(VK_LBUTTON) >= 0)
        return;
    WindowPtr frame = window.shared_from_this();
    while (frame && frame->IsChild())
        frame = FindWindowPtr(frame->parent);
    if (!frame || !frame->widget || (frame->style.Get() & (WS_MAXIMIZE | WS_MINIMIZE)))
        return;
    NonClientDrag drag;
    drag.frame = frame->handle;
    drag.hit = hit;
    drag.pressedAt = pressedAt;
    drag.startGeometry = frame->widget->geometry();
    if (IsSizingHit(hit)) {
        const MINMAXINFO info = QueryMinMaxInfo(*frame);
        drag.smallest = QSize(
            std::max(1, static_cast<int>(info.ptMinTrackSize.x)), std::max(1, static_cast<int>(info.ptMinTrackSize.y)));
        drag.largest = QSize(std::max(drag.smallest.width(), static_cast<int>(info.ptMaxTrackSize.x)),
            std::max(drag.smallest.height(), static_cast<int>(info.ptMaxTrackSize.y)));
    }
    g_drag = drag;
}

bool TrackNonClientDrag(bool move, QPoint global)
{
    if (!g_drag)
        return false;
    NonClientDrag& drag = *g_drag;
    const WindowPtr frame = FindWindowPtr(drag.frame);
    if (!frame || !frame->widget || !move) {
        // A press or release ends it; one that never became a drag was a click, and goes on as one.
        const bool started = drag.started;
        if (started && frame && frame->widget)
            GrabPointer(frame->widget, false);
        g_drag.reset();
        return started;
    }
    const QPoint delta = global - drag.pressedAt;
    if (!drag.started) {
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return false;
        drag.started = true;
        // The move or resize takes the mouse, as the desktop's own loop does: a capture set at the press ends.
        SetCaptureWindow(nullptr);
        if (HasRealWindows() && frame->widget->windowHandle()) {
            QWindow& handle = *frame->widget->windowHandle();
            if (drag.hit == HTCAPTION ? handle.startSystemMove() : handle.startSystemResize(EdgesOf(drag.hit))) {
                g_drag.reset(); // the window manager has it now
                return true;
            }
        }
        GrabPointer(frame->widget, true);
    }
    frame->widget->setGeometry(drag.hit == HTCAPTION ? drag.startGeometry.translated(delta) : Resized(drag, delta));
    return true;
}

LRESULT DefaultNcButtonDown(Window& window, LRESULT hit, QPoint pressedAt)
{
    if (hit == HTMENU) {
        const QPoint local = pressedAt - WindowRectOnScreen(window).topLeft();
        const std::vector<QRect> items = MenuBarItemRects(window);
        const auto item = std::find_if(items.begin(), items.end(), [&](const QRect& r) { return r.contains(local); });
        if (item != items.end())
            TrackMenuBar(window, static_cast<int>(item - items.begin()), false);
    } else if (hit == HTCAPTION || IsSizingHit(hit)) {
        StartNonClientDrag(window, hit, pressedAt);
    } else if (hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON) {
        window.pressedButton = hit;
        InvalidateFrame(window);
    }
    return 0;
}

LRESULT DefaultNcButtonUp(Window& window, LRESULT hit)
{
    const LRESULT pressed = window.pressedButton;
    if (!pressed)
        return 0;
    window.pressedButton = HTNOWHERE;
    InvalidateFrame(window);
    if (hit != pressed)
        return 0;
    UINT command = SC_CLOSE;
    if (hit == HTMINBUTTON)
        command = SC_MINIMIZE;
    else if (hit == HTMAXBUTTON)
        command = (window.style.Get() & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
    Deliver(window, WM_SYSCOMMAND, command, 0);
    return 0;
}

LRESULT DefaultNcDoubleClick(Window& window, LRESULT hit)
{
    const DWORD style = window.style.Get();
    if (hit == HTCAPTION && !window.IsChild() && (style & WS_MAXIMIZEBOX) && (style & WS_THICKFRAME))
        Deliver(window, WM_SYSCOMMAND, (style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, 0);
    return 0;
}

LRESULT DefaultNcMouseMove(Window& window, LRESULT hit)
{
    const LRESULT hot = (hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON) ? hit : HTNOWHERE;
    if (hot != window.hotButton) {
        window.hotButton = hot;
        InvalidateFrame(window);
    }
    return 0;
}

LRESULT DefaultSysCommand(Window& window, WPARAM command, LPARAM lParam)
{
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        ApplyShowCommand(window, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ApplyShowCommand(window, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ApplyShowCommand(window, SW_RESTORE);
        break;
    case SC_CLOSE:
        Deliver(window, WM_CLOSE);
        break;
    case SC_KEYMENU: {
        // Alt with a menu bar item's mnemonic opens that item; F10 the first.
        const auto character = static_cast<char16_t>(lParam);
        const int item = character ? MenuBarItemForMnemonic(window, character) : 0;
        if (window.menuBar.Get() && item >= 0)
            TrackMenuBar(window, item, true);
        break;
    }
    default:
        break;
    }
    return 0;
}

LRESULT DefaultSystemKey(Window& window, UINT message, WPARAM key)
{
    if (message == WM_SYSKEYDOWN && key != VK_F10)
        return 0;
    WindowPtr frame = window.shared_from_this();
    while (frame && frame->IsChild())
        frame = FindWindowPtr(frame->parent);
    if (frame)
        Deliver(*frame, WM_SYSCOMMAND, SC_KEYMENU, message == WM_SYSCHAR ? static_cast<LPARAM>(key) : 0);
    return 0;
}

LRESULT DefaultNcActivate(Window& window, bool active)
{
    window.frameActive = active;
    if (!active)
        window.hotButton = HTNOWHERE;
    InvalidateFrame(window);
    return TRUE;
}

void ApplyShowCommand(Window& window, int command)
{
    if (!window.widget)
        return;
    if (command == SW_HIDE) {
        ShowWindowNow(window, false, false);
        return;
    }
    const bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE
        && command != SW_MINIMIZE;
    if (!window.IsChild()) {
        const Qt::WindowStates state = window.widget->windowState();
        switch (command) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            SetState(window, state | Qt::WindowMinimized);
            break;
        case SW_MAXIMIZE:
            ApplySizeLimits(window);
            SetState(window, (state & ~Qt::WindowMinimized) | Qt::WindowMaximized);
            break;
        case SW_RESTORE: {
            const QRect normal = window.widget->normalGeometry();
            const bool fromMaximised = !(state & Qt::WindowMinimized) && (state & Qt::WindowMaximized);
            SetState(window,
                (state & Qt::WindowMinimized) ? (state & ~Qt::WindowMinimized) : (state & ~Qt::WindowMaximized));
            if (fromMaximised && window.widget->windowHandle())
                window.widget->windowHandle()->setGeometry(normal);
            break;
        }
        case SW_SHOWNORMAL:
            SetState(window, state & ~(Qt::WindowMinimized | Qt::WindowMaximized));
            break;
        default:
            break;
        }
    }
    ShowWindowNow(window, true, activate);
    // Without a window manager nobody places a maximised window: once it shows, the layer asks for the work area
    // itself, where a window manager puts a frameless window too. Asked of the toolkit's window, so that the
    // widget keeps the geometry from before the maximise for the restore.
    const QScreen* screen = ScreenOf(window);
    if (command == SW_MAXIMIZE && !window.IsChild() && screen && window.widget->windowHandle())
        window.widget->windowHandle()->setGeometry(screen->availableGeometry());
}

void ApplyWindowState(Window& window)
{
    if (!window.widget || window.IsChild())
        return;
    const Qt::WindowStates state = window.widget->windowState();
    const DWORD before = window.style.Get();
    DWORD after = before & ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (state & Qt::WindowMinimized)
        after |= WS_MINIMIZE;
    else if (state & Qt::WindowMaximized)
        after |= WS_MAXIMIZE;
    if (after == before)
        return;
    window.style.Set(after);
    InvalidateFrame(window);
    if (!window.layerChangesState) {
        // The window manager changed it (the task bar, a key of the desktop): the window hears of it as of its
        // own system command, whose default then finds the state already made.
        UINT command = SC_RESTORE;
        if (after & WS_MINIMIZE)
            command = SC_MINIMIZE;
        else if (after & WS_MAXIMIZE)
            command = SC_MAXIMIZE;
        Deliver(window, WM_SYSCOMMAND, command, 0);
    }
    // Minimising and coming back from it keep the size: WM_SIZE says so here. A maximise or restore that
    // changes the size sends it with the new size.
    if ((before ^ after) & WS_MINIMIZE) {
        const QSize client = window.clientSize.Get();
        if (after & WS_MINIMIZE)
            Deliver(window, WM_SIZE, SIZE_MINIMIZED, 0);
        else
            Deliver(window, WM_SIZE, SizeKindOf(after), MAKELPARAM(client.width(), client.height()));
    }
}

UINT SizeKind(const Window& window)
{
    return SizeKindOf(window.style.Get());
}

void ApplyActivation(Window& window, bool active)
{
    const HWND before = g_active.load();
    if (active)
        g_active = window.handle;
    else if (before == window.handle)
        g_active = nullptr;
    Deliver(window, WM_NCACTIVATE, active ? TRUE : FALSE, 0);
    Deliver(window, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
}

HWND ActiveWindow()
{
    return g_active;
}

MINMAXINFO QueryMinMaxInfo(Window& window)
{
    MINMAXINFO info{};
    if (const QScreen* screen = ScreenOf(window)) {
        const QRect area = screen->availableGeometry();
        info.ptMaxSize = POINT{area.width(), area.height()};
        info.ptMaxPosition = POINT{area.x() - screen->geometry().x(), area.y() - screen->geometry().y()};
    }
    info.ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
    info.ptMaxTrackSize = POINT{kMaxTrack, kMaxTrack};
    Deliver(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

void ApplySizeLimits(Window& window)
{
    if (!window.widget || window.IsChild() || !(window.style.Get() & WS_THICKFRAME))
        return;
    const MINMAXINFO info = QueryMinMaxInfo(window);
    const QSize smallest(
        std::max(0, static_cast<int>(info.ptMinTrackSize.x)), std::max(0, static_cast<int>(info.ptMinTrackSize.y)));
    const QSize largest(std::clamp(static_cast<int>(info.ptMaxTrackSize.x), smallest.width(), kMaxTrack),
        std::clamp(static_cast<int>(info.ptMaxTrackSize.y), smallest.height(), kMaxTrack));
    window.widget->setMinimumSize(smallest);
    window.widget->setMaximumSize(largest);
}

void ApplyFullScreen(Window& window)
{
    if (!window.widget || window.IsChild() || (window.style.Get() & (WS_CAPTION | WS_THICKFRAME)))
        return;
    const QRect rect = window.geometry.Get();
    bool coversScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        coversScreen = coversScreen || screen->geometry() == rect;
    const Qt::WindowStates state = window.widget->windowState();
    if (coversScreen != ((state & Qt::WindowFullScreen) != 0))
        SetState(window, coversScreen ? (state | Qt::WindowFullScreen) : (state & ~Qt::WindowFullScreen));
}

} // namespace mlt::gui::impl

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    const QMargins frame = mlt::gui::impl::DefaultFrame(style, exStyle, menu && !(style & WS_CHILD));
    rect->left -= frame.left();
    rect->top -= frame.top();
    rect->right += frame.right();
    rect->bottom += frame.bottom();
    return TRUE;
}
