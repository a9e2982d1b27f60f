#include "ImageTreeCtrl.h"

#include "ImageList.h"

#include <map>
#include <optional>

namespace {

constexpr int kImageSize = 16;
constexpr int kMarkRoom = 18; // between the label and the picture's left edge
constexpr COLORREF kWhite = RGB(255, 255, 255);

// One picture of the image list drawn into a bitmap of its own, to learn whether it lies on white.
class RenderedPicture {
public:
    RenderedPicture(CDC* like, CImageList& images, int image)
    {
        m_dc.CreateCompatibleDC(like);
        m_bitmap.CreateCompatibleBitmap(like, kImageSize, kImageSize);
        m_old = m_dc.SelectObject(&m_bitmap);
        images.Draw(&m_dc, image, CPoint(0, 0), ILD_NORMAL);
        m_onWhite = m_dc.GetPixel(0, 0) == kWhite;
    }
    ~RenderedPicture() { m_dc.SelectObject(m_old); }
    RenderedPicture(const RenderedPicture&) = delete;
    RenderedPicture& operator=(const RenderedPicture&) = delete;

    bool OnWhite() const { return m_onWhite; }
    CDC& Dc() { return m_dc; }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
    bool m_onWhite = false;
};

// The pictures of one paint, each rendered once however many rows show it: a tree of folders shows the same
// few pictures on every row.
class PicturePainter {
public:
    explicit PicturePainter(CImageList& images) : m_images(images) {}

    // Pictures on white (the skin's) are drawn with white transparent; others as the list draws them.
    void Draw(CDC* dc, int image, CPoint at)
    {
        RenderedPicture& picture = m_rendered.try_emplace(image, dc, m_images, image).first->second;
        if (picture.OnWhite())
            dc->TransparentBlt(at.x, at.y, kImageSize, kImageSize, &picture.Dc(), 0, 0, kImageSize, kImageSize, kWhite);
        else
            m_images.Draw(dc, image, at, ILD_NORMAL);
    }

private:
    CImageList& m_images;
    std::map<int, RenderedPicture> m_rendered;
};

} // namespace

BEGIN_MESSAGE_MAP(CImageTreeCtrl, CTreeCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CImageTreeCtrl::CImageTreeCtrl() = default;

void CImageTreeCtrl::DrawItemBackground(CDC* dc, RECT* row, int kind)
{
    m_bands.DrawBand(dc, CRect(*row), static_cast<TreeRowKind>(kind));
}

void CImageTreeCtrl::FillBackground(CDC* dc)
{
    dc->FillSolidRect(&m_client, dc->GetBkColor());
}

void CImageTreeCtrl::DrawItem(CDC* dc)
{
    const HTREEITEM root = GetRootItem();
    DrawItems(dc, true, [&](CDC* target, HTREEITEM item, UINT state, const CRect& text) {
        if (item == root || !ItemHasChildren(item))
            return;
        CTreeGlyph& button = (state & TVIS_EXPANDED) ? m_expanded : m_collapsed;
        button.DrawLeftOf(target, text.left, text.top);
    });
}

void CImageTreeCtrl::DrawItems(CDC* dc, bool honourPin, const MarkPainter& drawMark)
{
    const int offset = (GetItemHeight() - 17) / 2;
    const COLORREF textColour = dc->GetTextColor();
    CImageList* images = GetImageList(TVSIL_NORMAL);
    std::optional<PicturePainter> pictures;
    if (images)
        pictures.emplace(*images);
    // Something dragged over the tree marks the item it would land on as the hovered one: the tree has no mouse
    // of its own meanwhile.
    const HTREEITEM dropTarget = GetDropHilightItem();
    // Rows below the client area cannot show; a tree of thousands of open folders paints only its screenful.
    for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
        const UINT state = GetItemState(item, 0xFFFFFFFF);
        CRect r;
        if (!GetItemRect(item, &r, TRUE))
            continue;
        if (r.top >= m_client.bottom)
            break;
        r.left -= kMarkRoom;
        const CRect row(0, r.top, m_client.right, r.bottom);
        if (honourPin && m_pinned && row == m_pinRect)
            m_hotItem = item;
        const bool selected = (state & TVIS_SELECTED) != 0;
        CRect band = row;
        if (item == m_hotItem || item == dropTarget)
            DrawItemBackground(dc, &band, selected ? 2 : 1);
        else if (selected)
            DrawItemBackground(dc, &band, 3);
        drawMark(dc, item, state, r);

        r.left += 3;
        r.top += offset;
        int image = 0;
        int selectedImage = 0;
        if (pictures && GetItemImage(item, image, selectedImage))
            pictures->Draw(dc, image, r.TopLeft());
        r.left += 20;
        r.top += offset + 2;
        r.right += 18;
        r.bottom += 1;
        dc->DrawText(GetItemText(item), &r, 0);
        dc->SetTextColor(textColour);
    }
}

void CImageTreeCtrl::OnPaint()
{
    m_canvas.Paint(*this, [&](CDC* dc, const CRect& client) {
        m_client = client;
        FillBackground(dc);
        DrawItem(dc);
    });
}

BOOL CImageTreeCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CImageTreeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    TrackHotItem(*this, point, m_tracking, m_hotItem);
    CTreeCtrl::OnMouseMove(flags, point);
}

void CImageTreeCtrl::OnMouseLeave()
{
    m_tracking = FALSE;
    m_hotItem = nullptr;
    Invalidate(TRUE);
}
