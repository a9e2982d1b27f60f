/*
 * Runs the command bars and their theme in real windows: the tests send mouse and key messages to
 * a bar, then read the flags of its controls, captured pixels and the commands that reached the
 * owner. Each test puts the theme in place first, then the owner, then the bars, so that the bars
 * are destroyed while theme and owner still exist. A chosen command may arrive only through the
 * message loop, so the tests pump messages before they look at the owner's list. Menu bars also
 * need the test resources in place before they load their menu.
 */
#include "CommandBarTheme.h"

#include "BarTestResources.h"
#include "CmdUI.h"
#include "DC.h"
#include "GuiTestSupport.h"
#include "TestCanvas.h"
#include "UiTestSupport.h"
#include "VirtualKeys.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::SendMouse;

using mlt::test::kTestMenu;
// The owner has update handlers for kDelete and kFullScreen only; the other two serve as the
// ordinary, enabled buttons.
constexpr UINT kOpen = 1001;
constexpr UINT kSlideShow = 1002;
constexpr UINT kDelete = 1003;
constexpr UINT kFullScreen = 1004;

// The theme as the main window installs it, for the time of one test.
class CThemeScope {
public:
    CThemeScope()
    {
        // The last two colours return in the menu bar test, which expects its stripes to run from
        // the one to the other.
        SetCommandBarPaintManager(std::make_unique<CCommandBarTheme>(
            RGB(140, 163, 196), RGB(91, 125, 173), RGB(122, 149, 187), RGB(74, 111, 165)));
    }
    // A copy would take the theme away when it was destroyed, while the first scope still needed
    // it.
    CThemeScope(const CThemeScope&) = delete;
    CThemeScope& operator=(const CThemeScope&) = delete;
    ~CThemeScope() { SetCommandBarPaintManager(nullptr); }
};

