#pragma once
// The background chooser, a side view of the tool panel: background pictures as a grid of small tiles; a click
// on a tile hands its picture's path to the main window (the top-level window it lies in) (WM_EDIT_BACKGROUND_CHOSEN),
// as the panel's own file choice does. The panel creates it hidden and empties it whenever a tool page closes.

#include "ThumbnailImage.h"
#include "TileScrollView.h"

#include <memory>
#include <vector>

// One tile: a picture reduced to fit, where it lies in the view, and whether it is the chosen one.
class CChooserTile {
public:
    CChooserTile() = default;
    CChooserTile(const CChooserTile&) = delete;
    CChooserTile& operator=(const CChooserTile&) = delete;
    virtual ~CChooserTile() = default;

    // The picture file reduced to the tile's size; FALSE, and nothing held, when it is no picture.
    BOOL Load(const CString& path, int side);
    // Nothing, and FALSE, without a picture; the chosen tile is ringed 2 pixels outside.
    BOOL Draw(CDC* dc);
    // FALSE, and no change, without a picture.
    BOOL SetRect(int x, int y, int width, int height);
    // Whether the point lies on the tile; never without a picture.
    BOOL HitTest(int x, int y) const;
    void SetSelected(BOOL selected) { m_selected = selected; }
    BOOL IsSelected() const { return m_selected; }
    CString GetPath() const { return m_path; }
    CRect GetRect() const { return CRect(m_x, m_y, m_x + m_width, m_y + m_height); }

private:
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    BOOL m_selected = FALSE;
    BOOL m_loaded = FALSE;
    CString m_path;
    CThumbnailImage m_picture;
};

class CViewBackGroundImages : public CTileScrollView {
    DECLARE_DYNCREATE(CViewBackGroundImages)

public:
    static constexpr UINT kId = 59651;
    static constexpr int kCell = 83;
    static constexpr int kTile = 63;
    static constexpr int kMargin = 20;

    CViewBackGroundImages();

    // A tile for the picture file at the end of the grid; FALSE when it is no picture.
    BOOL AddTile(const CString& path);
    // A tile for each picture file of the folder, in name order (files that are no picture are left out); the
    // number of tiles added.
    int AddFolder(const CString& folder);
    void ClearTiles();
    int GetTileCount() const { return static_cast<int>(m_tiles.size()); }
    const CChooserTile& GetTile(int index) const { return *m_tiles[static_cast<std::size_t>(index)]; }
    // Places the tiles for a client width: as many columns of cells as fit, at least one; FALSE without tiles.
    BOOL LayoutTiles(int clientWidth) override;
    int SelectTileAt(CPoint point) override;

protected:
    bool HasTiles() const override { return !m_tiles.empty(); }
    std::vector<TileFacts> DescribeTiles() const override;
    void DrawTiles(CDC* dc) override;
    // Hands the chosen tile's path to the main window.
    void OnTileChosen() override;

private:
    std::vector<std::unique_ptr<CChooserTile>> m_tiles;
};
