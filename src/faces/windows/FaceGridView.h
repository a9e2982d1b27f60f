#pragma once
// The scrolling grid of face crops that the face naming view and the import view share: the process's face
// list (FaceList.h) in list order, four faces a row, each crop 128 x 128 in a cell of 152 pixels; hit testing,
// selection flags, scrolling by the thumb's full position, and a double-buffered paint of the visible rows
// whose crops a worker decodes (FaceCropLoader.h). A grid loads the face list when it is made and empties it
// when it goes; whoever reloads the list while a grid shows it calls ResetCellState.
//
// The views differ in their row height, in the band of a row that hits a face, in how far the mouse must move
// to start a drag and in what they draw around a crop; the derived class gives those.

#include "FaceCropLoader.h"
#include "FaceList.h"
#include "ScrollView.h"

#include <memory>
#include <vector>

class CPictureCatalog;

// Message 1632 (WM_USER + 608), sent to the parent: the user started to drag faces out of the grid; lParam the
// pressed index (-1 when only several faces are selected).
constexpr UINT WM_FACE_DRAG_START = WM_USER + 608;

class CFaceGridView : public CScrollView {
    DECLARE_DYNAMIC(CFaceGridView)

public:
    struct Geometry {
        int rowHeight = 0;
        // A point hits a face from 10 pixels into its row down to this many pixels past the crop's top edge.
        int hitBandBelowThumb = 0;
        // More than this many pixels of movement with the button held start a drag.
        int dragDistance = 0;
        // The scroll page: three rows of crops and their margins.
        int pageHeight = 0;
    };

    ~CFaceGridView() override;

    int GetColumnCount() const { return m_columns; }
    int GetVisibleRowCount() const { return m_visibleRows; }
    int GetCellWidth() const { return m_cellWidth; }
    int GetRowHeight() const { return m_rowHeight; }
    // The three that count refuse values below 1 and keep the old ones.
    bool SetColumnCount(int columns);
    bool SetVisibleRowCount(int rows);
    void SetCellWidth(int width) { m_cellWidth = width; }
    void SetRowHeight(int height) { m_rowHeight = height; }
    bool SetThumbnailSize(int width, int height);

    // The index of the face under a client point, or -1.
    int HitTest(int x, int y) const;
    // The id of the face at that index of the face list; -1 for none.
    int FaceIdAt(int index) const;
    int GetPressedIndex() const { return m_pressedIndex; }
    int GetFaceCount() const { return m_faceCount; }
    bool IsSelected(int index) const;
    // Takes the face list's size as the face count and clears every selection (and, in the naming view, every
    // deletion mark).
    virtual void ResetCellState();
    // True while crops the grid asked for wait for the decoding worker.
    bool IsDecodingCrops() const { return m_crops && m_crops->IsBusy(); }

    void OnInitialUpdate() override;

protected:
    // Loads the face list (naming and confirming as g_faceNamingMode says) with its own catalogue connection.
    CFaceGridView(const Geometry& geometry, int lastSearchOnly);

    // Where the crop of a face at that index is drawn, in client coordinates of the scrolled content minus the
    // scroll position: its top-left corner.
    CPoint CropCorner(int index) const;
    // Draws one face: its crop, frame and what the view adds; x, y the crop's top-left corner in the buffer.
    virtual void DrawFace(CDC& dc, int index, const FaceListRecord& face, int x, int y) = 0;
    // The crop fitted into the rectangle, or an empty square while its worker has not decoded it.
    void DrawCrop(CDC& dc, const FaceListRecord& face, const CRect& area) const;
    // The 2-pixel outline of a selected crop, with a white line inside it.
    void DrawSelectionFrame(CDC& dc, int x, int y, COLORREF colour) const;
    void SelectOnly(int index);
    void ClearSelection();
    void SetSelected(int index, bool selected);
    // Invalidates the whole client area and its children, to be painted with the next paint.
    void Repaint();
    // The faces in list order, copied under the list's lock.
    static std::vector<FaceListRecord> SnapshotFaceList();
    // The mouse moved with the left button alone held: past the drag distance from the press, tells the
    // parent that a drag starts.
    void StartDragWhenFar(UINT flags, CPoint point, int pressedIndex);

    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);

    int m_columns = 4;
    int m_visibleRows = 3;
    int m_cellWidth = 152;
    int m_rowHeight;
    int m_thumbWidth = 128;
    int m_thumbHeight = 128;
    int m_pressedIndex = -1;
    CPoint m_pressPoint;
    int m_faceCount = 0;
    std::vector<BYTE> m_selected;

    DECLARE_MESSAGE_MAP()

private:
    // The crops of the visible rows and of the page below them, for the worker.
    void RequestCrops(const std::vector<FaceListRecord>& faces, int firstRow) const;

    Geometry m_geometry;
    std::unique_ptr<CPictureCatalog> m_catalog;
    std::unique_ptr<CFaceCropLoader> m_crops;
};
