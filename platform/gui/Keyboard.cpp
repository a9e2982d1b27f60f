// The keyboard: virtual keys of the toolkit's keys, the key messages of a key event, and the key state table
// behind GetKeyState.

#include "Sync.h"
#include "UiThread.h"
#include "WinUser.h"
#include "impl/KeyInput.h"
#include "impl/Window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>

#include <array>
#include <atomic>

namespace mlt::gui::impl {
namespace {

// The two bits of a table entry: the high one while the key is held, the low one flipped by each
// new press.
constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

// The key state table: any thread reads it, the user-interface thread writes it.
std::array<std::atomic<BYTE>, 256> g_keys{};

// The event whose messages are being sent on this thread, null at other times. It points at the
// caller's event and is set and restored by KeyEventScope alone.
thread_local const QKeyEvent* t_keyEvent = nullptr;

struct KeyPair {
    int key;
    UINT vk;
};

// Keys with a name of their own.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_SysReq, VK_SNAPSHOT},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_End, VK_END},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Sleep, VK_SLEEP},
    {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Printer, VK_PRINT},
    {Qt::Key_Cancel, VK_CANCEL},
    {Qt::Key_Back, VK_BROWSER_BACK},
    {Qt::Key_Forward, VK_BROWSER_FORWARD},
    {Qt::Key_Refresh, VK_BROWSER_REFRESH},
    {Qt::Key_Stop, VK_BROWSER_STOP},
    {Qt::Key_Search, VK_BROWSER_SEARCH},
    {Qt::Key_Favorites, VK_BROWSER_FAVORITES},
    {Qt::Key_HomePage, VK_BROWSER_HOME},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE},
    {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeUp, VK_VOLUME_UP},
    {Qt::Key_MediaNext, VK_MEDIA_NEXT_TRACK},
    {Qt::Key_MediaPrevious, VK_MEDIA_PREV_TRACK},
    {Qt::Key_MediaStop, VK_MEDIA_STOP},
    {Qt::Key_MediaPlay, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaPause, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaTogglePlayPause, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_LaunchMail, VK_LAUNCH_MAIL},
    {Qt::Key_LaunchMedia, VK_LAUNCH_MEDIA_SELECT},
    {Qt::Key_Launch0, VK_LAUNCH_APP1},
    {Qt::Key_Launch1, VK_LAUNCH_APP2},
    {Qt::Key_Play, VK_PLAY},
    {Qt::Key_Zoom, VK_ZOOM},
    {Qt::Key_Henkan, VK_CONVERT},
    {Qt::Key_Muhenkan, VK_NONCONVERT},
    {Qt::Key_Kanji, VK_KANJI},
    {Qt::Key_Hangul, VK_HANGUL},
    {Qt::Key_Hangul_Hanja, VK_HANJA},
    {Qt::Key_Mode_switch, VK_MODECHANGE},
};

// Keys the toolkit names by the character the layout gives them, plain or shifted, at their place on a US
// keyboard.
constexpr KeyPair kPrintedKeys[] = {
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// The number keys of the keypad.
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY},
    {Qt::Key_Plus, VK_ADD},
    {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},
    {Qt::Key_Comma, VK_DECIMAL},
    {Qt::Key_Slash, VK_DIVIDE},
};

// Keys by their place (the kernel's key codes) for layouts whose letters are not Latin: the virtual key of
// that place on a US keyboard, as the desktop names it whatever the layout.
UINT VirtualKeyAtPlace(quint32 code)
{
    // The index is the key code: 2 is '1', 16 is 'Q', 30 is 'A', 44 is 'Z'. The zeros fill the
    // codes between the rows, so their number must not change. The pieces are separate literals so
    // that a digit after \0 is not read as part of the escape.
    static constexpr char kRows[] = "\0\0"
                                    "1234567890\0\0\0\0"
                                    "QWERTYUIOP\0\0\0\0"
                                    "ASDFGHJKL\0\0\0\0\0"
                                    "ZXCVBNM";
    if (code < sizeof kRows - 1 && kRows[code])
        return static_cast<unsigned char>(kRows[code]);
    // Punctuation, whose codes lie in the gaps of the rows or after their end. 0 means that the
    // place has no virtual key here.
    switch (code) {
    case 12:
        return VK_OEM_MINUS;
    case 13:
        return VK_OEM_PLUS;
    case 26:
        return VK_OEM_4;
    case 27:
        return VK_OEM_6;
    case 39:
        return VK_OEM_1;
    case 40:
        return VK_OEM_7;
    case 41:
        return VK_OEM_3;
    case 43:
        return VK_OEM_5;
    case 51:
        return VK_OEM_COMMA;
    case 52:
        return VK_OEM_PERIOD;
    case 53:
        return VK_OEM_2;
    case 86:
        return VK_OEM_102;
    default:
        return 0;
    }
}

