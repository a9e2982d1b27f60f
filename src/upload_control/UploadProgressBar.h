#pragma once
// The panel's progress bar: a picture whose first column is stretched over the whole bar as its track and whose
// column 20 over the part done, with the percent done and the upload speed written across it.

#include "Gdi.h"
#include "Static.h"

// Whether the percent is 100, give or take what the division that made it leaves over.
bool IsFullPercent(float percent);

class CUploadProgressBar : public CStatic {
public:
    CUploadProgressBar();

    // Takes a copy of the bar's picture and gives the bar its height, keeping its left, top and width.
    void SetBarBitmap(CBitmap& bitmap);
    // Shows the part done: "100.0%" and a full bar within 1e-8 of 100, else "%.2f%%" and its part of the width.
    void SetPercent(float percent);
    // Shows the speed, in bytes per millisecond (kB/s).
    void SetSpeed(float speed);

    int BarWidth() const { return m_barWidth; }
    const CString& PercentText() const { return m_percentText; }
    // What the bar writes across it: the percent and the speed.
    CString Text() const;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);

    DECLARE_MESSAGE_MAP()

private:
    void CreateTextFont();
    void RedrawNow();

    CFont m_textFont;
    int m_barWidth = 0;
    // The bar's rectangle in its parent's coordinates, as it was when it got its picture.
    CRect m_barRect;
    float m_speed = 0;
    CString m_percentText;
    CBitmap m_barBitmap;
    CSize m_barBitmapSize;
};
