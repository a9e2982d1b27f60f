#pragma once
// Sliders (window class "msctls_trackbar32"), drawn by the window layer: a thumb between a minimum and a maximum,
// moved by dragging, by clicking beside it and by keys. The parent hears of every step with WM_HSCROLL (or
// WM_VSCROLL for TBS_VERT), the TB_xxx code in the low word and lParam the slider.

#include "CommCtrl.h"
#include "Wnd.h"

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void GetRange(int& minimum, int& maximum) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    // The position stays within the range.
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void SetRangeMin(int minimum, BOOL redraw = FALSE);
    void SetRangeMax(int maximum, BOOL redraw = FALSE);
    int GetPos() const;
    void SetPos(int position);
    int GetPageSize() const;
    int SetPageSize(int size);
    int GetLineSize() const;
    int SetLineSize(int size);
    // Ticks every few positions (TBS_AUTOTICKS), or at chosen ones.
    void SetTicFreq(int frequency);
    BOOL SetTic(int position);
    void ClearTics(BOOL redraw = FALSE);
    UINT GetNumTics() const;
    void GetThumbRect(LPRECT rect) const;
    void GetChannelRect(LPRECT rect) const;
};
