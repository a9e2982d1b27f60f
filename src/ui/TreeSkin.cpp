/*
 * Draws the shared parts of painted trees from bitmaps loaded once at construction: row bands
 * stretched from a few columns, and glyphs combined with the background. CTreeCanvas wraps a
 * paint, handing its callback a memory DC and copying the result to the window. Each drawing
 * method selects its bitmap into a temporary DC and restores the old one before that DC goes, so
 * the bitmap can be selected again next time.
 */
#include "TreeSkin.h"

#include "TreeCtrl.h"

namespace {

constexpr UINT kHotBand = 769;
constexpr UINT kHotSelectedBand = 767;
constexpr UINT kSelectedBand = 771;
constexpr int kSkinBandColumn = 5;
constexpr int kBandHeight = 22;
constexpr int kCapWidth = 5;

CSize LoadSized(CBitmap& bitmap, UINT id)
{
    bitmap.LoadBitmap(id);
    BITMAP info{};
    bitmap.GetBitmap(&info);
    return {info.bmWidth, info.bmHeight};
}

} // namespace

CTreeRowBands::CTreeRowBands()
{
    m_hot.size = LoadSized(m_hot.bitmap, kHotBand);
    m_hotSelected.size = LoadSized(m_hotSelected.bitmap, kHotSelectedBand);
    m_selected.size = LoadSized(m_selected.bitmap, kSelectedBand);
}

CTreeRowBands::Band& CTreeRowBands::BandOf(TreeRowKind kind)
{
    switch (kind) {
    case TreeRowKind::Hot:
        return m_hot;
    case TreeRowKind::HotSelected:
        return m_hotSelected;
    case TreeRowKind::Selected:
        // Selected shares the final return, which also serves any value outside the enumeration.
        break;
    }
    return m_selected;
}

void CTreeRowBands::DrawBand(CDC* dc, const CRect& row, TreeRowKind kind)
{
    CDC source;
    source.CreateCompatibleDC(dc);
    CBitmap* old = source.SelectObject(&BandOf(kind).bitmap);
    // The band starts at x 0 whatever row.left is; only the width of the row counts.
    dc->StretchBlt(0, row.top, row.Width(), row.Height(), &source, kSkinBandColumn, 0, 1, kBandHeight, SRCCOPY);
    source.SelectObject(old);
}

void CTreeRowBands::DrawCappedBand(CDC* dc, const CRect& row, TreeRowKind kind)
{
    Band& band = BandOf(kind);
    CDC source;
    source.CreateCompatibleDC(dc);
    CBitmap* old = source.SelectObject(&band.bitmap);
    const int height = row.Height();
    dc->StretchBlt(row.left, row.top, kCapWidth, height, &source, 0, 0, kCapWidth, kBandHeight, SRCCOPY);
    // The caps keep their width and only the middle stretches: a row from 20 to 120 has caps at 20
    // and 115 and 90 pixels between. The row should be wider than the two caps together.
    dc->StretchBlt(row.left + kCapWidth, row.top, row.Width() - 2 * kCapWidth, height, &source, kSkinBandColumn, 0, 1,
        kBandHeight, SRCCOPY);
    dc->StretchBlt(row.right - kCapWidth, row.top, kCapWidth, height, &source, band.size.cx - kCapWidth, 0, kCapWidth,
        kBandHeight, SRCCOPY);
    source.SelectObject(old);
}

// m_bitmap must stay declared before m_size, because the initialiser of m_size loads into it.
CTreeGlyph::CTreeGlyph(UINT bitmapId) : m_size(LoadSized(m_bitmap, bitmapId)) {}

void CTreeGlyph::DrawLeftOf(CDC* dc, int x, int top)
{
    CDC source;
    source.CreateCompatibleDC(dc);
    CBitmap* old = source.SelectObject(&m_bitmap);
    // With SRCAND, white parts of the glyph leave the row band visible. For x = 40 and a width of
    // 16 it covers 22 to 37.
    dc->BitBlt(x - m_size.cx - 2, top, m_size.cx, m_size.cy, &source, 0, 0, SRCAND);
    source.SelectObject(old);
}

void CTreeCanvas::Paint(CTreeCtrl& tree, const std::function<void(CDC* dc, const CRect& client)>& draw)
{
    CPaintDC paint(&tree);
    CRect client;
    tree.GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    if (!m_bitmap.GetSafeHandle() || m_size != client.Size()) {
        m_bitmap.DeleteObject();
        // Made from the paint DC, because a fresh memory DC holds a monochrome bitmap and would
        // yield another.
        m_bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
        m_size = client.Size();
    }
    CBitmap* oldBitmap = memory.SelectObject(&m_bitmap);
    CFont* font = CFont::FromHandle(reinterpret_cast<HFONT>(tree.SendMessage(WM_GETFONT)));
    CFont* oldFont = font ? memory.SelectObject(font) : nullptr;
    memory.SetBkMode(TRANSPARENT);
    // The bitmap still holds the previous paint, so the callback has to cover the whole client
    // area.
    draw(&memory, client);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    if (oldFont)
        memory.SelectObject(oldFont);
    memory.SelectObject(oldBitmap);
}

void TrackHotItem(CTreeCtrl& tree, CPoint point, BOOL& tracking, HTREEITEM& hotItem)
{
    if (!tracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, tree.GetSafeHwnd(), 0};
        // Windows drops the request once WM_MOUSELEAVE is sent, so the caller must clear the flag
        // then. A failed request is tried again on the next move.
        tracking = TrackMouseEvent(&track);
    }
    const HTREEITEM hit = tree.HitTest(point);
    // A point over no item keeps the last hot item.
    if (hit && hit != hotItem) {
        hotItem = hit;
        tree.Invalidate(TRUE);
    }
}
