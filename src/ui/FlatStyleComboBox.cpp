/*
 * Implements the combo boxes' frames, their Enter message and the completion of typed text.
 * PreTranslateMessage sees a key before the edit part does and notes in m_completing whether it
 * may lead to a completion; CompleteFromList reads that flag when the owner calls it after the
 * change. The flat box reports Enter to its parent and still passes the key on, whereas the
 * address box consumes it. The file name box works on the text instead, checking the character
 * before the caret at each edit update.
 */
#include "FlatStyleComboBox.h"

#include "DC.h"
#include "FlatStyleEdit.h"
#include "VirtualKeys.h"

#include <algorithm>
#include <array>

namespace {

void SendEnterToParent(CWnd& combo)
{
    if (CWnd* parent = combo.GetParent())
        parent->SendMessage(WM_COMBO_ENTER, 0, 0);
}

bool IsEnterKeyDown(const MSG& msg)
{
    return msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN;
}

} // namespace

BEGIN_MESSAGE_MAP(CFlatStyleComboBox, CComboBox)
ON_WM_PAINT()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CFlatStyleComboBox::OnPaint()
{
    // The control paints itself first; a frame drawn earlier would be painted over.
    Default();
    if (m_bitmapFrame) {
        PaintBitmapFrame();
        return;
    }
    DrawFlatFrame(*this, kFrameColor);
    if (IsWindowEnabled())
        DrawFlatFrame(*this, kEnabledFrameColor);
}

void CFlatStyleComboBox::PaintBitmapFrame()
{
    // The text widget covers the client area: the bitmap shows in the edge around it.
    CRect window;
    GetWindowRect(&window);
    CBitmap frame;
    if (!frame.LoadBitmap(kFrameBitmapId))
        return;
    // A window context starts at the window's corner and not the client area's, so it reaches the
    // edge. The bitmap is copied unscaled.
    CWindowDC dc(this);
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&frame);
    dc.BitBlt(0, 0, window.Width(), window.Height(), &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
}

void CFlatStyleComboBox::OnLButtonUp(UINT flags, CPoint point)
{
    Invalidate();
    CComboBox::OnLButtonUp(flags, point);
}

BOOL CFlatStyleComboBox::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // Without the exception for Delete and Backspace, completion would at once put back what
        // the user has just erased.
        m_completing = msg->wParam != VK_DELETE && msg->wParam != VK_BACK;
        if (msg->wParam == VK_RETURN)
            SendEnterToParent(*this);
    }
    return CComboBox::PreTranslateMessage(msg);
}

void CFlatStyleComboBox::CompleteFromList()
{
    if (!m_completing)
        return;
    CString typed;
    GetWindowText(typed);
    const int length = typed.GetLength();
    // Text and selection are read before SelectString, because a match replaces both.
    const DWORD selection = GetEditSel();
    const int start = LOWORD(selection);
    const int end = HIWORD(selection);
    // The search starts at the top of the list. When nothing begins with the typed text, text and
    // selection are put back as they were.
    if (SelectString(-1, typed) == CB_ERR) {
        SetWindowText(typed);
        // CB_ERR means that the selection could not be read; its two words would be taken for
        // position 65535.
        if (selection != static_cast<DWORD>(CB_ERR))
            SetEditSel(start, end);
        return;
    }
    // With the caret inside the text the selection is kept. At the end, the added part is
    // selected: "ca" completed to "cable" has length 2, so "ble" is selected and the next key
    // replaces it.
    if (end < length)
        SetEditSel(start, end);
    else
        SetEditSel(length, -1);
}

BEGIN_MESSAGE_MAP(CFileNameComboBox, CFlatStyleComboBox)
ON_CONTROL_REFLECT(CBN_EDITUPDATE, &CFileNameComboBox::OnEditUpdate)
END_MESSAGE_MAP()

void CFileNameComboBox::OnEditUpdate()
{
    static constexpr std::array<char16_t, 9> kRefused{u'/', u'\\', u':', u'?', u'\'', u'"', u'<', u'>', u'|'};
    const DWORD selection = GetEditSel();

    const int caret = LOWORD(selection);
    if (caret == 0)
        return;
    CString text;
    GetWindowText(text);
    // Also catches a failed GetEditSel, since the low word of CB_ERR is 65535.
    if (caret > text.GetLength())
        return;
    // Only the character just before the caret is looked at: in "ab:" with the caret at 3, that is
    // index 2, and the text becomes "ab".
    if (std::find(kRefused.begin(), kRefused.end(), text[caret - 1]) == kRefused.end())
        return;
    text.Delete(caret - 1, 1);
    SetWindowText(text);
    SetEditSel(LOWORD(selection), HIWORD(selection));
}

BEGIN_MESSAGE_MAP(CSearchComboBox, CComboBox)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

HBRUSH CSearchComboBox::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    HBRUSH brush = CComboBox::OnCtlColor(dc, window, ctlColor);
    // Applies to the edit part only; the list keeps the colours from the base, and the base's
    // brush is returned in both cases.
    if (ctlColor == CTLCOLOR_EDIT) {
        dc->SetBkColor(m_editBackColor);
        dc->SetTextColor(m_editTextColor);
    }
    return brush;
}

BOOL CSearchComboBox::PreTranslateMessage(MSG* msg)
{
    if (IsEnterKeyDown(*msg)) {
        SendEnterToParent(*this);
        // TRUE marks the key as handled, so it is not dispatched to the edit part.
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(msg);
}
