/*
 * Implements menu bars, toolbars and the pop-up bars they open, all as one window class that keeps
 * a row or column of controls. Controls come from a menu or from AddControl; RecalcLayout measures
 * them through the installed paint manager and stores their rectangles, which painting and hit
 * testing then share. A bar owns the pop-up it has opened, and that pop-up owns the next, so
 * closing one closes the chain behind it. Pop-ups report back to their opener or to the first bar
 * by posted messages. Chosen commands reach the owner as a posted WM_COMMAND.
 */
#include "CommandBars.h"

#include "CmdUI.h"
#include "DC.h"
#include "FrameWnd.h"
#include "VirtualKeys.h"

#include <algorithm>

namespace {

// Sent by a pop-up bar to the bar that opened it once a command is chosen or the user leaves: the pop-up cannot
// destroy itself inside its own handlers.
constexpr UINT kClosePopupBar = WM_USER + 0x7A0;
// Sent by a pop-up bar for Left and Right (wParam -1 or 1): the menu bar opens its neighbour's pop-up instead.
constexpr UINT kOpenNeighbourPopup = WM_USER + 0x7A1;
// Posted by a pop-up bar that lost the focus to the bar that opened the first pop-up bar: unless the focus went
// to another pop-up bar of the same chain, a click outside or the program's loss of activation took it.
constexpr UINT kPopupBarLostFocus = WM_USER + 0x7A2;

// A button's face while it is down (pressed or checked) and its edge while it is down or hot.
constexpr COLORREF kButtonDownFace = RGB(26, 29, 35);
constexpr COLORREF kButtonEdge = RGB(98, 106, 122);

// A local static is built on first use, so the manager can be installed or asked for while other
// globals are still being set up.
std::unique_ptr<CCommandBarPaintManager>& InstalledManager()
{
    static std::unique_ptr<CCommandBarPaintManager> manager;
    return manager;
}

// A button's state as the owner's update handlers give it.
class CControlCmdUI : public CCmdUI {
public:
    // CCmdUI routes by m_nID, so it must be set before DoUpdate. The control is held by reference
    // and has to outlive this object.
    explicit CControlCmdUI(CCommandBarControl& control) : m_control(control) { m_nID = control.id; }

    void Enable(BOOL on) override
    {
        m_control.enabled = on != FALSE;
        // Tells DoUpdate that a handler has settled the enabled state.
        m_bEnableChanged = TRUE;
    }
    // A control has no third state, so the undetermined check value 2 counts as checked.
    void SetCheck(int check) override { m_control.checked = check != 0; }
    void SetText(LPCTSTR text) override { m_control.caption = text; }

private:
    CCommandBarControl& m_control;
};

// The key of the character after a caption's mnemonic mark ('&', "&&" being a plain ampersand): letters and
// digits, as their virtual keys; 0 for none.
UINT MnemonicKeyOf(const CString& caption)
{
    // The limit i + 1 leaves out a '&' at the very end, which marks nothing. "&File" gives 'F'; in
    // "A && &b" the double mark is skipped as a pair and the result is 'B', since virtual keys use
    // capitals. The first single mark decides, even when the character after it is neither a
    // letter nor a digit.
    for (int i = 0; i + 1 < caption.GetLength(); ++i) {
        if (caption[i] != u'&')
            continue;
        const char16_t c = caption[i + 1];
        if (c == u'&') {
            ++i;
            continue;
        }
        if (c >= u'a' && c <= u'z')
            return c - u'a' + 'A';
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ? c : 0;
    }
    return 0;
}

} // namespace

// Looks at the direct parent only: a window nested deeper in a bar's child gives false, as does a
// null window.
bool IsOnCommandBar(HWND window)
{
    return window && dynamic_cast<const CCommandBar*>(CWnd::FromHandle(::GetParent(window))) != nullptr;
}

CCommandBarPaintManager* CurrentCommandBarPaintManager()
{
    return InstalledManager().get();
}

// The manager installed before is destroyed here, so pointers from CurrentCommandBarPaintManager
// must not be kept. After a null, bars measure as empty and paint nothing.
void SetCommandBarPaintManager(std::unique_ptr<CCommandBarPaintManager> manager)
{
    InstalledManager() = std::move(manager);
}

