/*
 * Wraps a combo box window: the methods send it CB_ messages and cast its reply to their own
 * return type. The object keeps no items or selection of its own, so the window must exist before
 * they are used, and a failure shows up as the control's reply. In the other direction,
 * OnChildNotify receives what the parent hands back, gives the owner-draw messages to the virtual
 * DrawItem and MeasureItem, and leaves the rest to the base class.
 */
#include "ComboBox.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

// Lets the const methods send messages. Pass it only messages that query the control, since the
// cast would hide a change from the compiler.
LRESULT Ask(const CComboBox& combo, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return const_cast<CComboBox&>(combo).SendMessage(message, wParam, lParam);
}

// The control gets the pointer itself, so the text must stay valid until SendMessage returns.
LPARAM TextParam(LPCTSTR text)
{
    return reinterpret_cast<LPARAM>(text);
}

} // namespace

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // No style is added here; the caller chooses the kind of box and its other styles.
    return CWnd::Create(u"ComboBox", nullptr, style, rect, parent, id);
}

int CComboBox::AddString(LPCTSTR text)
{
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, TextParam(text)));
}

int CComboBox::InsertString(int index, LPCTSTR text)
{
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), TextParam(text)));
}

int CComboBox::DeleteString(UINT index)
{
    return static_cast<int>(SendMessage(CB_DELETESTRING, index));
}

void CComboBox::ResetContent()
{
    SendMessage(CB_RESETCONTENT);
}

int CComboBox::GetCount() const
{
    return static_cast<int>(Ask(*this, CB_GETCOUNT));
}

int CComboBox::GetCurSel() const
{
    return static_cast<int>(Ask(*this, CB_GETCURSEL));
}

int CComboBox::SetCurSel(int index)
{
    // An index of -1 becomes a WPARAM with all bits set, which gives -1 again when cast back to
    // int.
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
}

int CComboBox::GetLBText(int index, CString& text) const
{
    // Asked first because it sizes the buffer; a negative length means there is no such item, and
    // the caller's text is emptied instead of keeping its old value.
    const int length = GetLBTextLen(index);
    if (length < 0) {
        text.Empty();
        return CB_ERR;
    }
    // One unit more than the length, for the terminating null: a text of 5 units needs 6. The
    // resize below drops it again, so it does not become part of the CString.
    std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
    Ask(*this, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(length));
    text = CString(buffer);
    return length;
}

int CComboBox::GetLBTextLen(int index) const
{
    return static_cast<int>(Ask(*this, CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}

int CComboBox::FindString(int after, LPCTSTR text) const
{
    return static_cast<int>(Ask(*this, CB_FINDSTRING, static_cast<WPARAM>(after), TextParam(text)));
}

int CComboBox::FindStringExact(int after, LPCTSTR text) const
{
    return static_cast<int>(Ask(*this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(after), TextParam(text)));
}

int CComboBox::SelectString(int after, LPCTSTR text)
{
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(after), TextParam(text)));
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    // A CB_ERR reply comes out with all bits set and cannot be told from item data of that value.
    return static_cast<DWORD_PTR>(Ask(*this, CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

void CComboBox::ShowDropDown(BOOL show)
{
    SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show));
}

BOOL CComboBox::GetDroppedState() const
{
    return static_cast<BOOL>(Ask(*this, CB_GETDROPPEDSTATE));
}

DWORD CComboBox::GetEditSel() const
{
    // The start is in the low word and the end in the high word: a selection from 2 to 5 reads as
    // 0x00050002.
    return static_cast<DWORD>(Ask(*this, CB_GETEDITSEL));
}

BOOL CComboBox::SetEditSel(int start, int end)
{
    // Each position is cut to 16 bits, so an end of -1 travels as 0xFFFF. Comparing with TRUE
    // turns a CB_ERR reply, which is not zero, into FALSE.
    return SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)) == TRUE;
}

BOOL CComboBox::LimitText(int limit)
{
    return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(limit)));
}

int CComboBox::SetItemHeight(int index, UINT height)
{
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
}

int CComboBox::GetItemHeight(int index) const
{
    return static_cast<int>(Ask(*this, CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}

int CComboBox::SetDroppedWidth(UINT width)
{
    return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width));
}

int CComboBox::GetDroppedWidth() const
{
    return static_cast<int>(Ask(*this, CB_GETDROPPEDWIDTH));
}

// Draws nothing unless a subclass overrides it, though OnChildNotify still reports the message as
// handled.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

// Leaves the structure as it came, so the sender's own values stand unless a subclass changes
// them.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    } else if (message == WM_MEASUREITEM) {
        // The handler works on the sender's own structure, so the sizes it writes there are the
        // answer.
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    } else {
        // A subclass's reflected entries (ON_CONTROL_REFLECT).
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    }
    // The caller may pass null when it wants no reply value; the TRUE returned below still tells
    // it that the message was handled.
    if (result)
        *result = TRUE;
    return TRUE;
}