// A window that owns bars: it carries out commands and says which ones may run.
class CBarOwner : public CWnd {
public:
    BOOL CreateWindow()
    {
        return CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(40, 40, 560, 300), nullptr, 0);
    }

    std::vector<UINT> done;
    BOOL fullScreen = TRUE;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Noted before the base class sees it, so a command is recorded whether or not anything
        // handles it. The low word of wParam is the command's identifier.
        done.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    // Called when the bar asks for the state of its controls; the answer ends up in the control's
    // enabled flag.
    void OnUpdateDelete(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateFullScreen(CCmdUI* ui) { ui->SetCheck(fullScreen); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarOwner, CWnd)
ON_UPDATE_COMMAND_UI(kDelete, &CBarOwner::OnUpdateDelete)
ON_UPDATE_COMMAND_UI(kFullScreen, &CBarOwner::OnUpdateFullScreen)
END_MESSAGE_MAP()

// A square icon of one colour with a white disc: the look of each state is told apart by its colour.
class CTestIcon {
public:
    CTestIcon(COLORREF colour, CSize size) : m_canvas(size.cx, size.cy, colour)
    {
        CBrush white(RGB(255, 255, 255));
        // The former brush is kept and selected again after drawing, because a brush must not be
        // destroyed while a device context still has it selected.
        CBrush* old = m_canvas.dc.SelectObject(&white);
        // The disc fills the middle half: 6 to 18 of 24 pixels each way. The corners keep the
        // icon's colour, and that is where the tests look.
        m_canvas.dc.Ellipse(size.cx / 4, size.cy / 4, size.cx * 3 / 4, size.cy * 3 / 4);
        m_canvas.dc.SelectObject(old);
        // A mask has one bit a pixel, in rows padded to 16 bits: 24 pixels give (24 + 15) / 16 = 2
        // words, so 4 bytes a row and 96 for 24 rows. Zero bits make the icon opaque.
        const std::vector<BYTE> opaque(static_cast<size_t>(((size.cx + 15) / 16) * 2 * size.cy), 0);
        m_mask.CreateBitmap(size.cx, size.cy, 1, 1, opaque.data());
        // TRUE asks for an icon and not a cursor, so the two hot spot values do not matter.
        const ICONINFO info{TRUE, 0, 0, m_mask, m_canvas.bitmap};
        m_icon = CreateIconIndirect(&info);
    }
    CTestIcon(const CTestIcon&) = delete;
    CTestIcon& operator=(const CTestIcon&) = delete;
    ~CTestIcon() { DestroyIcon(m_icon); }

    operator HICON() const { return m_icon; }

private:
    mlt::test::CTestCanvas m_canvas;
    CBitmap m_mask;
    HICON m_icon = nullptr;
};

constexpr COLORREF kNormalIcon = RGB(60, 150, 220);
constexpr COLORREF kHotIcon = RGB(250, 170, 40);
constexpr COLORREF kDisabledIcon = RGB(110, 110, 110);

// The icons stand before the bar, whose buttons are given their handles. Members are destroyed in
// reverse order, so no icon is destroyed before the bar that shows it.
struct Toolbar {
    CTestIcon normal{kNormalIcon, {24, 24}};
    CTestIcon hot{kHotIcon, {24, 24}};
    CTestIcon disabled{kDisabledIcon, {24, 24}};
    CCommandBar bar{CommandBarType::Normal, u"标准"};

    explicit Toolbar(CBarOwner& owner)
    {
        bar.SetButtonSize({24, 24});
        const std::array<std::pair<UINT, const char16_t*>, 4> buttons{
            {{kOpen, u"打开"}, {kSlideShow, u"幻灯片"}, {kDelete, u"删除"}, {kFullScreen, u"全屏"}}};
        for (const auto& [id, caption] : buttons)
            bar.AddControl(kControlButton, id, caption).images = {normal, hot, disabled};
        EXPECT_TRUE(bar.Create(&owner, CommandBarPosition::Top));
        // Asks the owner's update handlers now instead of waiting for an idle moment, so the tests
        // find the enabled and checked flags set. It needs the owner, so it comes after Create.
        bar.UpdateControlStates();
    }

    // The id must be one of the four added above, as the result of the search is used without a
    // test.
    const CCommandBarControl& Button(UINT id) { return *bar.FindControl(id); }
};

// The right and bottom edges of the area are left out, as usual for a rectangle; an empty area has
// no pixel and gives false.
bool HasPixel(const CWindowImage& image, const CRect& area, COLORREF colour)
{
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (image.GetPixel(x, y) == colour)
                return true;
        }
    }
    return false;
}

// Smoothed letters show few pixels of the full text colour. On a dark bar the brightest channel
// comes closest to it, so it stands for the caption's colour. An empty area gives 0.
int BrightestChannel(const CWindowImage& image, const CRect& area)
{
    int brightest = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF c = image.GetPixel(x, y);
            brightest = std::max({brightest, int{GetRValue(c)}, int{GetGValue(c)}, int{GetBValue(c)}});
        }
    }
    return brightest;
}

// The caption's strip of a button: below its icon.
CRect CaptionArea(const CCommandBarControl& button, const CCommandBar& bar)
{
    // With icons 24 pixels high the strip begins 28 below the button's top. Two pixels are left
    // out at the sides and the bottom, so the edges of the face are not measured.
    return CRect(
        button.rect.left + 2, button.rect.top + bar.ButtonSize().cy + 4, button.rect.right - 2, button.rect.bottom - 2);
}

