/*
 * Measures and paints command bars for the base paint manager. The methods with a draw flag work
 * in two passes: with false they work out a part's size or place, with true they paint it, so the
 * paddings of the two branches have to agree. Text measuring depends on the font selected in the
 * DC, and text colours set for a control stay in the DC for the drawing that follows. The object
 * itself holds four menu bar colours; positions come from the bar and control passed in, and
 * DrawExpandButton writes one back.
 */
#include "CommandBarTheme.h"

#include "DC.h"

#include <algorithm>
#include <vector>

namespace {

constexpr COLORREF kPopupText = RGB(0, 0, 0);
constexpr COLORREF kPopupDisabledText = RGB(145, 145, 145);
constexpr COLORREF kPopupSelection = RGB(39, 119, 192);
constexpr COLORREF kBarText = RGB(171, 172, 175);
// The light text of the dark toolbars reads as greyed on the menu bar's blue: its titles are dark there.
constexpr COLORREF kMenuBarText = RGB(0, 0, 0);
constexpr COLORREF kBarDisabledText = RGB(177, 177, 177);
constexpr COLORREF kHighlightedText = RGB(255, 255, 255);
constexpr COLORREF kToolbarFace = RGB(44, 48, 56);
constexpr COLORREF kPopupFace = RGB(221, 221, 221);
constexpr COLORREF kPopupFrame = RGB(187, 187, 187);
constexpr COLORREF kFloatingToolbarTitle = RGB(80, 80, 80);
constexpr COLORREF kSeparatorDark = RGB(159, 182, 199);
constexpr COLORREF kSeparatorLight = RGB(241, 241, 241);
constexpr COLORREF kExpandHot = RGB(255, 223, 127);
constexpr COLORREF kExpandNormal = RGB(255, 254, 249);
constexpr int kStripeSpacing = 3;

// Draws a shape's outline and inside in one colour.
class CSolidShapes {
public:
    CSolidShapes(CDC& dc, COLORREF colour) : m_dc(dc), m_pen(PS_SOLID, 1, colour), m_brush(colour)
    {
        m_oldPen = m_dc.SelectObject(&m_pen);
        m_oldBrush = m_dc.SelectObject(&m_brush);
    }
    CSolidShapes(const CSolidShapes&) = delete;
    CSolidShapes& operator=(const CSolidShapes&) = delete;
    // Both objects must leave the DC before the members are destroyed after this body, because GDI
    // does not delete a pen or brush that is still selected.
    ~CSolidShapes()
    {
        m_dc.SelectObject(m_oldBrush);
        m_dc.SelectObject(m_oldPen);
    }