// The kernel's key code of the event, where the platform reports the X key code (8 more).
quint32 PlaceOf(const QKeyEvent& event)
{
    const quint32 native = event.nativeScanCode();
    // A native code of 24 becomes 16, the place of Q. Codes below 8, such as the 0 of an event
    // made by hand, become 0, which stands for no known place.
    return native >= 8 ? native - 8 : 0;
}

// The first match wins; 0, which is no virtual key, means not found.
UINT Find(const KeyPair* begin, const KeyPair* end, int key)
{
    for (const KeyPair* pair = begin; pair != end; ++pair) {
        if (pair->key == key)
            return pair->vk;
    }
    return 0;
}

// Tells apart keys that share a virtual key. The navigation keys are marked by the virtual key
// alone; Control, Alt and Enter need the place, since both twins have the same virtual key.
bool IsExtendedKey(UINT vk, quint32 place)
{
    switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
        return true;
    default:
        // The right Control and Alt keys and the keypad's Enter.
        return place == 97 || place == 100 || place == 96;
    }
}

// The left or right twin of a modifier key.
UINT SidedKey(UINT vk, quint32 place)
{
    switch (vk) {
    case VK_SHIFT:
        // Without a known place the left key is assumed. Other keys give 0, which SetKey ignores.
        return place == 54 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return place == 97 ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return place == 100 ? VK_RMENU : VK_LMENU;
    default:
        return 0;
    }
}

bool IsDown(UINT vk)
{
    return vk < g_keys.size() && (g_keys[vk].load() & kDown) != 0;
}

// The toggle flips only when the key goes from up to down, so auto-repeat leaves it alone. From
// 0x00 a press gives 0x81, a repeat 0x81, the release 0x01, the next press 0x80 and its release
// 0x00. Load and store are separate steps, so the table must have a single writing thread.
void SetKey(UINT vk, bool down)
{
    if (vk == 0 || vk >= g_keys.size())
        return;
    BYTE state = g_keys[vk].load();
    if (down && !(state & kDown))
        state ^= kToggled;
    state = down ? (state | kDown) : (state & ~kDown);
    g_keys[vk].store(state);
}

// Brings Shift, Control and Alt in line with the modifiers an event reports, for changes that came
// without a key event of their own.
void SyncModifiers(Qt::KeyboardModifiers modifiers)
{
    const auto sync = [](UINT vk, UINT left, UINT right, bool down) {
        // Nothing to do when the table agrees, which also keeps what is known of the left and
        // right keys.
        if (down == IsDown(vk))
            return;
        SetKey(vk, down);
        // A modifier that is up has both its sides up. One that is down with neither side known is
        // put down to the left key.
        if (!down) {
            SetKey(left, false);
            SetKey(right, false);
        } else if (!IsDown(left) && !IsDown(right)) {
            SetKey(left, true);
        }
    };
    sync(VK_SHIFT, VK_LSHIFT, VK_RSHIFT, (modifiers & Qt::ShiftModifier) != 0);
    sync(VK_CONTROL, VK_LCONTROL, VK_RCONTROL, (modifiers & Qt::ControlModifier) != 0);
    sync(VK_MENU, VK_LMENU, VK_RMENU, (modifiers & Qt::AltModifier) != 0);
}

