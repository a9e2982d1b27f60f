/*
 * Runs menus modally: opens pop-up windows for a menu or a menu bar item, works them by mouse and
 * keyboard, and yields the chosen command, or 0 for none. TrackMenu and TrackMenuBar each put a
 * MenuTracker on the stack; while it lives, g_tracker points to it and MenuPopupProcedure hands it
 * the pop-ups' messages. The tracker keeps the open menus as a stack of levels, deepest last, and
 * waits in a nested event loop until Finish is called. Its destructor closes the windows before
 * the command goes to the owner. The drawing and measuring helpers on top serve pop-ups and the
 * menu bar.
 */
#include "impl/MenuPopup.h"

#include "DC.h"
#include "impl/GdiData.h"
#include "impl/MenuData.h"
#include "impl/NonClient.h"
#include "impl/QtConvert.h"
#include "impl/WindowWidget.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <optional>

namespace mlt::gui::impl {
namespace {

// The look of the items the window layer draws itself.
constexpr int kPadding = 2; // frame and gap around the items
// The least height of a text item; LayerItemSize makes it taller for a large font.
constexpr int kItemHeight = 24;
constexpr int kSeparatorHeight = 9;
// Kept free at the left of each item, checked or not, so that the labels line up.
constexpr int kCheckColumn = 26;
constexpr int kArrowColumn = 22;
constexpr int kAcceleratorGap = 28;
constexpr int kMenuBarItemPadding = 9;
constexpr int kSubmenuDelay = 300; // milliseconds the pointer rests on a pop-up item before it opens
// The key of the delay timer in the pop-up's timers, and the wParam by which Handle knows its
// WM_TIMER.
constexpr UINT_PTR kSubmenuTimer = 1;

const QColor kMenuBackground(249, 249, 249);
const QColor kMenuFrame(160, 160, 160);
const QColor kMenuSelection(204, 222, 245);
const QColor kMenuSelectionFrame(132, 172, 221);
const QColor kMenuText(0, 0, 0);
const QColor kMenuGreyText(145, 145, 145);
const QColor kMenuSeparator(215, 215, 215);
const QColor kMenuBarBackground(245, 246, 248);

// Measuring and drawing must both use this font, or the texts would not fit the widths computed
// for them.
const QFont& MenuFont()
{
    return SystemFont()->font;
}

// The label and the accelerator text of an item ("&Open\tCtrl+O").
std::pair<QString, QString> LabelParts(const CString& text)
{
    const QString whole = ToQString(text);
    const qsizetype tab = whole.indexOf(QChar('\t'));
    // Only the first tab splits the text; without a tab the accelerator is empty.
    return tab < 0 ? std::pair(whole, QString()) : std::pair(whole.left(tab), whole.mid(tab + 1));
}

// The character after the item's mnemonic mark ('&'), lower-cased; 0 for none.
char16_t MnemonicOf(const CString& text)
{
    const QString label = LabelParts(text).first;
    // Stops one short of the end, so label[i + 1] is valid and a trailing '&' counts as no mark.
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != QChar('&'))
            continue;
        if (label[i + 1] != QChar('&'))
            return label[i + 1].toLower().unicode();
        // "&&" stands for a plain ampersand, so both characters are passed over: "A&&B&C" gives
        // 'c', not '&' or 'b'.
        ++i;
    }
    return 0;
}

// Greyed items can be selected too: they take the highlight, and Choose is what keeps them from
// ending the menu.
bool IsSelectable(const MenuItem& item)
{
    return !item.IsSeparator();
}

bool IsEnabled(const MenuItem& item)
{
    return !(item.flags & (MF_GRAYED | MF_DISABLED));
}

// Antialiasing is on only for the slanted strokes and goes off again, so that the straight frames
// and lines drawn next stay sharp.
void DrawCheck(QPainter& painter, const QRect& column, const QColor& colour)
{
    const QPoint c = column.center();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 1.6));
    painter.drawPolyline(
        QPolygonF({QPointF(c.x() - 4, c.y()), QPointF(c.x() - 1, c.y() + 3), QPointF(c.x() + 4, c.y() - 3)}));
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void DrawArrow(QPainter& painter, const QRect& item, const QColor& colour)
{
    // The arrow is 4 pixels wide from here, so its tip lies 8 pixels inside the item's right edge,
    // within kArrowColumn.
    const int x = item.right() - 12;
    const int y = item.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(QPolygon({QPoint(x, y - 4), QPoint(x + 4, y), QPoint(x, y + 4)}));
    // A brush left set would fill the next selection frame drawn with drawRect.
    painter.setBrush(Qt::NoBrush);
}