    void Triangle(CPoint a, CPoint b, CPoint c)
    {
        const POINT corners[] = {a, b, c};
        m_dc.Polygon(corners, 3);
    }
    void Line(CPoint a, CPoint b, CPoint c)
    {
        const POINT points[] = {a, b, c};
        m_dc.Polyline(points, 3);
    }

private:
    CDC& m_dc;
    CPen m_pen;
    CBrush m_brush;
    CPen* m_oldPen = nullptr;
    CBrush* m_oldBrush = nullptr;
};

bool IsSideOrPopup(CommandBarPosition position)
{
    return position == CommandBarPosition::Left || position == CommandBarPosition::Right
        || position == CommandBarPosition::Popup;
}

// f is the weight of top: 200 over 100 with f = 0.25 gives 50 + 75 = 125. The cap keeps a rounding
// excess from going past the range of a BYTE.
BYTE Blend(BYTE top, BYTE bottom, double f)
{
    return static_cast<BYTE>(std::min(255.0, top * f + bottom * (1 - f)));
}

// DT_CALCRECT makes DrawText grow the empty rectangle to fit the text without drawing it. The font
// is whatever the DC holds at the time.
CSize TextSize(CDC& dc, const CString& text)
{
    CRect rect(0, 0, 0, 0);
    dc.DrawText(text, &rect, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    return rect.Size();
}

} // namespace

CCommandBarTheme::CCommandBarTheme(
    COLORREF gradientTop, COLORREF gradientBottom, COLORREF stripeTop, COLORREF stripeBottom)
    : m_gradientTop(gradientTop),
      m_gradientBottom(gradientBottom),
      m_stripeTop(stripeTop),
      m_stripeBottom(stripeBottom)
{}

CSize CCommandBarTheme::DrawPopupBarControl(CDC& dc, const CCommandBarControl& control, bool draw)
{
    // Disabled wins over selected, so a selected disabled item keeps its grey text on the blue
    // band.
    const COLORREF text = !control.enabled ? kPopupDisabledText : control.selected ? kHighlightedText : kPopupText;
    dc.SetTextColor(text);
    dc.SetBkMode(TRANSPARENT);
    const bool showsShortcut = control.kind == kControlButton && !control.shortcut.IsEmpty();
    if (!draw) {
        const int shortcutWidth = showsShortcut ? TextSize(dc, control.shortcut).cx : 0;
        // A caption 80 wide with a shortcut 40 wide asks for 180; the extra 60 leaves room for the
        // insets used below. An item height of 20 would give 16 and is raised to 18.
        return {TextSize(dc, control.caption).cx + shortcutWidth + 60, std::max(PopupItemHeight() - 4, 18)};
    }
    const CRect& rect = control.rect;
    const int middle = rect.top + rect.Height() / 2;
    if (control.selected)
        dc.FillSolidRect(&rect, kPopupSelection);
    if (control.checked)
        DrawCheckMark(dc, CRect(rect.left - 2, middle - 10, rect.left + 18, middle + 10), text);
    if (control.kind == kControlPopup) {
        CSolidShapes shapes(dc, text);
        shapes.Triangle({rect.right - 11, middle - 3}, {rect.right - 8, middle}, {rect.right - 11, middle + 3});
    }
    CRect caption(rect.left + 16, rect.top, rect.right, rect.bottom);
    dc.DrawText(control.caption, &caption, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if (showsShortcut) {
        CRect shortcut(rect.left + 20, rect.top, rect.right - 19, rect.bottom);
        dc.DrawText(control.shortcut, &shortcut, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }
    return rect.Size();
}

CSize CCommandBarTheme::CaptionSize(CDC& dc, const CString& caption)
{
    CFont* oldFont = dc.SelectObject(&RegularFont());
    const CSize size = TextSize(dc, caption);
    dc.SelectObject(oldFont);
    return size;
}

CSize CCommandBarTheme::DrawBarControl(CDC& dc, const CCommandBar& bar, const CCommandBarControl& control, bool draw)
{
    const CSize button = bar.ButtonSize();
    if (draw) {
        const COLORREF resting = bar.Type() == CommandBarType::MenuBar ? kMenuBarText : kBarText;
        dc.SetTextColor(!control.enabled              ? kBarDisabledText
                : control.selected || control.pressed ? kHighlightedText
                                                      : resting);
        dc.SetBkMode(TRANSPARENT);
    }
    switch (control.kind) {
    case kControlButton: {
        if (!draw) {
            const CSize caption = CaptionSize(dc, control.caption);
            // The heights of icon and caption add up, while the wider of the two sets the width: a
            // 50 by 13 caption with a 24 by 24 icon gives 60 by 47.
            return {std::max(caption.cx + 10, button.cx + 7), caption.cy + button.cy + 10};
        }
        DrawControlEntry(dc, bar, control);
        if (control.HasIcon()) {
            const CRect& rect = control.rect;
            DrawControlIcon(dc, {rect.left + (rect.Width() - button.cx) / 2, rect.top + 3}, button, control);
        }
        return control.rect.Size();
    }
    case kControlPopup: {
        if (!draw) {
            const CSize caption = CaptionSize(dc, control.caption);
            const bool vertical
                = bar.Position() == CommandBarPosition::Left || bar.Position() == CommandBarPosition::Right;
            // On a side bar the larger padding moves from the width to the height: a 40 by 13
            // caption takes 48 by 29 there and 56 by 21 elsewhere.
            return vertical ? CSize(caption.cx + 8, caption.cy + 16) : CSize(caption.cx + 16, caption.cy + 8);
        }
        if (bar.Type() != CommandBarType::Popup && (control.selected || control.popupOpen))
            dc.FillSolidRect(&control.rect, RGB(0, 0, 0));
        DrawControlEntry(dc, bar, control);
        return control.rect.Size();
    }
    case kControlButtonPopup:
        return {button.cx + 7, button.cy + 7};
    default:
        return {0, 0};
    }
}

void CCommandBarTheme::FillCommandBar(CDC& dc, const CCommandBar& bar)
{
    CRect rect;
    bar.GetClientRect(&rect);
    switch (bar.Type()) {
    case CommandBarType::Normal:
        dc.FillSolidRect(&rect, kToolbarFace);
        break;
    case CommandBarType::MenuBar:
        FillMenuBar(dc, rect);
        break;
    case CommandBarType::Popup:
        dc.FillSolidRect(&rect, kPopupFace);
        dc.Draw3dRect(&rect, kPopupFrame, kPopupFrame);
        break;
    }
}

void CCommandBarTheme::FillMenuBar(CDC& dc, const CRect& rect)
{
    // The gradient covers the whole bar, so it must come before the stripes.
    GradientFill(dc, rect, m_gradientTop, m_gradientBottom, false);
    const double height = rect.Height();
    for (int y = rect.top + 1; y < rect.bottom; y += kStripeSpacing) {
        // f falls from near 1 at the top to near 0 at the bottom. In a bar 20 high the stripes lie
        // at offsets 1, 4, 7 and on to 19; at offset 10, f is 0.5 and the colours mix equally. An
        // empty bar never enters the loop, so height is not zero here.
        const double f = 1 - (y - rect.top) / height;
        const COLORREF stripe = RGB(Blend(GetRValue(m_stripeTop), GetRValue(m_stripeBottom), f),
            Blend(GetGValue(m_stripeTop), GetGValue(m_stripeBottom), f),
            Blend(GetBValue(m_stripeTop), GetBValue(m_stripeBottom), f));
        dc.FillSolidRect(rect.left, y, rect.Width(), 1, stripe);
    }
}

CSize CCommandBarTheme::DrawFloatingTitle(CDC& dc, const CCommandBar& bar, bool draw)
{
    if (bar.Position() != CommandBarPosition::Floating)
        return {0, 0};
    CRect client;
    bar.GetClientRect(&client);
    const int blank = CaptionSize(dc, u" ").cy;
    // This is the title's bottom coordinate, not its height: a line of 13 gives 18, so the band
    // from 3 to 18 is 15 high, and a line of 16 gives 19.
    const int height = blank < 15 ? 18 : blank + 3;
    const CRect title(3, 3, client.Width() - 3, height);
    if (draw) {
        dc.FillSolidRect(&title, bar.Type() == CommandBarType::Normal ? kFloatingToolbarTitle : TitleColour());
        CFont* oldFont = dc.SelectObject(&RegularFont());
        dc.SetTextColor(TitleTextColour());
        dc.SetBkMode(TRANSPARENT);
        // Keeps twice the bottom coordinate free at the right: with 18, a client 200 wide ends the
        // text at 164.
        CRect text(5, 3, client.Width() - 2 * height, height);
        dc.DrawText(bar.Title(), &text, DT_SINGLELINE | DT_VCENTER);
        dc.SelectObject(oldFont);
    }
    return title.Size();
}

CSize CCommandBarTheme::DrawSeparator(CDC& dc, const CCommandBar& bar, int position, bool draw)
{
    if (!draw)
        return {0, 3};
    if (bar.Type() == CommandBarType::Popup) {
        CRect client;
        bar.GetClientRect(&client);
        // The dark line lies directly above the light one, at position - 2 and position - 1, which
        // gives an engraved look.
        dc.FillSolidRect(6, position - 2, client.Width() - 12, 1, kSeparatorDark);
        dc.FillSolidRect(6, position - 1, client.Width() - 12, 1, kSeparatorLight);
    }
    return {0, 2};
}

CSize CCommandBarTheme::DrawExpandButton(CDC& dc, const CCommandBar& bar, CCommandBarControl& button, bool draw)
{
    const bool sideOrPopup = IsSideOrPopup(bar.Position());
    if (!draw) {
        // The rectangle comes in with the size of the whole area and goes out as the button's own
        // place, so it must be refilled before another measurement. An area of 200 by 30 on a
        // horizontal bar gives a button from 187 to 198 across and 2 to 28 down.
        const int width = button.rect.Width();
        const int height = button.rect.Height();
        button.rect
            = sideOrPopup ? CRect(2, height - 13, width - 2, height - 2) : CRect(width - 13, 2, width - 2, height - 2);
        return {0, 0};
    }
    CSolidShapes shapes(dc, button.selected || button.pressed ? kExpandHot : kExpandNormal);
    const CRect& r = button.rect;
    const bool hidden = bar.HasHiddenControls();
    if (sideOrPopup) {
        shapes.Triangle({r.left + 6, r.top + 3}, {r.left + 6, r.top + 7}, {r.left + 4, r.top + 5});
        if (hidden) {
            // Offsets 1 and 2 make one mark two pixels thick, 5 and 6 a second one below it.
            for (const int dy : {1, 2, 5, 6})
                shapes.Line({r.right - 8, r.top + dy + 1}, {r.right - 6, r.top + dy + 3}, {r.right - 3, r.top + dy});
        }
    } else {
        const int mid = r.left + r.Width() / 2;
        shapes.Triangle({mid - 2, r.bottom - 7}, {mid + 2, r.bottom - 7}, {mid, r.bottom - 5});
        if (hidden) {
            for (const int dx : {2, 3, 6, 7})
                shapes.Line({r.left + dx, r.top + 4}, {r.left + dx + 2, r.top + 6}, {r.left + dx - 1, r.top + 9});
        }
    }
    return {0, 0};
}

CRect CCommandBarTheme::GetBarBorders(const CCommandBar& bar)
{
    // The four numbers are border widths for left, top, right and bottom, not corners.
    switch (bar.Type()) {
    case CommandBarType::Popup:
        return {1, 1, 1, 1};
    case CommandBarType::MenuBar:
        return {0, 5, 0, 5};
    default:
        return {0, 0, 0, 0};
    }
}

void CCommandBarTheme::DrawControlIcon(CDC& dc, CPoint at, CSize size, const CCommandBarControl& control)
{
    const CommandBarImages& images = control.images;
    HICON icon = images.normal;
    // After the disabled case, a checked control takes the hot icon only while pressed, and an
    // unchecked one when selected. A checked control that is selected but not pressed keeps the
    // normal icon.
    if (!control.enabled)
        icon = images.disabled;
    else if ((control.selected || control.checked) && !(control.checked && !control.pressed))
        icon = images.hot;
    // A missing disabled or hot image falls back to the normal one, drawn without greying.
    dc.DrawState(at, size, icon ? icon : images.normal, DST_ICON | DSS_NORMAL);
}