// The characters a key press types, as the desktop's message loop would translate it: Control with a letter
// gives the control codes (Ctrl+C is 3), Control+Enter a line feed; otherwise what the layout typed.
QString TypedCharacters(const QKeyEvent& event, UINT vk, bool control, bool alt)
{
    // Control with Alt is left out, since some platforms report AltGr that way and its characters
    // must come from the layout's text.
    if (control && !alt) {
        if (vk >= 'A' && vk <= 'Z')
            return QString(QChar(static_cast<char16_t>(vk - 'A' + 1)));
        switch (vk) {
        case VK_OEM_4:
            return QString(QChar(0x1B));
        case VK_OEM_5:
            return QString(QChar(0x1C));
        case VK_OEM_6:
            return QString(QChar(0x1D));
        case VK_RETURN:
            return QString(QChar('\n'));
        case VK_BACK:
            // Control+Backspace returns here directly; the filter at the end would drop 0x7F.
            return QString(QChar(0x7F));
        default:
            // Other keys with Control type nothing, even if the event carries text.
            return {};
        }
    }
    QString text = event.text();
    if (text.isEmpty()) {
        // Events made without text (tests, some platforms) still type what the key means.
        switch (vk) {
        case VK_RETURN:
            text = QStringLiteral("\r");
            break;
        case VK_ESCAPE:
            text = QStringLiteral("\x1b");
            break;
        case VK_TAB:
            text = QStringLiteral("\t");
            break;
        case VK_BACK:
            text = QStringLiteral("\b");
            break;
        case VK_SPACE:
            text = QStringLiteral(" ");
            break;
        default:
            // Alt+F without text types 'f', so that menu letters still work. Without Alt, a letter
            // or digit lacking text types nothing, as its case and layout are not known here.
            if (alt && vk >= 'A' && vk <= 'Z')
                text = QString(QChar(static_cast<char16_t>(vk - 'A' + 'a')));
            else if (alt && vk >= '0' && vk <= '9')
                text = QString(QChar(static_cast<char16_t>(vk)));
            break;
        }
    }
    // Printable characters, and the control characters the desktop's keys type (Delete types none).
    QString typed;
    // Works on UTF-16 units, so a character outside the basic plane passes as its two surrogates
    // and later becomes two messages.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const bool typing = unit == '\r' || unit == '\t' || unit == '\b' || unit == 0x1B;
        if ((unit >= 0x20 && unit != 0x7F) || typing)
            typed += c;
    }
    return typed;
}

// Builds the lParam of a key message: a count of 1 in the low word, the place and the flags in the
// high word. A at place 30 gives 0x001E0001 on its first press and 0xC01E0001 in the low 32 bits
// on release. A release sets the repeat flag too, since the key was down before it.
LPARAM KeyData(UINT vk, quint32 place, bool alt, bool repeat, bool up)
{
    WORD flags = static_cast<WORD>(place & 0xFF);
    if (IsExtendedKey(vk, place))
        flags |= KF_EXTENDED;
    if (alt)
        flags |= KF_ALTDOWN;
    if (repeat || up)
        flags |= KF_REPEAT;
    if (up)
        flags |= KF_UP;
    return static_cast<LPARAM>(MAKELONG(1, flags));
}

// True when a message hook (an accelerator, a dialog's keys) took the message.
bool Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message carries the time and the pointer's position at the moment of sending, not those
    // of the key event.
    const QPoint cursor = QCursor::pos();
    return DispatchQueued(MSG{window, message, wParam, lParam, GetTickCount(), POINT{cursor.x(), cursor.y()}});
}

// Makes an event the current one for the life of the object and then restores the one before. A
// handler may run a loop of its own that dispatches further keys, so these scopes can nest.
// Copying is barred because each scope must restore exactly once.
class KeyEventScope {
public:
    explicit KeyEventScope(const QKeyEvent& event) : m_outer(t_keyEvent) { t_keyEvent = &event; }
    ~KeyEventScope() { t_keyEvent = m_outer; }
    KeyEventScope(const KeyEventScope&) = delete;
    KeyEventScope& operator=(const KeyEventScope&) = delete;

private:
    const QKeyEvent* m_outer;
};

} // namespace

// The order of the lookups matters: keypad, named keys, function keys, Latin letters and digits,
// the place, and last the printed character. The result is 0 when none of them knows the key.
UINT VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    // The keypad comes first, as its plus would otherwise be found as the plus of the main block.
    // Keypad keys that act as Home or an arrow match nothing here and go on to the named keys.
    if (event.modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
        if (const UINT vk = Find(std::begin(kKeypadKeys), std::end(kKeypadKeys), key))
            return vk;
    }
    if (const UINT vk = Find(std::begin(kNamedKeys), std::end(kNamedKeys), key))
        return vk;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    // These toolkit codes equal the virtual keys, so no table is needed. The letter follows the
    // layout, not the place: a key that types A is 'A' wherever it sits.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    // A Cyrillic letter on place 16 becomes 'Q' here, so shortcuts keep working. The place goes
    // before the printed character because that varies with layout and Shift.
    if (const UINT vk = VirtualKeyAtPlace(PlaceOf(event)))
        return vk;
    // Reached when the place is unknown, as in an event without a scan code: '!' then gives '1'.
    return Find(std::begin(kPrintedKeys), std::end(kPrintedKeys), key);
}

