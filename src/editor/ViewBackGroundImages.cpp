/*
 * Fills the tile page with pictures from files and reports a newly chosen one to the main window.
 * AddFolder loads files through AddTile, LayoutTiles gives each tile the rectangle that drawing,
 * hit testing and DescribeTiles then use, and SelectTileAt moves the single selection mark. After
 * a new choice the base class calls OnTileChosen, which sends the tile's path.
 */
#include "ViewBackGroundImages.h"

#include "DC.h"
#include "EditTool.h"
#include "FileSystem.h"

#include <algorithm>
#include <vector>

namespace {

constexpr COLORREF kChosenRing = RGB(0, 228, 254);
constexpr int kRingWidth = 2;

} // namespace

// --- A tile.

BOOL CChooserTile::Load(const CString& path, int side)
{
    // A failed load leaves an empty path, and Draw, SetRect and HitTest then refuse the tile.
    m_loaded = m_picture.LoadReduced(path.GetString(), side);
    m_path = m_loaded ? path : CString();
    return m_loaded;
}

BOOL CChooserTile::Draw(CDC* dc)
{
    if (!m_loaded)
        return FALSE;
    if (m_selected) {
        CPen pen(PS_SOLID, kRingWidth, kChosenRing);
        CPen* oldPen = dc->SelectObject(&pen);
        CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
        // The ring lies around the picture: a tile at 10 with a width of 80 gets a rectangle from
        // 8 to 92.
        dc->Rectangle(m_x - kRingWidth, m_y - kRingWidth, m_x + m_width + kRingWidth, m_y + m_height + kRingWidth);
        // The old brush and pen go back before the block ends, as a pen must not be destroyed
        // while selected into a device context.
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
    const RECT area = GetRect();
    m_picture.Draw(dc->GetSafeHdc(), &area, FALSE);
    return TRUE;
}

BOOL CChooserTile::SetRect(int x, int y, int width, int height)
{
    if (!m_loaded)
        return FALSE;
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    return TRUE;
}

BOOL CChooserTile::HitTest(int x, int y) const
{
    // PtInRect leaves out the right and bottom edges: a tile from 10 to 90 is hit at 89 but not at
    // 90.
    return m_loaded && GetRect().PtInRect(CPoint(x, y));
}

// --- The view.

IMPLEMENT_DYNCREATE(CViewBackGroundImages, CTileScrollView)

CViewBackGroundImages::CViewBackGroundImages() : CTileScrollView(kCell, kTile, kMargin) {}

BOOL CViewBackGroundImages::AddTile(const CString& path)
{
    auto tile = std::make_unique<CChooserTile>();
    if (!tile->Load(path, kTile))
        return FALSE;
    m_tiles.push_back(std::move(tile));
    return TRUE;
}

int CViewBackGroundImages::AddFolder(const CString& folder)
{
    std::vector<CString> files;
    CFileFind find;
    // FindNextFile must run before a file can be queried, and its FALSE marks the last file, which
    // still has to be looked at. The result is therefore tested only at the next round.
    for (bool more = find.FindFile(folder); more;) {
        more = find.FindNextFile();
        if (find.IsRegularFile() && !find.IsHidden())
            files.push_back(find.GetFilePath());
    }
    // The search promises no order, so sorting by path fixes the order of the tiles.
    std::sort(files.begin(), files.end());
    // The predicate itself adds the tile, so the result counts the pictures that loaded. Tiles
    // added earlier stay.
    return static_cast<int>(
        std::count_if(files.begin(), files.end(), [this](const CString& path) { return AddTile(path); }));
}

void CViewBackGroundImages::ClearTiles()
{
    m_tiles.clear();
}

BOOL CViewBackGroundImages::LayoutTiles(int clientWidth)
{
    if (m_tiles.empty())
        return FALSE;
    LayOutCells(clientWidth, GetTileCount());
    for (int index = 0; index < GetTileCount(); ++index) {
        const CRect rect = CellTile(index);
        m_tiles[static_cast<std::size_t>(index)]->SetRect(rect.left, rect.top, rect.Width(), rect.Height());
    }
    return TRUE;
}

int CViewBackGroundImages::SelectTileAt(CPoint point)
{
    const auto hit = std::find_if(
        m_tiles.begin(), m_tiles.end(), [&](const auto& tile) { return tile->HitTest(point.x, point.y); });
    if (hit == m_tiles.end())
        return 0;
    const auto chosen
        = std::find_if(m_tiles.begin(), m_tiles.end(), [](const auto& tile) { return tile->IsSelected(); });
    // Here hit is a real tile, so the two can be equal only when that tile is already the chosen
    // one.
    if (chosen == hit)
        return 2;
    if (chosen != m_tiles.end())
        (*chosen)->SetSelected(FALSE);
    (*hit)->SetSelected(TRUE);
    Invalidate();
    return 1;
}

void CViewBackGroundImages::DrawTiles(CDC* dc)
{
    for (const auto& tile : m_tiles)
        tile->Draw(dc);
}

std::vector<CTileScrollView::TileFacts> CViewBackGroundImages::DescribeTiles() const
{
    std::vector<TileFacts> tiles;
    for (const auto& tile : m_tiles)
        tiles.push_back({tile->GetPath(), tile->GetRect(), tile->IsSelected() != FALSE});
    return tiles;
}

// Needs a chosen tile, which a result of 1 from SelectTileAt guarantees; the search result is used
// without a test for the end.
void CViewBackGroundImages::OnTileChosen()
{
    const auto chosen
        = std::find_if(m_tiles.begin(), m_tiles.end(), [](const auto& tile) { return tile->IsSelected(); });
    // The message carries the address of this local copy. SendMessage returns only after the
    // handler has finished, so the pointer holds that long; a receiver that needs the path later
    // must copy it, and a posted message would not do.
    const CString path = (*chosen)->GetPath();
    // The main window, which holds the panel that holds this view.
    if (CWnd* main = GetTopLevelParent())
        main->SendMessage(WM_EDIT_BACKGROUND_CHOSEN, reinterpret_cast<WPARAM>(&path), 0);
}