// An item the window layer draws: its check, label, accelerator and pop-up arrow.
void DrawLayerItem(QPainter& painter, const MenuItem& item, const QRect& rect, bool selected, bool mnemonics)
{
    if (item.IsSeparator()) {
        painter.setPen(kMenuSeparator);
        const int y = rect.center().y();
        painter.drawLine(rect.left() + kCheckColumn, y, rect.right() - 4, y);
        return;
    }
    if (selected) {
        painter.fillRect(rect.adjusted(1, 0, -1, 0), kMenuSelection);
        painter.setPen(kMenuSelectionFrame);
        // drawRect's outline reaches one pixel past the rectangle's width and height; the smaller
        // rectangle puts it on the edge of the fill above.
        painter.drawRect(rect.adjusted(1, 0, -2, -1));
    }
    const QColor text = IsEnabled(item) ? kMenuText : kMenuGreyText;
    if (item.flags & MF_CHECKED)
        DrawCheck(painter, QRect(rect.left(), rect.top(), kCheckColumn, rect.height()), text);
    const auto [label, accelerator] = LabelParts(item.text);
    painter.setPen(text);
    painter.setFont(MenuFont());
    // Label and accelerator share this rectangle, one aligned left and one right; the gap added in
    // LayerItemSize keeps them apart.
    const QRect textRect = rect.adjusted(kCheckColumn, 0, -kArrowColumn, 0);
    // Both mnemonic flags take the '&' out of the text; they differ only in whether the underline
    // is drawn.
    painter.drawText(textRect,
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine
            | (mnemonics ? Qt::TextShowMnemonic : Qt::TextHideMnemonic),
        label);
    if (!accelerator.isEmpty())
        painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, accelerator);
    if (item.Popup())
        DrawArrow(painter, rect, text);
}

// The room an item needs. A label of 60 pixels with an accelerator of 40 needs 26 + 60 + 22 + 28 +
// 40 = 176. Open later stretches the items to the widest one, so a separator's width is only a
// minimum.
QSize LayerItemSize(const MenuItem& item)
{
    if (item.IsSeparator())
        return QSize(kCheckColumn + kArrowColumn, kSeparatorHeight);
    const QFontMetrics metrics(MenuFont());
    const auto [label, accelerator] = LabelParts(item.text);
    int width = kCheckColumn + metrics.horizontalAdvance(QString(label).remove(QChar('&'))) + kArrowColumn;
    if (!accelerator.isEmpty())
        width += kAcceleratorGap + metrics.horizontalAdvance(accelerator);
    // With a font 20 pixels high the item becomes 28 high; up to 16 it stays at 24.
    return QSize(width, std::max(kItemHeight, metrics.height() + 8));
}

// Where a pop-up of the size goes: at the point as the alignment flags say, kept on the screen (turned to the
// other side of the point, or of the item that opened it, where it would not fit).
QPoint PlacePopup(QSize size, QPoint at, UINT flags, const QRect& opener)
{
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the area is the pop-up's own rectangle at the point, so the checks below
    // leave it there.
    const QRect area = screen ? screen->availableGeometry() : QRect(at, size);
    QPoint place = at;
    // Left and top alignment have the value 0 and cannot be tested; they are what remains when no
    // other flag is set.
    if (flags & TPM_RIGHTALIGN)
        place.rx() -= size.width();
    else if (flags & TPM_CENTERALIGN)
        place.rx() -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN)
        place.ry() -= size.height();
    else if (flags & TPM_VCENTERALIGN)
        place.ry() -= size.height() / 2;
    // QRect::right() is the last column inside, hence the + 1. On a screen 1920 wide, a pop-up of
    // 200 at x 1800 would end at 2000 and moves to 1600; opened by an item whose left edge is
    // 1700, it goes to 1700 - 200 + 2 = 1502.
    if (place.x() + size.width() > area.right() + 1)
        place.setX(opener.isValid() ? opener.left() - size.width() + kPadding : at.x() - size.width());
    // A sub-menu already stands beside its opener, so it only slides up to the screen's bottom
    // edge; others flip above the point.
    if (place.y() + size.height() > area.bottom() + 1)
        place.setY(opener.isValid() ? area.bottom() + 1 - size.height() : at.y() - size.height());
    // Done last, so that a pop-up larger than the screen still shows its left and top edges.
    place.setX(std::max(place.x(), area.left()));
    place.setY(std::max(place.y(), area.top()));
    return place;
}

// An item's text; an owner-drawn one's as the menu that draws it tells.
CString TestTextOf(HMENU menu, const MenuItem& item)
{
    if (!(item.flags & MF_OWNERDRAW))
        return item.text;
    // The cast gives null both when no object is attached and when it does not report texts; the
    // stored text serves then.
    const auto* reporter = dynamic_cast<const ITestControlMenuItems*>(AttachedMenuObject(menu));
    return reporter ? reporter->GetTestControlItemText(item.itemData) : item.text;
}

class MenuTracker;
// The tracking under way, null for none. TrackMenu and TrackMenuBar refuse to start while it is
// set, so there is one tracker at a time.
MenuTracker* g_tracker = nullptr;

// One tracking from its first pop-up to its result. Level n + 1 is the sub-menu opened from an
// item of level n, so closing a level means closing those after it first. Finish only records the
// result and ends the loop; the windows stay until the destructor, so code that is working on a
// level may call it.
class MenuTracker {
public:
    MenuTracker(HWND owner, UINT flags) : m_owner(owner), m_flags(flags) { g_tracker = this; }
    ~MenuTracker()
    {
        // The pop-ups go while g_tracker is still set, so the messages of their destruction still
        // come to Handle.
        CloseFrom(0);
        SetBarItem(-1);
        g_tracker = nullptr;
    }
    MenuTracker(const MenuTracker&) = delete;
    MenuTracker& operator=(const MenuTracker&) = delete;