TEST(CommandBars, ToolbarButtonsShowTheirStatesAndDeliverCommands)
{
    const CThemeScope theme;
    CBarOwner owner;
    ASSERT_TRUE(owner.CreateWindow());
    Toolbar toolbar(owner);
    EXPECT_FALSE(toolbar.Button(kDelete).enabled) << "the owner's update handler disables it";
    EXPECT_TRUE(toolbar.Button(kFullScreen).checked);

    const CCommandBarControl& open = toolbar.Button(kOpen);
    const CPoint onOpen = open.rect.CenterPoint();
    SendMouse(toolbar.bar.GetSafeHwnd(), Mouse::Move, onOpen);
    EXPECT_TRUE(open.selected);
    SendMouse(toolbar.bar.GetSafeHwnd(), Mouse::LeftDown, onOpen);
    EXPECT_TRUE(open.pressed);
    // Taken between press and release, the only time at which the sunken face and the hot icon can
    // be seen together on this button.
    const CWindowImage pressed = CaptureWindow(toolbar.bar.GetSafeHwnd());
    SendMouse(toolbar.bar.GetSafeHwnd(), Mouse::LeftUp, onOpen);
    EXPECT_FALSE(open.pressed);
    // The mouse moves on, so the next image shows one button hot and the first one at rest.
    SendMouse(toolbar.bar.GetSafeHwnd(), Mouse::Move, toolbar.Button(kSlideShow).rect.CenterPoint());
    const CWindowImage hot = CaptureWindow(toolbar.bar.GetSafeHwnd());
    mlt::test::SaveScreenshot(toolbar.bar.GetSafeHwnd(), "command_bar_toolbar");

    const CCommandBarControl& remove = toolbar.Button(kDelete);
    // A full click on the disabled button, then a press on one button with the release on another;
    // neither may send a command.
    SendMouse(toolbar.bar.GetSafeHwnd(), Mouse::LeftDown, remove.rect.CenterPoint());
    SendMouse(toolbar.bar.GetSafeHwnd(), Mouse::LeftUp, remove.rect.CenterPoint());
    const CCommandBarControl& slideShow = toolbar.Button(kSlideShow);
    SendMouse(toolbar.bar.GetSafeHwnd(), Mouse::LeftDown, slideShow.rect.CenterPoint());
    SendMouse(toolbar.bar.GetSafeHwnd(), Mouse::LeftUp, open.rect.CenterPoint());
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !owner.done.empty(); }));
    // The condition never holds, so this pumps for its whole time limit. A command sent by mistake
    // has time to arrive before the list is compared.
    mlt::test::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(std::vector<UINT>{kOpen}, owner.done)
        << "a disabled button does nothing; a press released elsewhere is no click";

    // The icons: the hot look under the mouse and while pressed, the plain one on a checked button at rest,
    // the grey one on a disabled button.
    const auto iconCentre = [&](const CCommandBarControl& button) {
        // The point is not the middle but two pixels inside the icon's top left corner: the icon
        // is 24 wide, centred across the button, 3 below its top. The middle would be the white
        // disc, which is the same in all three icons.
        return CPoint(button.rect.left + button.rect.Width() / 2 - 12 + 2, button.rect.top + 3 + 2);
    };
    EXPECT_EQ(kHotIcon, pressed.GetPixel(iconCentre(open).x, iconCentre(open).y));
    EXPECT_EQ(kNormalIcon, hot.GetPixel(iconCentre(open).x, iconCentre(open).y));
    EXPECT_EQ(kHotIcon, hot.GetPixel(iconCentre(slideShow).x, iconCentre(slideShow).y));
    EXPECT_EQ(kDisabledIcon, hot.GetPixel(iconCentre(remove).x, iconCentre(remove).y));
    const CCommandBarControl& fullScreen = toolbar.Button(kFullScreen);
    EXPECT_EQ(kNormalIcon, hot.GetPixel(iconCentre(fullScreen).x, iconCentre(fullScreen).y));

    // Faces and captions: dark bar, a sunken face while down, light captions turning white when hot.
    CRect client;
    toolbar.bar.GetClientRect(&client);
    EXPECT_EQ(RGB(44, 48, 56), hot.GetPixel(fullScreen.rect.right + 1, 1))
        << "the bar between its last button and the end";
    // A checked button has the same sunken face as a pressed one, though its icon stays the plain
    // one.
    EXPECT_EQ(RGB(26, 29, 35), hot.GetPixel(fullScreen.rect.left + 1, fullScreen.rect.bottom - 2)) << "checked: down";
    EXPECT_EQ(RGB(26, 29, 35), pressed.GetPixel(open.rect.left + 1, open.rect.bottom - 2));
    // At rest the first button has no face of its own, so the bar's colour shows through.
    EXPECT_EQ(RGB(44, 48, 56), hot.GetPixel(open.rect.left + 1, open.rect.bottom - 2));
    EXPECT_GE(BrightestChannel(hot, CaptionArea(slideShow, toolbar.bar)), 240) << "hot: white";
    const int restingCaption = BrightestChannel(hot, CaptionArea(open, toolbar.bar));
    // The bar's own brightest channel is 56, so more than 120 proves that a caption was drawn. No
    // shade between bar and text can exceed the text's 175, the upper limit.
    EXPECT_GT(restingCaption, 120);
    EXPECT_LE(restingCaption, 175) << "at rest: RGB(171,172,175)";
    EXPECT_LE(BrightestChannel(hot, CaptionArea(remove, toolbar.bar)), 177) << "disabled: RGB(177,177,177)";

    // Nothing is hidden: the expand button shows its small triangle only.
    ASSERT_NE(nullptr, toolbar.bar.ExpandButton());
    const CRect expand = toolbar.bar.ExpandButton()->rect;
    // The expand button takes 11 columns at the bar's right end and leaves two pixels free on its
    // outer sides.
    EXPECT_EQ(CRect(client.right - 13, 2, client.right - 2, client.bottom - 2), expand);
    const int mid = expand.left + expand.Width() / 2;
    EXPECT_EQ(RGB(255, 254, 249), hot.GetPixel(mid, expand.bottom - 6));
    // The chevron would be in the top ten rows, in the same colour as the triangle; its absence
    // there shows that no button is hidden.
    EXPECT_FALSE(HasPixel(hot, CRect(expand.left, expand.top, expand.right, expand.top + 10), RGB(255, 254, 249)));
}

