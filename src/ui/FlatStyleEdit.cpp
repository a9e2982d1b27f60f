/*
 * Draws the flat one-pixel frame and filters what can be typed into the program's edit boxes.
 * DrawFlatFrame also serves the combo boxes and is called after a control has painted itself. The
 * filtering happens at WM_CHAR: a handler passes an accepted character to its base class, and one
 * that it does not pass on never reaches the text.
 */
#include "FlatStyleEdit.h"

#include "DC.h"

namespace {

constexpr UINT kEnter = 13;
constexpr UINT kEscape = 27;
constexpr UINT kBackspace = 8;

bool IsDigit(UINT character)
{
    return character >= '0' && character <= '9';
}

} // namespace

void DrawFlatFrame(CWnd& control, COLORREF colour)
{
    CRect client;
    control.GetClientRect(&client);
    // Turns the client area into window coordinates by way of the screen. With the window at (100,
    // 50) and the client corner at (102, 52), the corner becomes (2, 2), and inflating by 1 puts
    // the line at (1, 1), just outside the client area.
    control.ClientToScreen(&client);
    CRect window;
    control.GetWindowRect(&window);
    client.OffsetRect(-window.left, -window.top);
    client.InflateRect(1, 1);
    CWindowDC dc(&control);
    dc.Draw3dRect(&client, colour, colour);
}

BEGIN_MESSAGE_MAP(CFlatStyleEdit, CEdit)
ON_WM_PAINT()
ON_WM_CHAR()
ON_MESSAGE(WM_SYSCOLORCHANGE, &CFlatStyleEdit::OnSysColorChange)
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

void CFlatStyleEdit::OnPaint()
{
    // The default painting has to come first, or it could cover the frame.
    Default();
    if (!m_noBorder)
        DrawFlatFrame(*this, IsWindowEnabled() ? m_borderColor : m_highlightColor);
}

void CFlatStyleEdit::OnChar(UINT character, UINT repeat, UINT flags)
{
    // Both keys leave the box by giving the focus to the parent, and neither is passed to the edit
    // control.
    if (character == kEnter || character == kEscape) {
        if (CWnd* parent = GetParent())
            parent->SetFocus();
        return;
    }
    CEdit::OnChar(character, repeat, flags);
}

LRESULT CFlatStyleEdit::OnSysColorChange(WPARAM, LPARAM)
{
    // After the control's own handling, the disabled frame takes the new system highlight colour,
    // while the enabled one returns to the fixed colour.
    const LRESULT result = Default();
    m_highlightColor = GetSysColor(COLOR_3DHILIGHT);
    m_borderColor = kBorderColor;
    return result;
}

BOOL CFlatStyleEdit::OnMouseWheel(UINT, short, CPoint)
{
    // Reporting the wheel as handled without calling the base keeps it from scrolling the edit.
    return TRUE;
}

BEGIN_MESSAGE_MAP(CCharFilterEdit, CFlatStyleEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void CCharFilterEdit::OnChar(UINT character, UINT repeat, UINT flags)
{
    // Lower case is converted before the edit sees it: 'q' is 113, and 113 - 97 + 65 = 81 is 'Q'.
    // Repeat count and flags are packed back into the low and high words that WM_CHAR expects.
    if (m_letters && character >= 'a' && character <= 'z')
        DefWindowProc(WM_CHAR, character - 'a' + 'A', MAKELPARAM(repeat, flags));
    else if ((m_letters ? character >= 'A' && character <= 'Z' : IsDigit(character)) || character == kBackspace)
        CFlatStyleEdit::OnChar(character, repeat, flags);
}

BEGIN_MESSAGE_MAP(CSignedNumberEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void CSignedNumberEdit::OnChar(UINT character, UINT repeat, UINT flags)
{
    // Backspace arrives as a character too, so it must be let through for the user to be able to
    // erase. The minus sign is accepted wherever the caret stands.
    if (IsDigit(character) || character == '-' || character == kBackspace)
        CEdit::OnChar(character, repeat, flags);
}