    // A pop-up menu at the point; the command chosen, 0 for none.
    UINT_PTR TrackPopup(HMENU menu, POINT at)
    {
        // Sent before Open reads the items, so the owner can still change the menu in its handler.
        Notify(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        if (!Open(menu, 0, QPoint(at.x, at.y), QRect()))
            return 0;
        return RunLoop();
    }

    // The pop-up of a menu bar item, the bar's other items one arrow key or pointer move away.
    UINT_PTR TrackBar(HWND frame, HMENU bar, int item, bool keyboard)
    {
        // A frame set here is what makes the left and right keys and the pointer switch between
        // bar items; TrackPopup leaves it null.
        m_bar = frame;
        m_barMenu = bar;
        m_keyboard = keyboard;
        Notify(WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        // A bar item without a pop-up may already have finished with its command, so the result is
        // m_result and not simply 0.
        if (!OpenBarItem(item))
            return m_result;
        return RunLoop();
    }

    // The items of an open pop-up with their client rectangles; nullopt when the window is no open
    // level. Separators are left out, so an index in the result is not a menu position.
    std::optional<std::vector<TestControlItem>> ItemsOf(HWND popup) const
    {
        const std::optional<size_t> depth = LevelOf(popup);
        if (!depth)
            return std::nullopt;
        const Level& level = m_levels[*depth];
        std::vector<TestControlItem> items;
        for (size_t i = 0; i < level.items.size(); ++i) {
            if (level.items[i].IsSeparator())
                continue;
            const MenuItem& item = level.items[i];
            items.push_back(
                {TestTextOf(level.menu, item), ToRect(level.rects[i]), static_cast<int>(i) == level.selected});
        }
        return items;
    }

    LRESULT Handle(Window& popup, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Empty while the window is being created, since Open adds the level afterwards, and while
        // CloseFrom destroys it, since the level is removed first.
        const std::optional<size_t> level = LevelOf(popup.handle);
        switch (message) {
        case WM_PAINT:
            if (level)
                Paint(popup, *level);
            return 0;
        case WM_ERASEBKGND:
            // Nothing to erase: Paint fills the background itself.
            return TRUE;
        case WM_MOUSEMOVE:
            // Mouse handling works in screen coordinates, because the pointer may be over another
            // level or the menu bar than the window that got the message.
            MouseMove(ScreenPoint(popup, lParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            Press(ScreenPoint(popup, lParam));
            return 0;
        case WM_LBUTTONUP:
            Release(ScreenPoint(popup, lParam));
            return 0;
        case WM_RBUTTONUP:
            // The right button chooses only when the caller asked for it with TPM_RIGHTBUTTON.
            if (m_flags & TPM_RIGHTBUTTON)
                Release(ScreenPoint(popup, lParam));
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            Key(static_cast<UINT>(wParam));
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR:
            Character(static_cast<char16_t>(wParam));
            return 0;
        case WM_TIMER:
            if (level && wParam == kSubmenuTimer) {
                // A Qt timer repeats until it is stopped; this one is to open the sub-menu once.
                KillTimer(popup);
                OpenSelectedPopup(*level, false);
            }
            return 0;
        case WM_CLOSE:
            Finish(0);
            return 0;
        case WM_DESTROY:
            // CloseFrom removes a level before it destroys the window, so a level found here lost
            // its window by other means. Its handle is cleared and the whole menu ends without a
            // command.
            if (level) {
                m_levels[*level].window = nullptr;
                Finish(0);
            }
            return 0;
        default:
            return DefaultProcedure(popup, message, wParam, lParam);
        }
    }

private:
    // One open menu. The items are a copy made at opening, so later changes to the menu do not
    // show here; items and rects have the same length, and selected is an index into both or -1.
    struct Level {
        HMENU menu = nullptr;
        std::vector<MenuItem> items;
        std::vector<QRect> rects; // the items in the pop-up's client area
        HWND window = nullptr;
        int selected = -1;
    };

    UINT_PTR RunLoop()
    {
        // An exit() before exec() has no effect on a QEventLoop, so a Finish during the opening
        // would otherwise leave the loop waiting.
        if (!m_done)
            m_loop.exec();
        return m_result;
    }

    // For the messages TPM_NONOTIFY silences. Measuring, drawing and WM_MENUCHAR call Deliver
    // directly, since the menu needs their answers in any case.
    void Notify(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (!(m_flags & TPM_NONOTIFY))
            Deliver(m_owner, message, wParam, lParam);
    }

    void Finish(UINT_PTR command)
    {
        // The first result stands: a later Finish, such as one from a window being destroyed, does
        // not replace a chosen command.
        if (m_done)
            return;
        m_done = true;
        m_result = command;
        m_loop.exit();
    }

    std::optional<size_t> LevelOf(HWND window) const
    {
        for (size_t i = 0; i < m_levels.size(); ++i) {
            if (m_levels[i].window == window)
                return i;
        }
        return std::nullopt;
    }

    static QPoint ScreenPoint(const Window& popup, LPARAM lParam)
    {
        // The coordinates are signed, so a pointer left of or above the pop-up gives negative
        // values and still converts rightly.
        return ClientOriginOnScreen(popup) + QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    }

    // Measures the menu's items (owner-drawn ones through WM_MEASUREITEM) and shows its pop-up.
    bool Open(HMENU menu, int index, QPoint at, const QRect& opener)
    {
        // The owner may fill or change the menu in this message, so the items are read only after
        // it.
        Notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(index, FALSE));
        std::optional<std::vector<MenuItem>> items = MenuItems(menu);
        // The handler may also have ended the tracking, hence the test of m_done.
        if (!items || items->empty() || m_done)
            return false;
        Level level;
        level.menu = menu;
        level.items = std::move(*items);
        int width = 0;
        // The top of the next item. Items of 24, 9 and 24 pixels start at 2, 26 and 35; y ends at
        // 59 and the pop-up is 61 high.
        int y = kPadding;
        {
            const MenuMeasureScope measuring(menu);
            for (const MenuItem& item : level.items) {
                QSize size = LayerItemSize(item);
                if (item.flags & MF_OWNERDRAW) {
                    // The size starts at 0 by 0, which is what an item keeps when nobody answers
                    // the message.
                    MEASUREITEMSTRUCT measure{ODT_MENU, 0, static_cast<UINT>(item.id), 0, 0, item.itemData};
                    Deliver(m_owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
                    size = QSize(static_cast<int>(measure.itemWidth), static_cast<int>(measure.itemHeight));
                }
                // The width is known only after the last item, so it is filled in below.
                level.rects.emplace_back(kPadding, y, 0, size.height());
                width = std::max(width, size.width());
                y += size.height();
            }
        }
        for (QRect& rect : level.rects)
            rect.setWidth(width);
        const QSize size(width + 2 * kPadding, y + kPadding);
        const QPoint place = PlacePopup(size, at, m_flags, opener);
        // CREATESTRUCT has the height before the width and y before x.
        const CREATESTRUCT cs{nullptr, nullptr, nullptr, m_owner, size.height(), size.width(), place.y(), place.x(),
            static_cast<LONG>(WS_POPUP), nullptr, u"#32768", WS_EX_TOOLWINDOW | WS_EX_TOPMOST};
        level.window = CreateWindowFor(nullptr, cs);
        if (!level.window)
            return false;
        // A menu opened by keyboard starts with its first item chosen; it is set directly, so no
        // WM_MENUSELECT goes out for it.
        if (m_keyboard)
            level.selected = NextSelectable(level, -1, 1);
        // May move the levels in memory: a Level reference held by a caller is not valid after
        // Open.
        m_levels.push_back(std::move(level));
        if (const WindowPtr window = FindWindowPtr(m_levels.back().window))
            ShowWindowNow(*window, true, false);
        return true;
    }

    void CloseFrom(size_t depth)
    {
        while (m_levels.size() > depth) {
            const HWND window = m_levels.back().window;
            // Removed before the window is destroyed, so that its WM_DESTROY finds no level and
            // does not end the tracking.
            m_levels.pop_back();
            if (const WindowPtr popup = FindWindowPtr(window))
                DestroyWindowNow(*popup);
        }
    }

    void Invalidate(size_t depth, int item)
    {
        const WindowPtr popup = FindWindowPtr(m_levels[depth].window);
        // Item -1 stands for no selection and has nothing to repaint.
        if (popup && item >= 0)
            InvalidateWindow(*popup, QRegion(m_levels[depth].rects[static_cast<size_t>(item)]), false);
    }

    // Moves the highlight and tells the owner. Selecting the same item again does nothing, so the
    // owner gets no repeated WM_MENUSELECT.
    void Select(size_t depth, int item)
    {
        Level& level = m_levels[depth];
        if (level.selected == item)
            return;
        Invalidate(depth, level.selected);
        level.selected = item;
        Invalidate(depth, item);
        // With no item selected the message carries the id 0 and the flags 0xFFFF.
        Notify(WM_MENUSELECT,
            MAKEWPARAM(static_cast<WORD>(item >= 0 ? level.items[static_cast<size_t>(item)].id : 0),
                static_cast<WORD>(item >= 0 ? level.items[static_cast<size_t>(item)].flags : 0xFFFF)),
            reinterpret_cast<LPARAM>(level.menu));
    }

    // The next item to choose from `from` on (-1: none chosen yet, so the first or the last), past separators.
    static int NextSelectable(const Level& level, int from, int step)
    {
        const int count = static_cast<int>(level.items.size());
        // Places the start just outside the list, so that the first step lands on its first or
        // last item: of 5 items, going up starts at 5 and tries 4.
        if (from < 0)
            from = step > 0 ? -1 : count;
        for (int n = 1; n <= count; ++n) {
            // Wraps at both ends; the added count makes up for C++'s negative remainder: from 0 up
            // among 5 items, -1 becomes 4. The last try is `from` itself, so a lone item finds
            // itself again.
            const int index = ((from + step * n) % count + count) % count;
            if (IsSelectable(level.items[static_cast<size_t>(index)]))
                return index;
        }
        return -1;
    }

    // Opens the pop-up of the level's selected item (when it has one that is not open yet).
    void OpenSelectedPopup(size_t depth, bool selectFirst)
    {
        Level& level = m_levels[depth];
        if (level.selected < 0)
            return;
        // A copy, so that it stays valid while CloseFrom and Open change the levels.
        const MenuItem item = level.items[static_cast<size_t>(level.selected)];
        if (!item.Popup() || !IsEnabled(item))
            return;
        // This sub-menu is open already and stays as it is, with its selection.
        if (m_levels.size() > depth + 1 && m_levels[depth + 1].menu == item.Popup())
            return;
        // Closes a sibling's sub-menu; this level lies below the cut, so the reference to it
        // holds.
        CloseFrom(depth + 1);
        const WindowPtr popup = FindWindowPtr(level.window);
        if (!popup)
            return;
        const QRect opener = level.rects[static_cast<size_t>(level.selected)].translated(ClientOriginOnScreen(*popup));
        const bool keyboard = m_keyboard;
        // Open reads m_keyboard to decide whether to choose the first item, so it is set for this
        // call and put back after it.
        m_keyboard = selectFirst;
        // Two pixels left and up: the sub-menu overlaps its opener a little, and its first item, 2
        // pixels below its top, is level with the opening item.
        Open(item.Popup(), level.selected, QPoint(opener.right() + 1 - kPadding, opener.top() - kPadding), opener);
        m_keyboard = keyboard;
    }

    // The choice of an item: a pop-up opens, an enabled command ends the menu with it.
    void Choose(size_t depth, int index)
    {
        // Nothing is selected, as when Return is pressed before any item was chosen.
        if (index < 0)
            return;
        Select(depth, index);
        const MenuItem& item = m_levels[depth].items[static_cast<size_t>(index)];
        // A greyed pop-up item comes here too; OpenSelectedPopup turns it away. A greyed command
        // does nothing and the menu stays open.
        if (item.Popup())
            OpenSelectedPopup(depth, true);
        else if (IsEnabled(item) && !item.IsSeparator())
            Finish(item.id);
    }

    // The level and item under the point: nullopt outside all pop-ups, index -1 on a pop-up's
    // border.
    std::optional<std::pair<size_t, int>> Locate(QPoint screen) const
    {
        // Deepest first, because a sub-menu overlaps the pop-up it was opened from and lies over
        // it.
        for (size_t depth = m_levels.size(); depth-- > 0;) {
            const WindowPtr popup = FindWindowPtr(m_levels[depth].window);
            if (!popup || !WindowRectOnScreen(*popup).contains(screen))
                continue;
            const QPoint client = screen - ClientOriginOnScreen(*popup);
            const std::vector<QRect>& rects = m_levels[depth].rects;
            for (size_t i = 0; i < rects.size(); ++i) {
                if (rects[i].contains(client))
                    return std::pair(depth, static_cast<int>(i));
            }
            return std::pair(depth, -1);
        }
        return std::nullopt;
    }

    int BarItemAt(QPoint screen) const
    {
        const WindowPtr frame = FindWindowPtr(m_bar);
        if (!frame)
            return -1;
        const std::vector<QRect> rects = MenuBarItemRects(*frame);
        // The bar's rectangles count from the window's corner, not from its client area.
        const QPoint local = screen - WindowRectOnScreen(*frame).topLeft();
        for (size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].contains(local))
                return static_cast<int>(i);
        }
        return -1;
    }

    void MouseMove(QPoint screen)
    {
        // The first move only records the position, so a pop-up appearing under a resting pointer
        // does not arm the menu. The release of the click that opened it then chooses nothing.
        if (m_lastPointer && *m_lastPointer != screen)
            m_armed = true;
        m_lastPointer = screen;
        const std::optional<std::pair<size_t, int>> found = Locate(screen);
        if (!found) {
            const int bar = BarItemAt(screen);
            if (bar >= 0 && bar != m_barItem)
                SwitchBarItem(bar);
            return;
        }
        const auto [depth, index] = *found;
        // On the border, or back on the item whose sub-menu is open, everything stays as it is.
        if (index < 0 || index == m_levels[depth].selected)
            return;
        // The pointer left an open pop-up's item for another: the pop-up closes, the new item's opens shortly.
        if (m_levels.size() > depth + 1)
            CloseFrom(depth + 1);
        Select(depth, index);
        if (const WindowPtr popup = FindWindowPtr(m_levels[depth].window)) {
            // Each newly reached item starts the delay afresh, so passing quickly over several
            // pop-up items opens none of them.
            KillTimer(*popup);
            if (m_levels[depth].items[static_cast<size_t>(index)].Popup())
                SetTimer(*popup);
        }
    }

    void Press(QPoint screen)
    {
        m_armed = true;
        const std::optional<std::pair<size_t, int>> found = Locate(screen);
        if (found) {
            // A pop-up item opens on the press without the delay; a command waits for the release.
            if (found->second >= 0 && m_levels[found->first].items[static_cast<size_t>(found->second)].Popup()) {
                Select(found->first, found->second);
                OpenSelectedPopup(found->first, false);
            }
            return;
        }
        const int bar = BarItemAt(screen);
        if (bar >= 0 && bar != m_barItem) {
            SwitchBarItem(bar);
            return;
        }
        Finish(0); // a press outside the menu (or on its open bar item) leaves it
    }

    void Release(QPoint screen)
    {
        const std::optional<std::pair<size_t, int>> found = Locate(screen);
        // Leaves the menu open when the button goes up outside it, on a border, or before the menu
        // was armed.
        if (!found || found->second < 0 || !m_armed)
            return;
        const MenuItem& item = m_levels[found->first].items[static_cast<size_t>(found->second)];
        // A pop-up item was already dealt with by the press or the timer.
        if (!item.Popup())
            Choose(found->first, found->second);
    }

    void Key(UINT key)
    {
        m_keyboard = true;
        if (m_levels.empty())
            return;
        // Keys go to the deepest open level, whichever pop-up window received them.
        const size_t depth = m_levels.size() - 1;
        Level& level = m_levels[depth];
        switch (key) {
        case VK_DOWN:
        case VK_UP:
            Select(depth, NextSelectable(level, level.selected, key == VK_DOWN ? 1 : -1));
            break;
        case VK_HOME:
            Select(depth, NextSelectable(level, -1, 1));
            break;
        case VK_END:
            Select(depth, NextSelectable(level, -1, -1));
            break;
        case VK_RIGHT:
            // On an item without a sub-menu the key moves along the bar, if there is one;
            // OpenBarItem wraps the index at the ends.
            if (level.selected >= 0 && level.items[static_cast<size_t>(level.selected)].Popup())
                OpenSelectedPopup(depth, true);
            else if (m_bar)
                SwitchBarItem(m_barItem + 1);
            break;
        case VK_LEFT:
            // The sub-menu closes and its parent, with its selection kept, is the deepest level
            // again. `level` is gone after that.
            if (depth > 0)
                CloseFrom(depth);
            else if (m_bar)
                SwitchBarItem(m_barItem - 1);
            break;
        case VK_RETURN:
        case VK_SPACE:
            Choose(depth, level.selected);
            break;
        case VK_ESCAPE:
            // Escape leaves one level at a time, and the whole menu from the first.
            if (depth > 0)
                CloseFrom(depth);
            else
                Finish(0);
            break;
        case VK_MENU:
        case VK_F10:
            Finish(0);
            break;
        default:
            break;
        }
    }

    // A typed character: the item whose mnemonic it is, or the owner's answer to WM_MENUCHAR.
    void Character(char16_t character)
    {
        // Codes below 0x20, such as Return's 0x0D and Escape's 0x1B, are left to Key. The limit
        // also keeps a character from equalling the 0 that MnemonicOf gives for no mark.
        if (m_levels.empty() || character < 0x20)
            return;
        const size_t depth = m_levels.size() - 1;
        Level& level = m_levels[depth];
        const char16_t wanted = QChar(character).toLower().unicode();
        std::vector<int> matches;
        for (size_t i = 0; i < level.items.size(); ++i) {
            const MenuItem& item = level.items[i];
            // Owner-drawn items are passed over; a character meant for one goes to the owner
            // through WM_MENUCHAR below.
            if (!(item.flags & MF_OWNERDRAW) && IsSelectable(item) && MnemonicOf(item.text) == wanted)
                matches.push_back(static_cast<int>(i));
        }
        if (matches.size() == 1) {
            Choose(depth, matches.front());
            return;
        }
        if (!matches.empty()) {
            // Several items share the mnemonic, so the key only walks through them: with matches
            // 1, 4 and 6 and item 4 selected it goes to 6, then round to 1.
            const auto next = std::find_if(matches.begin(), matches.end(), [&](int i) { return i > level.selected; });
            Select(depth, next != matches.end() ? *next : matches.front());
            return;
        }
        const LRESULT answer
            = Deliver(m_owner, WM_MENUCHAR, MAKEWPARAM(character, MF_POPUP), reinterpret_cast<LPARAM>(level.menu));
        const auto index = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(answer)));
        // The low word of the answer is an item's position and cannot be negative, so the upper
        // end is the only check.
        const bool valid = index < static_cast<int>(level.items.size());
        switch (HIWORD(static_cast<std::uintptr_t>(answer))) {
        case MNC_CLOSE:
            Finish(0);
            break;
        case MNC_EXECUTE:
            if (valid)
                Choose(depth, index);
            break;
        case MNC_SELECT:
            if (valid)
                Select(depth, index);
            break;
        default:
            break;
        }
    }

