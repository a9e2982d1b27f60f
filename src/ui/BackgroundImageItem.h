#pragma once
// CBackgroundImageItem: one tile of the background picture chooser. It holds one background picture shrunk to
// a 60 × 60 tile, remembers where the chooser placed it, draws it (framed in red when selected) and answers hit
// tests. The chooser owns the items and lays them out.

#include "CString.h"
#include "DC.h"
#include "xImage.h"

class CBackgroundImageItem {
public:
    static constexpr int kTileSide = 60;

    CBackgroundImageItem() = default;
    CBackgroundImageItem(const CBackgroundImageItem&) = delete;
    CBackgroundImageItem& operator=(const CBackgroundImageItem&) = delete;
    virtual ~CBackgroundImageItem() = default;

    // Reads the file as JPEG (a file of another format is read as what it is); FALSE leaves the item as it was.
    BOOL Load(const CString& path);
    // Stretches the picture to the tile's square, its aspect not kept.
    BOOL ShrinkToTile();
    // FALSE while no picture is held.
    BOOL SetRect(int x, int y, int cx, int cy);
    void GetRect(RECT* rect) const;
    // Right and bottom edges are outside the tile.
    BOOL HitTest(int x, int y) const;
    BOOL IsSelected() const { return m_selected; }
    void SetSelected(BOOL selected) { m_selected = selected; }
    // Null while no valid picture is held.
    CxImage* GetImage() { return m_image.IsValid() ? &m_image : nullptr; }
    const CString& GetPath() const { return m_path; }
    BOOL Draw(CDC* dc);
    // Set by the first drawing.
    BOOL WasDrawn() const { return m_drawn; }

private:
    void ReadSize();

    CString m_path;
    CxImage m_image;
    int m_height = 0;
    int m_width = 0;
    float m_aspect = 0;
    int m_x = 0;
    int m_y = 0;
    int m_cx = 0;
    int m_cy = 0;
    BOOL m_selected = FALSE;
    BOOL m_drawn = FALSE;
};