TEST(CommandBars, AToolbarTooShortHidesButtonsBehindTheChevron)
{
    const CThemeScope theme;
    CBarOwner owner;
    ASSERT_TRUE(owner.CreateWindow());
    Toolbar toolbar(owner);
    // The right edge of the last button is the least width that shows them all, so a layout five
    // pixels narrower must drop that button. A hidden control is known by its empty rectangle.
    const int full = toolbar.Button(kFullScreen).rect.right;
    toolbar.bar.RecalcLayout(full - 5);
    EXPECT_TRUE(toolbar.Button(kFullScreen).rect.IsRectEmpty());
    EXPECT_TRUE(toolbar.bar.HasHiddenControls());
    const CWindowImage image = CaptureWindow(toolbar.bar.GetSafeHwnd());
    const CRect expand = toolbar.bar.ExpandButton()->rect;
    // The chevron has two strokes; on this row each is two pixels wide, at columns 2 and 3 and at
    // 6 and 7.
    for (const int dx : {2, 3, 6, 7}) {
        SCOPED_TRACE(dx);
        EXPECT_EQ(RGB(255, 254, 249), image.GetPixel(expand.left + dx, expand.top + 4)) << "a chevron's stroke";
    }
}

TEST(CommandBars, ThemeMeasuresControlsByKindAndBar)
{
    const CThemeScope theme;
    CBarOwner owner;
    ASSERT_TRUE(owner.CreateWindow());
    // The cast holds because the scope above has installed exactly this class.
    CCommandBarTheme& paint = static_cast<CCommandBarTheme&>(*CurrentCommandBarPaintManager());
    CCommandBar top(CommandBarType::Normal, u"标准");
    CCommandBar left(CommandBarType::Normal, u"工具");
    ASSERT_TRUE(top.Create(&owner, CommandBarPosition::Top));
    ASSERT_TRUE(left.Create(&owner, CommandBarPosition::Left));
    CClientDC dc(&owner);
    // The expected sizes are built on the text's extent, so it must be measured in the font that
    // the theme itself uses.
    dc.SelectObject(&paint.RegularFont());
    CRect measured(0, 0, 0, 0);
    // DT_CALCRECT draws nothing; it sets the rectangle to the extent of the text.
    dc.DrawText(CString(u"幻灯片"), &measured, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    const CSize caption = measured.Size();
    CCommandBarControl control;
    control.caption = u"幻灯片";
    const CSize button = top.ButtonSize();

    // A button stacks icon and caption: the heights add up, and the wider of the two sets the
    // width. A pop-up adds 16 along the bar and 8 across it, so the two change places on a left
    // bar. A button pop-up is measured without its caption.
    const struct {
        int kind;
        const CCommandBar* bar;
        CSize size;
    } cases[] = {
        {kControlButton, &top, {std::max(caption.cx + 10, button.cx + 7), caption.cy + button.cy + 10}},
        {kControlPopup, &top, {caption.cx + 16, caption.cy + 8}},
        {kControlPopup, &left, {caption.cx + 8, caption.cy + 16}},
        {kControlButtonPopup, &top, {button.cx + 7, button.cy + 7}},
        {kControlSplitButtonPopup, &top, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        control.kind = c.kind;
        EXPECT_EQ(c.size, paint.DrawBarControl(dc, *c.bar, control, false));
    }

    CCommandBar menuBar(CommandBarType::MenuBar, u"Menu Bar");
    CCommandBar popup(CommandBarType::Popup, u"");
    // The rectangles here are four margins, left, top, right and bottom, not places: the menu bar
    // has 5 above and below and none at the sides.
    EXPECT_EQ(CRect(0, 0, 0, 0), paint.GetBarBorders(top));
    EXPECT_EQ(CRect(0, 5, 0, 5), paint.GetBarBorders(menuBar));
    EXPECT_EQ(CRect(1, 1, 1, 1), paint.GetBarBorders(popup));
    EXPECT_EQ(CSize(0, 0), paint.DrawFloatingTitle(dc, top, false)) << "only floating bars have a title";

    CCommandBarControl expand;
    expand.rect = CRect(0, 0, 30, 200);
    paint.DrawExpandButton(dc, left, expand, false);
    // The call writes the button's place back into the control. On a vertical bar it lies at the
    // lower end: from 200 - 13 = 187 to 200 - 2 = 198, and across from 2 to 30 - 2 = 28.
    EXPECT_EQ(CRect(2, 187, 28, 198), expand.rect);
}

// The test menu's menu bar on an owner window, under the theme.
class CommandBarsMenuBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateWindow());
        // The menu is loaded before the window is created, so the bar already has its controls
        // when it first appears.
        ASSERT_TRUE(menuBar.LoadMenuBar(kTestMenu));
        ASSERT_TRUE(menuBar.Create(&owner, CommandBarPosition::Top));
    }

    // The order of the members matters: resources and theme must be there before the bar and
    // outlast it, and the owner must outlive its bar.
    const mlt::test::CResourceScope resources{&BarTestResourceModule()};
    const CThemeScope theme;
    CBarOwner owner;
    CCommandBar menuBar{CommandBarType::MenuBar, u"Menu Bar"};
};

