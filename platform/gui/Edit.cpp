/*
 * Turns each CEdit call into a window message to the edit control and casts the answer back to the
 * call's type. The class keeps no text, selection or limit of its own here, so whatever the
 * control holds is what a getter reports. SendMessage is not const, so the const getters cast the
 * constness away to ask their question.
 */
#include "Edit.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"Edit", nullptr, style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    // The end goes in the signed LPARAM, so -1 arrives as -1.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    // The caret message follows the selection, so the scroll goes to the new caret position.
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::SetSel(DWORD selection, BOOL noScroll)
{
    // The casts to short keep -1 intact: 0xFFFF0000 has a low word of 0 and a high word of 0xFFFF,
    // giving start 0 and end -1, the whole text. A half can therefore carry a position up to
    // 32767.
    SetSel(static_cast<short>(LOWORD(selection)), static_cast<short>(HIWORD(selection)), noScroll);
}

void CEdit::GetSel(int& start, int& end) const
{
    // The message writes its answers through DWORD pointers; starting at 0 gives an empty
    // selection if nothing is written.
    DWORD first = 0;
    DWORD last = 0;
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<int>(first);
    end = static_cast<int>(last);
}

DWORD CEdit::GetSel() const
{
    // No pointers are passed, so the selection comes back packed into the return value, the form
    // SetSel(DWORD) takes.
    return static_cast<DWORD>(const_cast<CEdit*>(this)->SendMessage(EM_GETSEL));
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo)
{
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}

void CEdit::LimitText(int limit)
{
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(limit));
}

void CEdit::SetLimitText(UINT limit)
{
    SendMessage(EM_SETLIMITTEXT, limit);
}

UINT CEdit::GetLimitText() const
{
    return static_cast<UINT>(const_cast<CEdit*>(this)->SendMessage(EM_GETLIMITTEXT));
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)));
}

void CEdit::SetPasswordChar(WCHAR character)
{
    SendMessage(EM_SETPASSWORDCHAR, character);
}

WCHAR CEdit::GetPasswordChar() const
{
    return static_cast<WCHAR>(const_cast<CEdit*>(this)->SendMessage(EM_GETPASSWORDCHAR));
}

int CEdit::GetLineCount() const
{
    return static_cast<int>(const_cast<CEdit*>(this)->SendMessage(EM_GETLINECOUNT));
}

BOOL CEdit::GetModify() const
{
    return static_cast<BOOL>(const_cast<CEdit*>(this)->SendMessage(EM_GETMODIFY));
}

void CEdit::SetModify(BOOL modified)
{
    SendMessage(EM_SETMODIFY, static_cast<WPARAM>(modified));
}

BOOL CEdit::CanUndo() const
{
    return static_cast<BOOL>(const_cast<CEdit*>(this)->SendMessage(EM_CANUNDO));
}

BOOL CEdit::Undo()
{
    return static_cast<BOOL>(SendMessage(EM_UNDO));
}

void CEdit::EmptyUndoBuffer()
{
    SendMessage(EM_EMPTYUNDOBUFFER);
}

void CEdit::Copy()
{
    SendMessage(WM_COPY);
}

void CEdit::Cut()
{
    SendMessage(WM_CUT);
}

void CEdit::Paste()
{
    SendMessage(WM_PASTE);
}

void CEdit::Clear()
{
    SendMessage(WM_CLEAR);
}