    void Paint(Window& popup, size_t depth)
    {
        // The owner's items are drawn only where the paint goes: so is the rest, or it would wipe them out.
        const QRegion painted = popup.updateRegion;
        // Starting the paint validates the window, which is why the update region was copied
        // before it.
        CPaintDC dc(popup.object.Get());
        const Level& level = m_levels[depth];
        {
            // Held for this block only: the owner draws after it, and DrawOwnerItemArrow takes the
            // same mutex again.
            std::lock_guard lock(popup.surface->mutex);
            QPainter painter(&popup.surface->image);
            painter.setClipRegion(painted);
            const QRect all(QPoint(0, 0), popup.surface->image.size());
            painter.fillRect(all, kMenuBackground);
            painter.setPen(kMenuFrame);
            painter.drawRect(all.adjusted(0, 0, -1, -1));
            for (size_t i = 0; i < level.items.size(); ++i) {
                if (!(level.items[i].flags & MF_OWNERDRAW))
                    DrawLayerItem(
                        painter, level.items[i], level.rects[i], static_cast<int>(i) == level.selected, m_keyboard);
            }
        }
        RequestPresent(popup.handle, popup.ClientRect());
        for (size_t i = 0; i < level.items.size(); ++i) {
            const MenuItem& item = level.items[i];
            if (!(item.flags & MF_OWNERDRAW))
                continue;
            UINT state = 0;
            if (static_cast<int>(i) == level.selected)
                state |= ODS_SELECTED;
            if (item.flags & MF_GRAYED)
                state |= ODS_GRAYED;
            if (item.flags & MF_DISABLED)
                state |= ODS_DISABLED;
            if (item.flags & MF_CHECKED)
                state |= ODS_CHECKED;
            // For a menu item, hwndItem carries the menu's handle. The whole item is drawn each
            // time, so the owner tells a selected one by the state alone.
            DRAWITEMSTRUCT draw{ODT_MENU, 0, static_cast<UINT>(item.id), ODA_DRAWENTIRE, state,
                reinterpret_cast<HWND>(level.menu), dc.m_hDC, ToRect(level.rects[i]), item.itemData};
            Deliver(m_owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
            // After the owner's drawing, which would otherwise cover the arrow.
            if (item.Popup())
                DrawOwnerItemArrow(popup, level.rects[i], state);
        }
    }

    // The owner draws an item's face; the arrow of its sub-menu is the menu's, as on the desktop.
    static void DrawOwnerItemArrow(Window& popup, const QRect& item, UINT state)
    {
        const QColor colour = (state & ODS_SELECTED) ? QColor(ToQRgb(GetSysColor(COLOR_HIGHLIGHTTEXT)))
            : (state & (ODS_GRAYED | ODS_DISABLED))  ? kMenuGreyText
                                                     : kMenuText;
        std::lock_guard lock(popup.surface->mutex);
        QPainter painter(&popup.surface->image);
        DrawArrow(painter, item, colour);
    }

    // Needs a KillTimer first: a second start would overwrite the stored id, and the earlier timer
    // could no longer be stopped.
    static void SetTimer(Window& popup)
    {
        if (popup.widget)
            popup.timers[kSubmenuTimer] = popup.widget->startTimer(kSubmenuDelay);
    }

    static void KillTimer(Window& popup)
    {
        const auto found = popup.timers.find(kSubmenuTimer);
        if (found == popup.timers.end())
            return;
        if (popup.widget)
            popup.widget->killTimer(found->second);
        popup.timers.erase(found);
    }

    // The menu bar.

    void SetBarItem(int item)
    {
        const WindowPtr frame = FindWindowPtr(m_bar);
        m_barItem = item;
        if (!frame)
            return;
        // PaintMenuBar highlights the item with this index; -1 matches none.
        frame->openMenuBarItem = item;
        InvalidateFrame(*frame);
    }

    // True only when a pop-up opened. On false the tracking may have finished with the item's own
    // command, or there was nothing to open.
    bool OpenBarItem(int item)
    {
        const WindowPtr frame = FindWindowPtr(m_bar);
        const std::optional<std::vector<MenuItem>> items = MenuItems(m_barMenu);
        if (!frame || !items || items->empty())
            return false;
        // Wraps an index that went one past either end: of 4 items, -1 becomes 3 and 4 becomes 0.
        item = (item % static_cast<int>(items->size()) + static_cast<int>(items->size()))
            % static_cast<int>(items->size());
        const MenuItem& chosen = (*items)[static_cast<size_t>(item)];
        SetBarItem(item);
        if (!chosen.Popup()) {
            if (IsEnabled(chosen) && !chosen.IsSeparator())
                Finish(chosen.id);
            return false;
        }
        const QRect opener
            = MenuBarItemRects(*frame)[static_cast<size_t>(item)].translated(WindowRectOnScreen(*frame).topLeft());
        // QRect's bottom is the last row inside, so one more is the first row under the bar. No
        // opener is passed, so at the screen's edge the pop-up turns about this point and not to
        // the item's side.
        return Open(chosen.Popup(), item, opener.bottomLeft() + QPoint(0, 1), QRect());
    }

    void SwitchBarItem(int item)
    {
        if (!m_bar)
            return;
        CloseFrom(0);
        // If OpenBarItem finished with a command, this Finish has no effect; otherwise m_result is
        // still 0 and the menu ends without one.
        if (!OpenBarItem(item))
            Finish(m_result);
    }

    HWND m_owner;
    UINT m_flags;
    // The open pop-ups from the first to the deepest; empty for a moment while the bar switches
    // items.
    std::vector<Level> m_levels;
    QEventLoop m_loop;
    bool m_done = false;
    UINT_PTR m_result = 0;
    bool m_keyboard = false; // the keyboard works the menu: mnemonics show, pop-ups open with an item chosen
    bool m_armed = false; // a release chooses only after the pointer moved in the menu or pressed in it
    // Empty until the first move, so that a first position does not count as movement.
    std::optional<QPoint> m_lastPointer;
    HWND m_bar = nullptr;
    HMENU m_barMenu = nullptr;
    int m_barItem = -1;
};

// Ends the tracking with the owner's command as the desktop does: returned, or posted as WM_COMMAND.
BOOL Outcome(HWND owner, UINT flags, UINT_PTR command)
{
    // The caller reads the command from the return value, 0 for none; without this flag the result
    // is TRUE even when nothing was chosen.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(command);
    // Posted, not sent, so the owner handles the command after this call has returned to its
    // message loop.
    if (command)
        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    return TRUE;
}

} // namespace

