#pragma once
// Progress bars (window class "msctls_progress32"), drawn by the window layer: how far a position has come
// between a minimum and a maximum, as blocks or, with PBS_SMOOTH, as a bar.

#include "CommCtrl.h"
#include "Wnd.h"

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Each returns the position before; the position stays within the range.
    int SetPos(int position);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    // Past the maximum the bar starts again from the minimum.
    int StepIt();
    COLORREF SetBarColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
};
