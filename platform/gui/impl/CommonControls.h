#pragma once
// The common controls the window layer draws itself, as window classes: their procedures, the state each
// window of them keeps, and what they share (telling their parent, their fonts, rows that scroll).

#include "CommCtrl.h"
#include "impl/Window.h"

#include <deque>
#include <memory>
#include <optional>

class CFont;
class CImageList;
class QTimer;

namespace mlt::gui::impl {

// Adds "ScrollBar", "SysTreeView32", "SysListView32", "SysTabControl32", "msctls_trackbar32",
// "msctls_updown32", "msctls_progress32", "SysDateTimePick32" and the tree's label editor to the class table.
void AddCommonControlClasses(std::deque<WindowClass>& classes);

LRESULT ScrollBarProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeScrollBarState();
LRESULT TreeViewProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeTreeViewState();
LRESULT ListViewProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeListViewState();
LRESULT TabControlProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeTabControlState();
LRESULT TrackbarProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeTrackbarState();
LRESULT UpDownProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeUpDownState();
LRESULT ProgressProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeProgressState();
LRESULT DatePickerProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeDatePickerState();

// Tells the control's parent with WM_NOTIFY and returns its answer; the record starts with the header,
// which this fills in.
template <typename Record>
LRESULT NotifyParent(Window& window, UINT code, Record& record)
{
    auto& header = reinterpret_cast<NMHDR&>(record);
    header = NMHDR{window.handle, window.id, code};
    return Deliver(window.parent, WM_NOTIFY, window.id, reinterpret_cast<LPARAM>(&record));
}
LRESULT NotifyParent(Window& window, UINT code);

// The font a control draws with: the one WM_SETFONT gave it, or the system's.
std::shared_ptr<GdiData> ControlFont(const Window& window);
// A font object for drawing with the control's font (the system's when its handle is gone).
CFont* ControlFontObject(const Window& window);
// The control's font in bold, into the object.
void MakeBold(const Window& window, CFont& bold);
// The colour, or the system colour for CLR_NONE (a control's own colour left unset).
COLORREF ColourOr(COLORREF colour, int systemColour);

// What trees and lists keep alike: the button held on them, whether they draw (WM_SETREDRAW), and the wheel.
struct ItemControlState : ControlState {
    QPoint pressedAt;
    bool pressedRight = false;
    bool clickPending = false; // a button went down and no drag began
    bool redraw = true;
    bool updatingBars = false;
    int wheelRest = 0;
};

QSize ImageListSize(HIMAGELIST list);
// A click gives the control the focus.
void TakeFocus(Window& window);
// The whole notches of the wheel turned so far (up positive); what is left over waits for the next turn.
int WheelNotches(int& rest, WPARAM wParam);
// What trees and lists do alike: focus changes told to the parent and shown, the background erased in its
// colour. None for other messages.
std::optional<LRESULT> ItemControlMessage(Window& window, UINT message, WPARAM wParam, COLORREF background);

// What a control that follows the held left button does with the pointer's messages: the press (none while the
// control is disabled), the moves, and the release or the loss of the capture.
struct HeldButtonCalls {
    void (*down)(Window& window, QPoint point);
    void (*move)(Window& window, QPoint point);
    void (*up)(Window& window);
};
// Whether the message was one of those and went to its call.
bool HandleHeldButton(Window& window, UINT message, LPARAM lParam, const HeldButtonCalls& calls);
// Repeats the step while a button stays held: first after the first delay, then at each interval. The timer
// belongs to the window's state, so the step reaches the window only while it lives.
void StartRepeating(QTimer& timer, HWND handle, int firstMs, int intervalMs, void (*step)(Window& window));

// The state images of check boxes: none, unchecked, checked.
void MakeCheckBoxImages(CImageList& list);
// Toggles an item's check box: the next state image of the list, after the last the first.
UINT NextStateImage(UINT state, HIMAGELIST list);

// The new first row (or pixel) of a scroll code: by a line, by a page, to the thumb, to either end.
int ScrolledTo(UINT code, int current, int line, int page, int last, int thumb);

} // namespace mlt::gui::impl