LRESULT MenuPopupProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_tracker)
        return g_tracker->Handle(window, message, wParam, lParam);
    return DefaultProcedure(window, message, wParam, lParam);
}

BOOL TrackMenu(HMENU menu, UINT flags, POINT at, HWND owner)
{
    if (g_tracker || !MenuExists(menu) || !WindowExists(owner))
        return FALSE;
    // Takes the mouse from whichever window had captured it, so that the pop-ups get its messages.
    SetCaptureWindow(nullptr);
    UINT_PTR command = 0;
    {
        // The block ends the tracker before the outcome: the pop-ups are closed and g_tracker is
        // free again.
        MenuTracker tracker(owner, flags);
        command = tracker.TrackPopup(menu, at);
    }
    // Messages ran during the loop, so the owner may have been destroyed meanwhile.
    return WindowExists(owner) ? Outcome(owner, flags, command) : FALSE;
}

std::optional<std::vector<TestControlItem>> MenuPopupItems(HWND popup)
{
    return g_tracker ? g_tracker->ItemsOf(popup) : std::nullopt;
}

// The bar items' rectangles side by side in window coordinates, for painting, hit testing and
// placing pop-ups alike; empty when the window has no valid menu.
std::vector<QRect> MenuBarItemRects(const Window& window)
{
    std::vector<QRect> rects;
    const std::optional<std::vector<MenuItem>> items = MenuItems(window.menuBar.Get());
    if (!items)
        return rects;
    const QRect bar = MenuBarRect(window, window.geometry.Get().size());
    const QFontMetrics metrics(MenuFont());
    int x = bar.left();
    for (const MenuItem& item : *items) {
        // A label 30 pixels wide takes 30 + 2 * 9 = 48.
        const int width = metrics.horizontalAdvance(ToQString(item.text).remove(QChar('&'))) + 2 * kMenuBarItemPadding;
        rects.emplace_back(x, bar.top(), width, bar.height());
        x += width;
    }
    return rects;
}

