#pragma once
// Up-down controls (window class "msctls_updown32"), drawn by the window layer: an up and a down arrow that step
// a position within a range, one step per click and repeated while an arrow is held. With UDS_SETBUDDYINT the
// buddy window (an edit, usually) shows the position, and what the user typed there is where the next step
// starts from. The parent may refuse a step (UDN_DELTAPOS) and hears of each with WM_VSCROLL (WM_HSCROLL for
// UDS_HORZ), SB_THUMBPOSITION and the position, then SB_ENDSCROLL.

#include "CommCtrl.h"
#include "Wnd.h"

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The range may run downwards (lower > upper): the up arrow then lowers the position.
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    void GetRange32(int& lower, int& upper) const;
    // The position stays within the range; with UDS_SETBUDDYINT the buddy shows it.
    int SetPos(int position);
    int SetPos32(int position);
    // With UDS_SETBUDDYINT the position is read from the buddy's text; `error` tells a text that is no number.
    int GetPos() const;
    int GetPos32(BOOL* error = nullptr) const;
    // With UDS_ALIGNRIGHT or UDS_ALIGNLEFT the control moves onto that side of its buddy, which gives up the room.
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
};
