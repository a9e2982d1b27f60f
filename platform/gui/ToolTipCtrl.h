#pragma once
// Tooltip control: shows the text of the tool under the pointer after a short rest. Windows hand it their
// mouse messages with RelayEvent (from PreTranslateMessage).

#include "Wnd.h"

class CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    void Activate(BOOL activate);
    // A tool covering the rectangle of the window (client coordinates).
    BOOL AddTool(CWnd* window, LPCTSTR text, LPCRECT rect, UINT_PTR id);
    void DelTool(CWnd* window, UINT_PTR id);
    void UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR id);
    int GetToolCount() const;
    int SetMaxTipWidth(int width);
    void RelayEvent(LPMSG msg);
    // The text of a tool; empty when there is none.
    CString GetText(CWnd* window, UINT_PTR id) const;
};