TEST_F(CommandBarsMenuBar, OpensPopupBarsThatTheKeyboardChoosesFrom)
{
    ASSERT_EQ(2u, menuBar.Controls().size());
    EXPECT_EQ(kControlPopup, menuBar.Controls()[0].kind);

    CRect client;
    menuBar.GetClientRect(&client);
    const CWindowImage bar = CaptureWindow(menuBar.GetSafeHwnd());
    for (const int y : {1, 4}) {
        SCOPED_TRACE(y);
        // f is the share of the upper colour: 1 at the top, falling towards the bottom. In a bar
        // 20 high, row 4 has 0.8, and red becomes 122 × 0.8 + 74 × 0.2 = 112.4, cut to 112.
        const double f = 1 - static_cast<double>(y) / client.Height();
        const auto mix = [f](int top, int bottom) { return static_cast<BYTE>(top * f + bottom * (1 - f)); };
        EXPECT_EQ(RGB(mix(122, 74), mix(149, 111), mix(187, 165)), bar.GetPixel(client.right - 2, y)) << "a stripe";
    }

    const CCommandBarControl& file = menuBar.Controls()[0];
    // The press alone opens the pop-up bar; no release is sent.
    SendMouse(menuBar.GetSafeHwnd(), Mouse::LeftDown, file.rect.CenterPoint());
    CCommandBar* popup = menuBar.OpenPopupBar();
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(file.popupOpen);
    ASSERT_EQ(4u, popup->Controls().size()) << "the separator begins a group";
    EXPECT_FALSE(popup->Controls()[1].enabled) << "greyed in the menu";
    EXPECT_EQ(CString(u"Ctrl+C"), popup->Controls()[0].shortcut);
    EXPECT_TRUE(popup->Controls()[2].beginGroup);
    EXPECT_EQ(kControlPopup, popup->Controls()[2].kind);

    // The handle is kept because the pop-up bar is closed when an item is chosen; afterwards the
    // test asks about the window by its handle alone.
    const HWND popupWindow = popup->GetSafeHwnd();
    // The first Down selects item 0; the second passes over item 1, which is greyed, and selects
    // item 2.
    for (const UINT key : {VK_DOWN, VK_DOWN})
        popup->SendMessage(WM_KEYDOWN, key);
    EXPECT_TRUE(popup->Controls()[2].selected) << "the greyed item is passed over";
    const CWindowImage menu = CaptureWindow(popupWindow);
    mlt::test::SaveScreenshot({owner.GetSafeHwnd(), menuBar.GetSafeHwnd(), popupWindow}, "command_bar_menu");
    const CWindowImage openBar = CaptureWindow(menuBar.GetSafeHwnd());
    EXPECT_EQ(RGB(0, 0, 0), openBar.GetPixel(file.rect.left + 1, file.rect.top + 1)) << "the open item is black";

    EXPECT_EQ(RGB(187, 187, 187), menu.GetPixel(0, 0));
    EXPECT_EQ(RGB(221, 221, 221), menu.GetPixel(3, popup->Controls()[0].rect.top + 1));
    const CRect arrange = popup->Controls()[2].rect;
    EXPECT_EQ(RGB(39, 119, 192), menu.GetPixel(arrange.left + 2, arrange.top + 1));
    // The separator takes the two rows above the item, a dark one and below it a light one. It
    // begins at column 6, as the check of column 5 shows: there the menu's plain background
    // remains.
    EXPECT_EQ(RGB(159, 182, 199), menu.GetPixel(6, arrange.top - 2)) << "the separator above the group";
    EXPECT_EQ(RGB(241, 241, 241), menu.GetPixel(menu.Width() - 7, arrange.top - 1));
    EXPECT_EQ(RGB(221, 221, 221), menu.GetPixel(5, arrange.top - 2));
    EXPECT_EQ(RGB(255, 255, 255), menu.GetPixel(arrange.right - 10, arrange.top + arrange.Height() / 2))
        << "the pop-up's arrow in the selected item's text colour";

    // One more Down moves from the third item to the last, which Return then chooses.
    popup->SendMessage(WM_KEYDOWN, VK_DOWN);
    popup->SendMessage(WM_KEYDOWN, VK_RETURN);
    // Waits for both results, the command at the owner and the closed pop-up bar, as either may
    // come first.
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !owner.done.empty() && !menuBar.OpenPopupBar(); }));
    EXPECT_EQ(std::vector<UINT>{57665}, owner.done);
    EXPECT_FALSE(IsWindowVisible(popupWindow)) << "the pop-up bar is gone";

    SendMouse(menuBar.GetSafeHwnd(), Mouse::LeftDown, menuBar.Controls()[1].rect.CenterPoint());
    ASSERT_NE(nullptr, menuBar.OpenPopupBar());
    EXPECT_EQ(CString(u"刷新(&R)"), menuBar.OpenPopupBar()->Controls()[0].caption);
    // With two titles both keys go from the last to the first: Right by wrapping round, Left by a
    // step. The second press goes back to the last, with the roles exchanged. The open pop-up bar
    // is fetched anew for each key, since the previous one is replaced.
    for (const UINT key : {VK_RIGHT, VK_LEFT}) {
        SCOPED_TRACE(key);
        menuBar.OpenPopupBar()->SendMessage(WM_KEYDOWN, key);
        EXPECT_TRUE(mlt::test::PumpUntil([&] { return menuBar.OpenPopupBar() && menuBar.Controls()[0].popupOpen; }))
            << "either way round, the neighbour of the last pop-up is the first";
        menuBar.OpenPopupBar()->SendMessage(WM_KEYDOWN, key);
        EXPECT_TRUE(mlt::test::PumpUntil([&] { return menuBar.OpenPopupBar() && menuBar.Controls()[1].popupOpen; }));
    }
    menuBar.OpenPopupBar()->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !menuBar.OpenPopupBar(); }));
    EXPECT_EQ(std::vector<UINT>{57665}, owner.done) << "Escape chooses nothing";
}

