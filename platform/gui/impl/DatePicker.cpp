// The date picker ("SysDateTimePick32"): a hosted date edit with a drop-down calendar (or arrows, with
// DTS_UPDOWN), since dates are typed as much as chosen. The user's changes are told to the parent
// (DTN_DATETIMECHANGE); the program's are not.

#include "impl/CommonControls.h"
#include "impl/Hosted.h"
#include "impl/QtConvert.h"
#include "impl/WindowWidget.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>

namespace mlt::gui::impl {
namespace date_picker {
namespace {

// The edit shows and changes only the date, so the time of day lives here and the two are joined
// whenever a SYSTEMTIME is given out.
struct DatePickerState : HostedState {
    QTime time; // the time of day the program gave with its date, kept for it
    // True only while SetTime changes the edit, so that the dateChanged handler stays silent.
    bool settingByProgram = false;
};

// The cast relies on MakeDatePickerState having made this window's state.
DatePickerState& StateOf(Window& window)
{
    return window.ControlAs<DatePickerState>();
}

// Null when no date edit is hosted, so callers check it before use. The cast names QDateEdit
// because DateEdit has no Q_OBJECT of its own.
QDateEdit* EditOf(Window& window)
{
    return qobject_cast<QDateEdit*>(StateOf(window).hosted.data());
}

// Tab, Enter and Escape belong to the dialog around the picker: they reach the picker's window as keys.
class DateEdit : public QDateEdit {
public:
    // The host is only remembered as the target for keys; it isn't passed to QDateEdit as the
    // parent.
    explicit DateEdit(QWidget* host) : m_host(host) {}

protected:
    // Keys are caught here, ahead of keyPressEvent, because QWidget::event uses Tab itself to move
    // the focus. Press and release are both forwarded, so the host sees whole keystrokes.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter
                || key == Qt::Key_Escape) {
                QCoreApplication::sendEvent(m_host, event);
                // Ends the handling here, so the edit doesn't act on the same key as well.
                return true;
            }
        }
        return QDateEdit::event(event);
    }

private:
    QWidget* m_host;
};

SYSTEMTIME ToSystemTime(const QDate& date, const QTime& time)
{
    // Qt numbers the days Monday 1 to Sunday 7, SYSTEMTIME Sunday 0 to Saturday 6; the remainder
    // turns 7 into 0 and leaves the others as they are.
    return SYSTEMTIME{static_cast<WORD>(date.year()), static_cast<WORD>(date.month()),
        static_cast<WORD>(date.dayOfWeek() % 7), static_cast<WORD>(date.day()), static_cast<WORD>(time.hour()),
        static_cast<WORD>(time.minute()), static_cast<WORD>(time.second()), static_cast<WORD>(time.msec())};
}

// Ignores the weekday and the time fields. An impossible date, such as month 13, gives an invalid
// QDate, which the callers test for.
QDate DateOf(const SYSTEMTIME& time)
{
    return QDate(time.wYear, time.wMonth, time.wDay);
}

void Create(Window& window)
{
    auto* edit = new DateEdit(window.widget); // owned by the window's widget
    const DWORD style = window.style.Get();
    edit->setCalendarPopup(!(style & DTS_UPDOWN));
    // The quoted parts are literal text in Qt's format. 5 March 2024 shows as 2024年3月5日 in the
    // long form and as 2024-03-05 otherwise.
    edit->setDisplayFormat(
        (style & DTS_LONGDATEFORMAT) ? QStringLiteral("yyyy'年'M'月'd'日'") : QStringLiteral("yyyy-MM-dd"));
    // Set before the signal is connected, so the starting date isn't reported to the parent as a
    // change.
    edit->setDate(QDate::currentDate());
    StateOf(window).time = QTime::currentTime();
    // The handler keeps the handle, not the window reference, and looks the window up each time,
    // since the window may be gone when the signal comes.
    const HWND handle = window.handle;
    QObject::connect(edit, &QDateEdit::dateChanged, [handle](const QDate& date) {
        const WindowPtr live = FindWindowPtr(handle);
        if (!live || StateOf(*live).settingByProgram)
            return;
        NMDATETIMECHANGE change{};
        change.dwFlags = GDT_VALID;
        // The new date goes out with the kept time of day, so picking another day doesn't alter
        // the hour.
        change.st = ToSystemTime(date, StateOf(*live).time);
        NotifyParent(*live, DTN_DATETIMECHANGE, change);
    });
    Host(window, edit);
}

LRESULT SetTime(Window& window, WPARAM flag, const SYSTEMTIME* time)
{
    QDateEdit* edit = EditOf(window);
    // Everything is checked before anything changes: a refused call, including one with GDT_NONE,
    // leaves the date and time as they were.
    if (!edit || flag != GDT_VALID || !time || !DateOf(*time).isValid())
        return FALSE;
    DatePickerState& state = StateOf(window);
    // setDate emits dateChanged before it returns, so the flag need only be up around that one
    // call.
    state.settingByProgram = true;
    edit->setDate(DateOf(*time));
    state.settingByProgram = false;
    state.time = QTime(time->wHour, time->wMinute, time->wSecond, time->wMilliseconds);
    return TRUE;
}

// The array holds the minimum at 0 and the maximum at 1. An end is applied only if its flag is set
// and its date is valid; an end left out keeps its old limit, and the answer is still TRUE.
LRESULT SetRange(Window& window, WPARAM which, const SYSTEMTIME* range)
{
    QDateEdit* edit = EditOf(window);
    if (!edit || !range)
        return FALSE;
    if ((which & GDTR_MIN) && DateOf(range[0]).isValid())
        edit->setMinimumDate(DateOf(range[0]));
    if ((which & GDTR_MAX) && DateOf(range[1]).isValid())
        edit->setMaximumDate(DateOf(range[1]));
    return TRUE;
}

} // namespace
} // namespace date_picker

std::unique_ptr<ControlState> MakeDatePickerState()
{
    return std::make_unique<date_picker::DatePickerState>();
}

LRESULT DatePickerProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace date_picker;
    switch (message) {
    case WM_CREATE:
        // Creation ends here without reaching HostingProcedure; Create calls Host itself.
        Create(window);
        return 0;
    case DTM_GETSYSTEMTIME:
        if (QDateEdit* edit = EditOf(window); edit && lParam) {
            *reinterpret_cast<SYSTEMTIME*>(lParam) = ToSystemTime(edit->date(), StateOf(window).time);
            return GDT_VALID;
        }
        // Given when there is no edit or the caller passed no record to fill.
        return static_cast<LRESULT>(GDT_ERROR);
    case DTM_SETSYSTEMTIME:
        return SetTime(window, wParam, reinterpret_cast<const SYSTEMTIME*>(lParam));
    case DTM_SETRANGE:
        return SetRange(window, wParam, reinterpret_cast<const SYSTEMTIME*>(lParam));
    case DTM_GETRANGE: {
        QDateEdit* edit = EditOf(window);
        auto* range = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!edit || !range)
            return 0;
        range[0] = ToSystemTime(edit->minimumDate(), QTime(0, 0));
        range[1] = ToSystemTime(edit->maximumDate(), QTime(0, 0));
        // Both flags are returned because a QDateEdit has a minimum and a maximum even when the
        // program set neither.
        return GDTR_MIN | GDTR_MAX;
    }
    default:
        return HostingProcedure(window, message, wParam, lParam);
    }
}

} // namespace mlt::gui::impl
