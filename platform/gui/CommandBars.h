#pragma once
// Command bars: the menu bar, toolbars and the pop-up bars that a menu bar's items open. Each bar is a window of
// this layer that lays out and draws its controls only through the current paint manager, so that a program
// gives its bars their look by installing a manager of its own that overrides the drawing hooks. A control
// carries out its command by sending WM_COMMAND to the bar's owner; the owner's update handlers decide, when
// the program is idle or before a pop-up bar shows, which buttons are enabled and checked.

#include "CString.h"
#include "Gdi.h"
#include "Menu.h"
#include "TestControlItems.h"
#include "Wnd.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

class CCommandBar;

enum class CommandBarType { Normal, MenuBar, Popup };
enum class CommandBarPosition { Top, Bottom, Left, Right, Floating, Popup };

// What a program asks of a bar beyond its type and position.
enum CommandBarFlag : DWORD {
    kBarFlagStretched = 64, // docked, the bar spans its owner's whole width
};

// The kinds of control a bar holds; the numbers are the ones themes switch on.
enum CommandBarControlKind : int {
    kControlButton = 1,
    kControlPopup = 2,
    kControlButtonPopup = 3,
    kControlSplitButtonPopup = 4,
};

// A control's icon in its three looks; null icons are not drawn.
struct CommandBarImages {
    HICON normal = nullptr;
    HICON hot = nullptr;
    HICON disabled = nullptr;
};

struct CCommandBarControl {
    int kind = kControlButton;
    UINT id = 0;
    CString caption;
    CString shortcut;
    CommandBarImages images;
    HMENU popupMenu = nullptr; // what a pop-up control opens
    bool beginGroup = false; // a separator before the control
    CRect rect;
    bool enabled = true;
    bool selected = false; // hot: under the mouse or chosen with the keyboard
    bool pressed = false;
    bool checked = false;
    bool popupOpen = false;

    bool HasIcon() const { return images.normal != nullptr; }
};

// What draws bars: the hooks a theme overrides, and the drawing every theme shares.
class CCommandBarPaintManager {
public:
    virtual ~CCommandBarPaintManager() = default;

    // One control of a pop-up bar; its size.
    virtual CSize DrawPopupBarControl(CDC& dc, const CCommandBarControl& control, bool draw) = 0;
    // One control of a menu bar or toolbar; its size.
    virtual CSize DrawBarControl(CDC& dc, const CCommandBar& bar, const CCommandBarControl& control, bool draw) = 0;
    virtual void FillCommandBar(CDC& dc, const CCommandBar& bar) = 0;
    // A floating bar's title; its size, (0, 0) for other bars.
    virtual CSize DrawFloatingTitle(CDC& dc, const CCommandBar& bar, bool draw) = 0;
    // A separator at the position (a y on pop-up bars, an x on others); its size.
    virtual CSize DrawSeparator(CDC& dc, const CCommandBar& bar, int position, bool draw) = 0;
    // The button at the bar's end that shows there are more controls. Measuring gets the bar's size in
    // button.rect (from 0, 0) and places the button there.
    virtual CSize DrawExpandButton(CDC& dc, const CCommandBar& bar, CCommandBarControl& button, bool draw) = 0;
    virtual CRect GetBarBorders(const CCommandBar& bar) = 0;
    virtual void DrawControlIcon(CDC& dc, CPoint at, CSize size, const CCommandBarControl& control) = 0;

    // A button's face for its state (down while pressed or checked, edged while hot), then the caption of a
    // control centred in its rectangle (below the icon for a button with one) in the current text colour.
    void DrawControlEntry(CDC& dc, const CCommandBar& bar, const CCommandBarControl& control);
    void DrawCheckMark(CDC& dc, const CRect& box, COLORREF colour);
    static void GradientFill(CDC& dc, const CRect& rect, COLORREF from, COLORREF to, bool horizontal);
    CFont& RegularFont();
    int PopupItemHeight() const { return 22; }
    COLORREF TitleColour() const { return RGB(58, 110, 165); }
    COLORREF TitleTextColour() const { return RGB(255, 255, 255); }

private:
    CFont m_regularFont;
};

// Whether the window lies on a command bar (an edit box put there): keys typed into it are not the frame's.
bool IsOnCommandBar(HWND window);