// The contrast of two colours as readers of a screen see it, from 1 (the same) to 21 (black on white).
double Contrast(COLORREF a, COLORREF b)
{
    // Relative luminance as in the WCAG rules: each channel is first made linear, then weighted by
    // how bright the eye finds it. The weights add up to 1, so black gives 0 and white 1.
    const auto luminance = [](COLORREF colour) {
        const auto linear = [](BYTE channel) {
            const double c = channel / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(GetRValue(colour)) + 0.7152 * linear(GetGValue(colour))
            + 0.0722 * linear(GetBValue(colour));
    };
    const auto [dark, light] = std::minmax(luminance(a), luminance(b));
    return (light + 0.05) / (dark + 0.05);
}

TEST(CommandBars, MenuBarTitlesReadAsEnabledAndGreyedOnesAsGreyed)
{
    const mlt::test::CResourceScope resources{&BarTestResourceModule()};
    const CThemeScope theme;
    CBarOwner owner;
    ASSERT_TRUE(owner.CreateWindow());
    CCommandBar menuBar{CommandBarType::MenuBar, u"Menu Bar"};
    ASSERT_TRUE(menuBar.LoadMenuBar(701));
    ASSERT_TRUE(menuBar.Create(&owner, CommandBarPosition::Top));
    // The first title of this menu is enabled and the second greyed, so both can be measured in a
    // single image.
    ASSERT_EQ(2U, menuBar.Controls().size());
    const CWindowImage bar = CaptureWindow(menuBar.GetSafeHwnd());
    mlt::test::SaveScreenshot(menuBar.GetSafeHwnd(), "command_bar_menu_titles");

    // The caption's pixel that stands out most from the bar beside it, on its row.
    const auto captionContrast = [&bar](const CRect& title) {
        // Starts at 1, the contrast of two equal colours, so a title without visible text gives 1.
        // Each pixel is compared with column left + 1 of its own row, because the bar's shading
        // changes from row to row.
        double most = 1;
        for (int y = title.top; y < title.bottom; ++y)
            for (int x = title.left + 2; x < title.right; ++x)
                most = std::max(most, Contrast(bar.GetPixel(x, y), bar.GetPixel(title.left + 1, y)));
        return most;
    };
    ASSERT_TRUE(menuBar.Controls()[0].enabled);
    ASSERT_FALSE(menuBar.Controls()[1].enabled);
    const double enabled = captionContrast(menuBar.Controls()[0].rect);
    const double greyed = captionContrast(menuBar.Controls()[1].rect);
    // 4.5 is the least contrast that WCAG asks for in ordinary text. The gap down to 2.5 for the
    // greyed title keeps the two states clearly apart.
    EXPECT_GE(enabled, 4.5) << "an enabled title reads at once";
    EXPECT_LE(greyed, 2.5) << "a greyed title stays faint";
}

TEST_F(CommandBarsMenuBar, APopupBarsItemOpensItsOwnPopupBarByKeyboardAndPointer)
{
    SendMouse(menuBar.GetSafeHwnd(), Mouse::LeftDown, menuBar.Controls()[0].rect.CenterPoint());
    CCommandBar& file = *menuBar.OpenPopupBar();
    // A copy of the rectangle, for both the keyboard and the pointer part.
    const CRect arrange = file.Controls()[2].rect; // "排列图标(&I)"
    const auto fileWindowRect = [&file] {
        CRect rect;
        file.GetWindowRect(&rect);
        return rect;
    };

    // By keyboard: Right opens it with its first item selected, Left goes back to the item that opened it.
    file.SendMessage(WM_KEYDOWN, VK_DOWN);
    file.SendMessage(WM_KEYDOWN, VK_DOWN);
    // The two Downs have passed over the greyed second item, so Right opens the third.
    file.SendMessage(WM_KEYDOWN, VK_RIGHT);
    CCommandBar* arrangeBar = file.OpenPopupBar();
    ASSERT_NE(nullptr, arrangeBar);
    EXPECT_TRUE(arrangeBar->Controls()[0].selected);
    EXPECT_TRUE(arrangeBar->Controls()[0].checked);
    CRect nested;
    arrangeBar->GetWindowRect(&nested);
    // The item's rectangle is relative to its pop-up bar; adding that bar's corner on the screen
    // gives the place expected for the inner one.
    EXPECT_EQ(fileWindowRect().TopLeft() + CPoint(arrange.right, arrange.top), nested.TopLeft())
        << "at the right of the item";
    arrangeBar->SendMessage(WM_KEYDOWN, VK_LEFT);
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !file.OpenPopupBar(); }));
    // Left must close one level only, and the item that opened it is selected again, so the
    // keyboard goes on from there.
    EXPECT_EQ(&file, menuBar.OpenPopupBar()) << "only the inner pop-up bar closes";
    EXPECT_TRUE(file.Controls()[2].selected);

    // By pointer: pointing at the item opens it, pointing at another item closes it.
    SendMouse(file.GetSafeHwnd(), Mouse::Move, arrange.CenterPoint());
    // No messages are pumped here, so the inner pop-up bar must open during the move itself; the
    // same holds for its closing below.
    ASSERT_NE(nullptr, file.OpenPopupBar());
    EXPECT_TRUE(file.Controls()[2].popupOpen);
    SendMouse(file.GetSafeHwnd(), Mouse::Move, file.Controls()[0].rect.CenterPoint());
    EXPECT_EQ(nullptr, file.OpenPopupBar());

    // Its mnemonic opens it too; an item chosen in it closes every pop-up bar and reaches the owner.
    file.SendMessage(WM_KEYDOWN, 'I');
    // The letter is the one marked by & in the item's caption. The next key goes to the inner
    // pop-up bar, which now has the keyboard's choice.
    ASSERT_NE(nullptr, file.OpenPopupBar());
    file.OpenPopupBar()->SendMessage(WM_KEYDOWN, 'Z');
    // Choosing in the inner bar must close the outer one too, so the menu bar's own pop-up is the
    // one to watch.
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !owner.done.empty() && !menuBar.OpenPopupBar(); }));
    EXPECT_EQ(std::vector<UINT>{41889}, owner.done);
}

} // namespace
