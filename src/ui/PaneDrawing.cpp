/*
 * Paints the title bands of the panes: a bitmap resource is stretched as the background, then the
 * caption from the string table is drawn over it in the shared interface font.
 */
#include "PaneDrawing.h"

#include "StringTable.h"
#include "UiFont.h"

namespace {

constexpr COLORREF kCaptionShadow = RGB(247, 247, 247);
constexpr COLORREF kCaptionText = RGB(51, 51, 51);
constexpr int kCaptionRightMargin = 4;
constexpr UINT kCaptionBandBitmap = 192;

} // namespace

BOOL DrawStretchedBitmap(CDC* dc, const RECT* rect, UINT bitmapId)
{
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return FALSE;
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    BITMAP info{};
    bitmap.GetBitmap(&info);
    CBitmap* old = memory.SelectObject(&bitmap);
    const CRect area(*rect);
    dc->StretchBlt(
        area.left, area.top, area.Width(), area.Height(), &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap must leave the memory DC before its destructor runs, as a selected bitmap cannot
    // be deleted.
    memory.SelectObject(old);
    return TRUE;
}

BOOL DrawPaneCaption(CDC* dc, RECT* rect, UINT stringId)
{
    CString caption = LoadStringResource(stringId);
    // A "//" anywhere in the string counts, not only one at its start.
    if (caption.Find(u"//") < 0)
        caption = u"//" + caption;
    rect->right -= kCaptionRightMargin;

    CFont* oldFont = dc->SelectObject(&g_uiFont);
    dc->SetBkMode(TRANSPARENT);
    constexpr UINT kFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
    // Copied after the margin is taken off, and drawn first so that the dark text lies over it.
    CRect shadow(*rect);
    shadow.OffsetRect(1, 1);
    dc->SetTextColor(kCaptionShadow);
    dc->DrawText(caption, &shadow, kFormat);
    dc->SetTextColor(kCaptionText);
    dc->DrawText(caption, rect, kFormat);
    dc->SelectObject(oldFont);
    return TRUE;
}

void DrawPaneCaptionBand(CDC* dc, const RECT& paneClient, UINT stringId)
{
    // A copy, so the edge that DrawPaneCaption moves is not the caller's.
    CRect band(paneClient);
    band.bottom = band.top + kPaneCaptionBandHeight;
    DrawStretchedBitmap(dc, &band, kCaptionBandBitmap);
    DrawPaneCaption(dc, &band, stringId);
}