// The font is made once, when first needed, and then shared by the later calls; 90 is in tenths of
// a point, that is 9 points.
CFont& CCommandBarPaintManager::RegularFont()
{
    if (!m_regularFont.GetSafeHandle())
        m_regularFont.CreatePointFont(90, u"宋体");
    return m_regularFont;
}

void CCommandBarPaintManager::DrawControlEntry(CDC& dc, const CCommandBar& bar, const CCommandBarControl& control)
{
    if (control.kind == kControlButton) {
        if (control.pressed || control.checked)
            dc.FillSolidRect(&control.rect, kButtonDownFace);
        if (control.pressed || control.checked || control.selected)
            dc.Draw3dRect(&control.rect, kButtonEdge, kButtonEdge);
    }
    CFont* oldFont = dc.SelectObject(&RegularFont());
    CRect text = control.rect;
    // With an icon the text is centred in what is left below it: the top moves down by the button
    // height plus 3, so a height of 16 moves it by 19.
    if (control.kind == kControlButton && control.HasIcon())
        text.top += bar.ButtonSize().cy + 3;
    dc.DrawText(control.caption, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    dc.SelectObject(oldFont);
}

void CCommandBarPaintManager::DrawCheckMark(CDC& dc, const CRect& box, COLORREF colour)
{
    const CPoint centre = box.CenterPoint();
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc.SelectObject(&pen);
    // Draws the tick twice, the second time one pixel lower, for a thicker line. Around a centre
    // of (10, 10) the first stroke runs (6, 9), (9, 12), (15, 6).
    for (int stroke = 0; stroke < 2; ++stroke) {
        const POINT tick[] = {{centre.x - 4, centre.y - 1 + stroke}, {centre.x - 1, centre.y + 2 + stroke},
            {centre.x + 5, centre.y - 4 + stroke}};
        dc.Polyline(tick, 3);
    }
    // The pen is a local, so it must be out of the dc before it is destroyed at the end of the
    // scope.
    dc.SelectObject(oldPen);
}

void CCommandBarPaintManager::GradientFill(CDC& dc, const CRect& rect, COLORREF from, COLORREF to, bool horizontal)
{
    // TRIVERTEX channels have 16 bits with the colour in the high byte: 255 becomes 0xFF00.
    const auto channel = [](BYTE value) { return static_cast<COLOR16>(value << 8); };
    TRIVERTEX vertices[] = {
        {rect.left, rect.top, channel(GetRValue(from)), channel(GetGValue(from)), channel(GetBValue(from)), 0},
        {rect.right, rect.bottom, channel(GetRValue(to)), channel(GetGValue(to)), channel(GetBValue(to)), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    dc.GradientFill(vertices, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

// The three private messages go to bars that open pop-ups, which may be pop-ups themselves.
// WM_KILLFOCUS is taken as a raw message, so its handler has to call Default itself.
BEGIN_MESSAGE_MAP(CCommandBar, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CCommandBar::OnIdleUpdateCmdUI)
ON_MESSAGE(kClosePopupBar, &CCommandBar::OnClosePopupBar)
ON_MESSAGE(kOpenNeighbourPopup, &CCommandBar::OnOpenNeighbourPopup)
ON_MESSAGE(kPopupBarLostFocus, &CCommandBar::OnPopupBarLostFocus)
ON_MESSAGE(WM_KILLFOCUS, &CCommandBar::OnKillFocus)
END_MESSAGE_MAP()

CCommandBar::CCommandBar(CommandBarType type, const CString& title) : m_type(type), m_title(title)
{
    // Only normal bars get an expand button; for the other types m_expand stays empty, and layout
    // and painting test it for that.
    if (type == CommandBarType::Normal)
        m_expand = CCommandBarControl{};
}

// The pop-up goes first, because it points back at this bar through m_parentBar and uses it when
// its window loses the focus.
CCommandBar::~CCommandBar()
{
    m_openPopup.reset();
    DestroyWindow();
}

BOOL CCommandBar::Create(CWnd* owner, CommandBarPosition position, CPoint at)
{
    m_owner = owner;
    m_position = position;
    const bool popup = m_type == CommandBarType::Popup;
    const DWORD style = popup ? WS_POPUP : WS_CHILD | WS_VISIBLE;
    // The window starts at 1 by 1, as its size depends on measuring with its own dc. A pop-up is
    // created without WS_VISIBLE and shown after RecalcLayout, so the tiny window is not seen.
    if (!CreateEx(popup ? WS_EX_TOPMOST : 0, nullptr, m_title, style, CRect(at, CSize(1, 1)), owner, 0))
        return FALSE;
    RecalcLayout(0);
    if (popup)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// The menu is kept in m_menu, since the controls hold handles to its submenus and need them
// whenever a pop-up opens.
BOOL CCommandBar::LoadMenuBar(UINT menuResourceId)
{
    if (!m_menu.LoadMenu(menuResourceId))
        return FALSE;
    AddMenuItems(m_menu);
    return TRUE;
}

// Appends to the controls already there. Separators do not become controls: they set beginGroup on
// the next item, so several in a row count as one and a trailing one vanishes.
void CCommandBar::AddMenuItems(HMENU menu)
{
    const CMenu* items = CMenu::FromHandle(menu);
    if (!items)
        return;
    bool beginGroup = false;
    for (int i = 0; i < items->GetMenuItemCount(); ++i) {
        const UINT state = items->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        if (IsSeparatorState(state)) {
            beginGroup = true;
            continue;
        }
        CString text;
        items->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        // Menu text carries the shortcut after a tab: "&Open\tCtrl+O" gives the caption "&Open"
        // and the shortcut "Ctrl+O".
        const int tab = text.Find(u'\t');
        const CMenu* popup = items->GetSubMenu(i);
        // Items with a submenu get the id 0, which Execute and UpdateControlStates pass over.
        CCommandBarControl& control = AddControl(popup ? kControlPopup : kControlButton,
            popup ? 0 : items->GetMenuItemID(i), tab < 0 ? text : text.Left(tab));
        if (tab >= 0)
            control.shortcut = text.Mid(tab + 1);
        control.popupMenu = popup ? popup->GetSafeHmenu() : nullptr;
        control.enabled = !(state & (MF_GRAYED | MF_DISABLED));
        control.checked = (state & MF_CHECKED) != 0;
        control.beginGroup = beginGroup;
        beginGroup = false;
    }
}

CCommandBarControl& CCommandBar::AddControl(int kind, UINT id, const CString& caption)
{
    CCommandBarControl& control = m_controls.emplace_back();
    control.kind = kind;
    control.id = id;
    control.caption = caption;
    return control;
}

// Returns the first match, or null. Since submenu items have the id 0, asking for 0 does not
// single one out.
CCommandBarControl* CCommandBar::FindControl(UINT id)
{
    const auto found = std::find_if(m_controls.begin(), m_controls.end(), [id](const auto& c) { return c.id == id; });
    return found == m_controls.end() ? nullptr : &*found;
}

// An empty rectangle is the mark of a control that did not fit. Controls not yet laid out may have
// one too, so ask after RecalcLayout.
bool CCommandBar::HasHiddenControls() const
{
    return std::any_of(m_controls.begin(), m_controls.end(), [](const auto& c) { return c.rect.IsRectEmpty(); });
}

bool CCommandBar::IsVertical() const
{
    return m_position == CommandBarPosition::Left || m_position == CommandBarPosition::Right;
}

// A length of 0 or less means as long as the controls need; pop-ups ignore it. The manager's
// drawing methods are called with false here to measure and with true in OnPaint to draw. Without
// a manager or a window the result is an empty size and nothing changes.
CSize CCommandBar::RecalcLayout(int length)
{
    CCommandBarPaintManager* manager = CurrentCommandBarPaintManager();
    if (!manager || !GetSafeHwnd())
        return {};
    CClientDC dc(this);
    const CRect borders = manager->GetBarBorders(*this);
    const CSize title = manager->DrawFloatingTitle(dc, *this, false);
    CSize size;
    if (m_type == CommandBarType::Popup) {
        int y = borders.top + title.cy;
        int width = 0;
        for (CCommandBarControl& control : m_controls) {
            if (control.beginGroup)
                y += manager->DrawSeparator(dc, *this, y, false).cy;
            const CSize item = manager->DrawPopupBarControl(dc, control, false);
            control.rect = CRect(borders.left, y, borders.left + item.cx, y + item.cy);
            width = std::max(width, static_cast<int>(item.cx));
            y += item.cy;
        }
        // Rows are stretched to the widest item, so pointing anywhere in a row hits it. With a
        // left border of 2 and items 80 and 120 wide, both rows end at 122.
        for (CCommandBarControl& control : m_controls)
            control.rect.right = borders.left + width;
        size = CSize(borders.left + width + borders.right, y + borders.bottom);
    } else {
        const bool vertical = IsVertical();
        int along = vertical ? borders.top : borders.left;
        int across = 0;
        for (CCommandBarControl& control : m_controls) {
            const CSize item = manager->DrawBarControl(dc, *this, control, false);
            control.rect = vertical
                ? CRect(borders.left, along, borders.left + item.cx, along + item.cy)
                : CRect(along, borders.top + title.cy, along + item.cx, borders.top + title.cy + item.cy);
            along += vertical ? item.cy : item.cx;
            across = std::max(across, static_cast<int>(vertical ? item.cx : item.cy));
        }
        // The expand button needs 13 more. Borders of 2 with controls 20 and 30 wide give along =
        // 52 and a length of 52 + 2 + 13 = 67.
        if (length <= 0)
            length = along + (vertical ? borders.bottom : borders.right) + (m_expand ? 13 : 0);
        size = vertical ? CSize(borders.left + across + borders.right, length)
                        : CSize(length, borders.top + title.cy + across + borders.bottom);
        for (CCommandBarControl& control : m_controls) {
            (vertical ? control.rect.right : control.rect.bottom)
                = (vertical ? borders.left : borders.top + title.cy) + across;
        }
        // The button's rectangle starts as the whole bar and is read back after the measuring
        // call; its near edge is the limit. Controls reaching past it get an empty rectangle,
        // which hides them from painting and from ControlAt.
        if (m_expand) {
            m_expand->rect = CRect(0, 0, size.cx, size.cy);
            manager->DrawExpandButton(dc, *this, *m_expand, false);
            const int limit = vertical ? m_expand->rect.top : m_expand->rect.left;
            for (CCommandBarControl& control : m_controls) {
                if ((vertical ? control.rect.bottom : control.rect.right) > limit)
                    control.rect.SetRectEmpty();
            }
        }
    }
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    Invalidate();
    return size;
}

// Asks the owner's update handlers about the plain buttons that have an id, and repaints only if a
// state or caption really changed, because this runs on idle.
void CCommandBar::UpdateControlStates()
{
    if (!m_owner)
        return;
    bool changed = false;
    for (CCommandBarControl& control : m_controls) {
        if (control.kind != kControlButton || control.id == 0)
            continue;
        const CCommandBarControl before = control;
        CControlCmdUI state(control);
        // FALSE leaves a command without a handler as it is, where TRUE would disable it.
        state.DoUpdate(m_owner, FALSE);
        changed = changed || before.enabled != control.enabled || before.checked != control.checked
            || before.caption != control.caption;
    }
    if (changed)
        Invalidate();
}

// Stretched bars take the owner's width, others their natural length. The height is returned so
// that the caller can place what comes below.
int CCommandBar::DockAtTop(int ownerWidth)
{
    const CSize size = RecalcLayout(m_flags & kBarFlagStretched ? ownerWidth : 0);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return size.cy;
}

// Must see the owner's messages before they are dispatched. TRUE means the message was used up and
// should go no further.
BOOL CCommandBar::TranslateOwnerMessage(const MSG& msg)
{
    if (m_type != CommandBarType::MenuBar)
        return FALSE;
    const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN
        || msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN;
    if (press) {
        // A press elsewhere in the owner leaves the pop-up bars, and still goes where it was made.
        if (msg.hwnd != GetSafeHwnd())
            ClosePopup();
        return FALSE;
    }
    if (msg.message != WM_SYSKEYDOWN)
        return FALSE;
    const UINT key = static_cast<UINT>(msg.wParam);
    // F10 alone also arrives as WM_SYSKEYDOWN and opens the first enabled pop-up; other keys are
    // taken as Alt with a mnemonic.
    const int index = key == VK_F10 ? ControlWhere([](const auto& c) { return c.popupMenu && c.enabled; })
                                    : ControlForMnemonic(key);
    if (index < 0 || !m_controls[static_cast<size_t>(index)].popupMenu)
        return FALSE;
    OpenPopup(index);
    return TRUE;
}

// Disabled controls are passed over, so an enabled one further on with the same letter is still
// reached.
int CCommandBar::ControlForMnemonic(UINT key) const
{
    return ControlWhere([key](const auto& c) { return c.enabled && MnemonicKeyOf(c.caption) == key; });
}

LRESULT CCommandBar::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Menu bars and pop-ups need no idle updates: OpenPopup brings a menu's commands up to date
    // just before showing them.
    if (m_type == CommandBarType::Normal)
        UpdateControlStates();
    return 0;
}

void CCommandBar::OnPaint()
{
    // Made before the manager is tested, because constructing it validates the window; without
    // that WM_PAINT would come again and again.
    CPaintDC dc(this);
    CCommandBarPaintManager* manager = CurrentCommandBarPaintManager();
    if (!manager)
        return;
    manager->FillCommandBar(dc, *this);
    manager->DrawFloatingTitle(dc, *this, true);
    for (const CCommandBarControl& control : m_controls) {
        if (control.rect.IsRectEmpty())
            continue;
        if (control.beginGroup)
            manager->DrawSeparator(
                dc, *this, m_type == CommandBarType::Popup ? control.rect.top : control.rect.left, true);
        if (m_type == CommandBarType::Popup)
            manager->DrawPopupBarControl(dc, control, true);
        else
            manager->DrawBarControl(dc, *this, control, true);
    }
    if (m_expand)
        manager->DrawExpandButton(dc, *this, *m_expand, true);
}

// Gives copies, so the caller may keep them. Controls hidden for lack of room are listed too, with
// an empty rectangle.
std::vector<TestControlItem> CCommandBar::GetTestControlItems(bool selectedOnly) const
{
    std::vector<TestControlItem> items;
    for (const CCommandBarControl& control : m_controls) {
        if (!selectedOnly || control.selected)
            items.push_back({control.caption, control.rect, control.selected});
    }
    return items;
}

// Returns disabled controls as well, so callers test enabled themselves, and -1 where there is
// none.
int CCommandBar::ControlAt(CPoint point) const
{
    for (size_t i = 0; i < m_controls.size(); ++i) {
        if (!m_controls[i].rect.IsRectEmpty() && m_controls[i].rect.PtInRect(point))
            return static_cast<int>(i);
    }
    return -1;
}

// The one place where m_hot and the selected flags change together, so that at most one control is
// selected; -1 selects none.
void CCommandBar::SetHot(int index)
{
    if (index == m_hot)
        return;
    if (m_hot >= 0)
        m_controls[static_cast<size_t>(m_hot)].selected = false;
    m_hot = index;
    if (m_hot >= 0)
        m_controls[static_cast<size_t>(m_hot)].selected = true;
    Invalidate();
}

void CCommandBar::OnMouseMove(UINT, CPoint point)
{
    const int index = ControlAt(point);
    SetHot(index);
    // A request for WM_MOUSELEAVE is used up when the message comes, so it is made again on every
    // move.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
    TrackMouseEvent(&track);
    if (index < 0)
        return;
    const CCommandBarControl& control = m_controls[static_cast<size_t>(index)];
    // While a menu bar's pop-up shows, moving to another of its items opens that item's pop-up instead; on a
    // pop-up bar, pointing at an item opens its pop-up and pointing at another item closes it.
    const bool popupBar = m_type == CommandBarType::Popup;
    if ((m_openPopup || popupBar) && control.popupMenu && control.enabled && !control.popupOpen)
        OpenPopup(index);
    else if (popupBar && m_openPopup && !control.popupOpen)
        ClosePopup();
}

void CCommandBar::OnMouseLeave()
{
    // While a pop-up is open its item stays marked, although the mouse has gone over to the
    // pop-up.
    if (!m_openPopup)
        SetHot(-1);
}

// Submenus open on the press, and a second press closes them. Commands wait for the release, and
// the capture brings that release here even if the mouse has left the bar.
void CCommandBar::OnLButtonDown(UINT, CPoint point)
{
    const int index = ControlAt(point);
    if (index < 0 || !m_controls[static_cast<size_t>(index)].enabled)
        return;
    CCommandBarControl& control = m_controls[static_cast<size_t>(index)];
    if (control.popupMenu) {
        if (control.popupOpen)
            ClosePopup();
        else
            OpenPopup(index);
        return;
    }
    m_pressed = index;
    control.pressed = true;
    SetCapture();
    Invalidate();
}

void CCommandBar::OnLButtonUp(UINT, CPoint point)
{
    // A release without a press on this bar is ignored.
    if (m_pressed < 0)
        return;
    ReleaseCapture();
    const int index = m_pressed;
    m_pressed = -1;
    m_controls[static_cast<size_t>(index)].pressed = false;
    Invalidate();
    // Letting go elsewhere cancels the command. This comes last, when the pressed state is already
    // cleared.
    if (ControlAt(point) == index)
        Execute(m_controls[static_cast<size_t>(index)]);
}

// The order of the tests matters: Right opens the hot item's submenu if it has one and otherwise
// moves to the neighbour, and Left goes back one level in a nested pop-up but to the neighbour in
// a first-level one. What is left over is tried as a mnemonic.
void CCommandBar::OnKeyDown(UINT key, UINT, UINT)
{
    if (m_type != CommandBarType::Popup)
        return;
    const bool hotOpens = m_hot >= 0 && m_controls[static_cast<size_t>(m_hot)].popupMenu;
    const bool nested = m_parentBar && m_parentBar->m_type == CommandBarType::Popup;
    if (key == VK_UP || key == VK_DOWN)
        MoveSelection(key == VK_UP ? -1 : 1);
    else if ((key == VK_RETURN || (key == VK_RIGHT && hotOpens)) && m_hot >= 0)
        Choose(m_hot);
    else if (m_parentBar && (key == VK_ESCAPE || (key == VK_LEFT && nested)))
        m_parentBar->PostMessage(kClosePopupBar);
    else if (key == VK_LEFT || key == VK_RIGHT)
        RootBar().PostMessage(kOpenNeighbourPopup, static_cast<WPARAM>(key == VK_LEFT ? -1 : 1));
    else if (const int index = ControlForMnemonic(key); index >= 0)
        Choose(index);
}

void CCommandBar::Choose(int index)
{
    const CCommandBarControl& control = m_controls[static_cast<size_t>(index)];
    if (!control.enabled)
        return;
    if (!control.popupMenu) {
        Execute(control);
        return;
    }
    // Opening by key also selects the first enabled item of the new pop-up, so the arrow keys go
    // on from there; opening by mouse does not.
    OpenPopup(index);
    m_openPopup->MoveSelection(1);
}

CCommandBar& CCommandBar::RootBar()
{
    CCommandBar* bar = this;
    while (bar->m_parentBar)
        bar = bar->m_parentBar;
    return *bar;
}

void CCommandBar::MoveSelection(int step)
{
    const int count = static_cast<int>(m_controls.size());
    int index = m_hot;
    for (int tried = 0; tried < count; ++tried) {
        // Adding count keeps the remainder from going negative: with 4 items, -1 from index 0
        // gives 3, and +1 from index 3 gives 0. With nothing hot, the search starts at the first
        // or last item, depending on the direction.
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        // Disabled items are stepped over; if all are disabled, the loop ends after count tries
        // and the selection stays.
        if (m_controls[static_cast<size_t>(index)].enabled) {
            SetHot(index);
            return;
        }
    }
}

// Both messages are posted and the one to the root bar goes first, so the whole chain of pop-ups
// is closed before the command runs, and no bar is destroyed inside its own handler.
void CCommandBar::Execute(const CCommandBarControl& control)
{
    if (!control.enabled || control.id == 0)
        return;
    CWnd* owner = m_owner;
    const UINT id = control.id;
    if (m_parentBar)
        RootBar().PostMessage(kClosePopupBar);
    if (owner)
        owner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0));
}

// The caller makes sure that the item has a submenu. An open pop-up is closed first, which also
// clears popupOpen on all the controls, so the flag is set only afterwards.
void CCommandBar::OpenPopup(int index)
{
    ClosePopup();
    CCommandBarControl& control = m_controls[static_cast<size_t>(index)];
    if (CMenu* menu = CMenu::FromHandle(control.popupMenu); menu && m_owner) {
        const auto* frame = dynamic_cast<const CFrameWnd*>(m_owner);
        // Has to come before AddMenuItems, which copies the enabled and checked states from the
        // menu into the new bar.
        UpdateMenuCommands(*m_owner, *menu, frame && frame->m_bAutoMenuEnable);
    }
    control.popupOpen = true;
    SetHot(index);
    // A pop-up bar's pop-ups open at the item's right, a bar's below the item.
    CPoint at = m_type == CommandBarType::Popup ? CPoint(control.rect.right, control.rect.top)
                                                : CPoint(control.rect.left, control.rect.bottom);
    // A WS_POPUP window is placed in screen coordinates, while the item's rectangle is in this
    // bar's client area.
    ClientToScreen(&at);
    m_openPopup = std::make_unique<CCommandBar>(CommandBarType::Popup, control.caption);
    // Set before the new bar gets the focus: its key and focus handlers find their way back
    // through this pointer.
    m_openPopup->m_parentBar = this;
    m_openPopup->AddMenuItems(control.popupMenu);
    m_openPopup->Create(m_owner, CommandBarPosition::Popup, at);
    m_openPopup->SetFocus();
    Invalidate();
}

// With nothing open this does nothing, so it can be called freely without moving the focus or the
// selection. Otherwise destroying the pop-up takes the ones nested in it along.
void CCommandBar::ClosePopup()
{
    if (!m_openPopup)
        return;
    m_openPopup.reset();
    for (CCommandBarControl& control : m_controls)
        control.popupOpen = false;
    if (!GetSafeHwnd())
        return;
    // A pop-up bar keeps its item selected and takes the keys back from the pop-up it opened.
    if (m_type == CommandBarType::Popup)
        SetFocus();
    else
        SetHot(-1);
    Invalidate();
}

LRESULT CCommandBar::OnClosePopupBar(WPARAM, LPARAM)
{
    ClosePopup();
    return 0;
}

LRESULT CCommandBar::OnOpenNeighbourPopup(WPARAM wParam, LPARAM)
{
    const auto open = std::find_if(m_controls.begin(), m_controls.end(), [](const auto& c) { return c.popupOpen; });
    if (open == m_controls.end())
        return 0;
    const int count = static_cast<int>(m_controls.size());
    // The -1 travelled as an unsigned WPARAM; the cast through INT_PTR brings the sign back.
    const int step = static_cast<int>(static_cast<INT_PTR>(wParam));
    int index = static_cast<int>(open - m_controls.begin());
    // Tries the other controls, wrapping around, but not the open one again: of 3 controls with
    // the last open, +1 tries 0 and then 1. If none qualifies, the open pop-up stays.
    for (int tried = 1; tried < count; ++tried) {
        index = (index + step + count) % count;
        const CCommandBarControl& control = m_controls[static_cast<size_t>(index)];
        if (control.popupMenu && control.enabled) {
            OpenPopup(index);
            return 0;
        }
    }
    return 0;
}

LRESULT CCommandBar::OnKillFocus(WPARAM, LPARAM)
{
    if (m_parentBar)
        RootBar().PostMessage(kPopupBarLostFocus);
    return Default();
}

// The check walks the chain of open pop-ups, so moving between a pop-up and its submenu closes
// nothing. If another program has the focus, GetFocus gives null, which matches no bar, and the
// chain closes.
LRESULT CCommandBar::OnPopupBarLostFocus(WPARAM, LPARAM)
{
    const CWnd* focus = CWnd::GetFocus();
    const HWND focused = focus ? focus->GetSafeHwnd() : nullptr;
    for (const CCommandBar* bar = m_openPopup.get(); bar; bar = bar->m_openPopup.get()) {
        if (bar->GetSafeHwnd() == focused)
            return 0;
    }
    ClosePopup();
    return 0;
}