void PaintMenuBar(QPainter& painter, const Window& window)
{
    const std::optional<std::vector<MenuItem>> items = MenuItems(window.menuBar.Get());
    const std::vector<QRect> rects = MenuBarItemRects(window);
    if (!items || rects.empty())
        return;
    painter.fillRect(MenuBarRect(window, window.geometry.Get().size()), kMenuBarBackground);
    painter.setFont(MenuFont());
    for (size_t i = 0; i < rects.size(); ++i) {
        const MenuItem& item = (*items)[i];
        if (static_cast<int>(i) == window.openMenuBarItem) {
            painter.fillRect(rects[i], kMenuSelection);
            painter.setPen(kMenuSelectionFrame);
            painter.drawRect(rects[i].adjusted(0, 0, -1, -1));
        }
        painter.setPen(IsEnabled(item) ? kMenuText : kMenuGreyText);
        painter.drawText(rects[i], Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, ToQString(item.text));
    }
}

void TrackMenuBar(Window& window, int item, bool keyboard)
{
    const HMENU bar = window.menuBar.Get();
    if (g_tracker || !bar || item < 0)
        return;
    // Kept because the window may be destroyed during the loop; after it only the handle is used.
    const HWND frame = window.handle;
    UINT_PTR command = 0;
    {
        // Both flags are 0, so the owner gets the notifications and the right button does not
        // choose.
        MenuTracker tracker(frame, TPM_LEFTALIGN | TPM_TOPALIGN);
        command = tracker.TrackBar(frame, bar, item, keyboard);
    }
    if (WindowExists(frame))
        Outcome(frame, 0, command);
}

// The first bar item with this mnemonic, upper or lower case, greyed ones included; -1 when there
// is none or no menu.
int MenuBarItemForMnemonic(const Window& window, char16_t character)
{
    const std::optional<std::vector<MenuItem>> items = MenuItems(window.menuBar.Get());
    const char16_t wanted = QChar(character).toLower().unicode();
    for (size_t i = 0; items && i < items->size(); ++i) {
        if (MnemonicOf((*items)[i].text) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace mlt::gui::impl