// Turns one key event into messages: the table is updated first, then a release sends its key-up,
// while a press sends its key-down and then the characters it types. A key without a virtual key
// sends no key message, but a press of it can still type.
void DispatchKeyEvent(HWND window, const QKeyEvent& event)
{
    const bool press = event.type() == QEvent::KeyPress;
    const UINT vk = VirtualKeyOf(event);
    const quint32 place = PlaceOf(event);
    // The modifiers go before the key itself, so that for a modifier's own press or release the
    // event's type has the last word over its flags.
    SyncModifiers(event.modifiers());
    // Must be read before the next line marks the key as down, or a first press would look like a
    // repeat. The table is changed before any message goes out, so handlers that ask for the key
    // state see this event's key already applied.
    const bool wasDown = IsDown(vk);
    SetKey(vk, press);
    SetKey(SidedKey(vk, place), press);
    const bool alt = (event.modifiers() & Qt::AltModifier) != 0;
    const bool control = (event.modifiers() & Qt::ControlModifier) != 0;
    // Alt, or F10 alone, makes the system's key messages, which the menu bar listens to.
    const bool system = (alt && !control) || (vk == VK_F10 && !control);
    const KeyEventScope current(event);
    if (!press) {
        // On the release of Alt the event's modifiers may no longer contain it, so the key itself
        // is tested as well.
        if (vk)
            Dispatch(window, system || vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP, vk, KeyData(vk, place, alt, true, true));
        return;
    }
    // A press counts as a repeat if the table had the key down already, even when the toolkit does
    // not mark it so.
    const LPARAM data = KeyData(vk, place, alt, wasDown || event.isAutoRepeat(), false);
    // A key that a hook took types nothing, as a key the desktop's loop translated no further.
    if (vk && Dispatch(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, data))
        return;
    for (const QChar c : TypedCharacters(event, vk, control, alt)) {
        // The handler of the key-down or of an earlier character may have destroyed the window;
        // the rest of the text is then dropped.
        if (!WindowExists(window))
            return;
        Dispatch(window, system ? WM_SYSCHAR : WM_CHAR, c.unicode(), data);
    }
}

// Gives the characters DispatchKeyEvent would send for a press, without sending messages or
// touching the key table.
QString TypedText(const QKeyEvent& event)
{
    const bool alt = (event.modifiers() & Qt::AltModifier) != 0;
    const bool control = (event.modifiers() & Qt::ControlModifier) != 0;
    return TypedCharacters(event, VirtualKeyOf(event), control, alt);
}

void DispatchComposedText(HWND window, const QString& text)
{
    for (const QChar c : text) {
        if (!WindowExists(window))
            return;
        // Composed text belongs to no single key, so there is no key-down and the lParam holds
        // just the count of 1, with no place or flags.
        Dispatch(window, WM_CHAR, c.unicode(), 1);
    }
}

// Valid only while the event is being dispatched; callers must not keep the pointer.
const QKeyEvent* CurrentKeyEvent()
{
    return t_keyEvent;
}

// The arguments hold the bits of the toolkit's button and modifier flags. Mouse buttons share the
// table with the keys, so GetKeyState answers for them too.
void NoteInputState(int mouseButtons, int modifiers)
{
    const auto buttons = static_cast<Qt::MouseButtons>(mouseButtons);
    SetKey(VK_LBUTTON, (buttons & Qt::LeftButton) != 0);
    SetKey(VK_RBUTTON, (buttons & Qt::RightButton) != 0);
    SetKey(VK_MBUTTON, (buttons & Qt::MiddleButton) != 0);
    SetKey(VK_XBUTTON1, (buttons & Qt::BackButton) != 0);
    SetKey(VK_XBUTTON2, (buttons & Qt::ForwardButton) != 0);
    SyncModifiers(static_cast<Qt::KeyboardModifiers>(modifiers));
}

void ReleaseAllKeys()
{
    // Only the down bits are cleared; the toggles stay, so 0x81 becomes 0x01 and Caps Lock keeps
    // its state.
    for (std::atomic<BYTE>& key : g_keys)
        key.store(key.load() & kToggled);
}

} // namespace mlt::gui::impl

short GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    const BYTE state = mlt::gui::impl::g_keys[static_cast<size_t>(virtualKey)].load();
    // The down bit moves to the sign bit of the short, so a held key tests as negative: 0x81 in
    // the table returns 0x8001.
    return static_cast<short>(((state & mlt::gui::impl::kDown) ? 0x8000 : 0) | (state & mlt::gui::impl::kToggled));
}

short GetAsyncKeyState(int virtualKey)
{
    // On the user-interface thread the buttons and modifiers are first read afresh from the
    // toolkit; other threads must not write the table and get it as last left. Ordinary keys are
    // as current as the last event noted for them.
    if (IsUiThread() && QGuiApplication::instance()) {
        mlt::gui::impl::NoteInputState(static_cast<int>(QGuiApplication::mouseButtons()),
            static_cast<int>(QGuiApplication::queryKeyboardModifiers()));
    }
    // The toggle bit is dropped, so the result says only whether the key is down.
    return static_cast<short>(GetKeyState(virtualKey) & 0x8000);
}