// The manager every bar draws with; null until the program installs one.
CCommandBarPaintManager* CurrentCommandBarPaintManager();
void SetCommandBarPaintManager(std::unique_ptr<CCommandBarPaintManager> manager);

class CCommandBar : public CWnd, public ITestControlItems {
public:
    CCommandBar(CommandBarType type, const CString& title);
    ~CCommandBar() override;

    // A bar docked in its owner (a child window), or a pop-up bar (a top-level window at the screen point).
    BOOL Create(CWnd* owner, CommandBarPosition position, CPoint at = {});

    // A pop-up control for each item of the menu resource's top level, opening that item's pop-up.
    BOOL LoadMenuBar(UINT menuResourceId);
    // A control for each item of the menu: pop-ups open their menu, separators begin a group.
    void AddMenuItems(HMENU menu);
    CCommandBarControl& AddControl(int kind, UINT id, const CString& caption);

    CommandBarType Type() const { return m_type; }
    CommandBarPosition Position() const { return m_position; }
    const CString& Title() const { return m_title; }
    CSize ButtonSize() const { return m_buttonSize; }
    void SetButtonSize(CSize size) { m_buttonSize = size; }
    DWORD Flags() const { return m_flags; }
    void SetFlags(DWORD flags) { m_flags = flags; }
    bool HasHiddenControls() const;
    const std::vector<CCommandBarControl>& Controls() const { return m_controls; }
    CCommandBarControl* FindControl(UINT id);
    const CCommandBarControl* ExpandButton() const { return m_expand ? &*m_expand : nullptr; }
    // The pop-up bar a control of this bar opened, if one shows.
    CCommandBar* OpenPopupBar() const { return m_openPopup.get(); }
    // The controls with their captions, the hot one selected.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;

    // Places the controls for the bar's width (or height, on a bar docked left or right) and sizes the window;
    // a docked bar's height (width) is its tallest (widest) control's.
    CSize RecalcLayout(int length);
    // Brings the buttons' states up to date from the owner's update handlers.
    void UpdateControlStates();
    // Lays a bar docked at the top out for its owner's client width (all of it when stretched) and places it
    // at the owner's top-left corner; the height it takes.
    int DockAtTop(int ownerWidth);
    // A message the owner's loop sees, for a menu bar: F10 opens the first pop-up, Alt with an item's mnemonic
    // that item's; a mouse press in the owner off the bar closes the pop-up bars. TRUE when the bar took it.
    BOOL TranslateOwnerMessage(const MSG& msg);

protected:
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    LRESULT OnClosePopupBar(WPARAM, LPARAM);
    LRESULT OnOpenNeighbourPopup(WPARAM wParam, LPARAM);
    LRESULT OnKillFocus(WPARAM, LPARAM);
    LRESULT OnPopupBarLostFocus(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    int ControlAt(CPoint point) const;
    // The first control the predicate holds for; -1 for none.
    template <typename Predicate>
    int ControlWhere(Predicate predicate) const
    {
        const auto found = std::find_if(m_controls.begin(), m_controls.end(), predicate);
        return found == m_controls.end() ? -1 : static_cast<int>(found - m_controls.begin());
    }
    // The first enabled control whose caption marks the key (a letter's or digit's virtual key); -1 for none.
    int ControlForMnemonic(UINT key) const;
    void SetHot(int index);
    void OpenPopup(int index);
    void ClosePopup();
    void Execute(const CCommandBarControl& control);
    // Carries out an item of a pop-up bar, or opens its pop-up with the first item selected.
    void Choose(int index);
    // The bar whose pop-up bars lead to this one: itself when it is not a pop-up bar.
    CCommandBar& RootBar();
    void MoveSelection(int step);
    bool IsVertical() const;

    CommandBarType m_type;
    CString m_title;
    CommandBarPosition m_position = CommandBarPosition::Top;
    CWnd* m_owner = nullptr;
    CSize m_buttonSize{23, 22};
    DWORD m_flags = 0;
    std::vector<CCommandBarControl> m_controls;
    std::optional<CCommandBarControl> m_expand;
    int m_hot = -1;
    int m_pressed = -1;
    CMenu m_menu; // the menu bar's resource menu, whose pop-ups the controls open
    std::unique_ptr<CCommandBar> m_openPopup;
    CCommandBar* m_parentBar = nullptr; // the bar that opened this pop-up bar
};
