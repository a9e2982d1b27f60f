#pragma once
// The grid of one page of web thumbnails that the web album panel, the web pictures panel and the friend views
// show: cells of 110 x 115 pixels with a 90 x 90 thumbnail square, the selection (cell indices of the page, in
// the order they were added; the first is the anchor of Shift ranges and of the keys), the hovered cell, the
// rubber band, the keys, and the painting of the page from the pager's cache, the downloader's finished files or
// a placeholder. Not a window: the view that holds it forwards its client size, scroll position, mouse and keys,
// and does what the grid answers (repaint, scroll, run a command). User-interface thread only.

#include "CString.h"
#include "Rect.h"
#include "WebAlbumRecords.h"
#include "WinTypes.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

class CDC;
class CMltImageEntity;
class CWebPicDownloader;
class CWebThumbPager;

class CWebThumbGrid {
public:
    static constexpr int kColumnPitch = 110;
    static constexpr int kRowPitch = 115;
    static constexpr int kSquareSize = 90;
    // The square's corner inside its cell.
    static constexpr int kSquareLeft = 20;
    static constexpr int kSquareTop = 25;
    static constexpr COLORREF kBackground = RGB(234, 237, 244);
    static constexpr COLORREF kRubberBandColor = RGB(47, 77, 152);
    static constexpr BYTE kRubberBandAlpha = 32;
    static constexpr UINT kSelectedMarkBitmap = 21;
    static constexpr UINT kHoverMarkBitmap = 22;

    // gridTop: the client y (at scroll position 0) where the first row of cells begins; the views differ by
    // what they show above their pictures.
    CWebThumbGrid(CWebThumbPager& pager, int gridTop);

    // Geometry. The grid follows the view's client size and vertical scroll position.
    void SetClientSize(int width, int height);
    void SetScrollY(int scrollY) { m_scrollY = scrollY; }
    int Columns() const { return m_columns; }
    // The cell of the page under a client point: inside the square (its left and top edges excluded), else -1.
    int HitTest(CPoint client) const;
    // The client rectangle of the cell's thumbnail square.
    CRect GetCellRect(int cell) const;
    // The client rectangle of the whole cell, its marks included.
    CRect GetCellArea(int cell) const;
    // The height of the page's rows plus the room below them (45; 20 right after a list is opened).
    int ScrollHeight(int roomBelow = 45) const;
    int FirstVisibleRow() const { return m_scrollY / kRowPitch; }
    int LastVisibleRow() const { return (m_scrollY + m_clientHeight) / kRowPitch; }

    // Selection.
    const std::vector<int>& Selection() const { return m_selection; }
    bool IsSelected(int cell) const;
    bool IsSelectedAt(CPoint client) const { return IsSelected(HitTest(client)); }
    void SelectOnly(int cell);
    void SelectAll();
    void ClearSelection();
    // A new page or list: no selection, hover or band, and damaged thumbnails may be fetched again.
    void PageChanged();

    // The mouse, with the key flags of the message (MK_SHIFT, MK_CONTROL). Each returns whether the grid must
    // be repainted.
    struct PressResult {
        int cell = -1;
        bool onSelected = false; // pressed on a cell that was selected: a drag of the selection may start
        bool bandStarted = false; // pressed on empty space: the view captures the mouse
        bool repaint = false;
    };
    PressResult Press(CPoint client, UINT keyFlags);
    bool Release(CPoint client, UINT keyFlags);
    bool Move(CPoint client);
    int HoveredCell() const { return m_hoveredCell; }
    bool IsBanding() const { return m_banding; }
    // Replaces the selection by the cells of the visible rows whose squares meet the band.
    void SelectInRubberBand();

    // A key-down: what the view must do. Every key is the grid's, whether or not it does something.
    struct KeyResult {
        bool repaint = false;
        std::optional<int> scrollTo; // the new vertical scroll position
        std::optional<UINT> command; // to run as if chosen in the menu
    };
    KeyResult KeyDown(UINT virtualKey, bool ctrlHeld);

    // The client rectangles of the cells whose thumbnails finished downloading since they were last painted: what
    // the view repaints when the downloader tells it of a finished thumbnail.
    std::vector<CRect> ArrivedThumbnailAreas(
        const std::vector<CString>& pageWebIds, const CWebPicDownloader& downloader) const;
    // Paints the page into the view's client area, as far as the DC's clipping lets it: the background, then,
    // from gridTop down, the cells of the visible rows (their web ids are pageWebIds, cell by cell) with their
    // marks and the rubber band. Thumbnails come from the pager's cache, else from the downloader's finished file
    // (decoded into the cache, at the size it is drawn), else the placeholder (may be null) while a download is
    // awaited. Returns the web ids whose thumbnails must be fetched again: damaged files (deleted) and failed
    // downloads, each once a page.
    std::vector<CString> Paint(
        CDC& dc, const std::vector<CString>& pageWebIds, CWebPicDownloader& downloader, CMltImageEntity* placeholder);
    // Fetches the thumbnails of the web ids found in the table again, past the browser cache.
    static void RefetchThumbnails(CWebPicDownloader& downloader, const std::map<CString, WebPictureInfo>& pictureTable,
        const std::vector<CString>& webIds);

private:
    bool IsCellOnPage(int cell) const;
    int CountOnPage() const;
    void AddRange(int from, int to);
    std::optional<int> ScrollToShowRow(int row) const;
    // Both draw into a picture of the grid whose top left corner is the client point origin.
    void PaintCell(CDC& dc, CPoint origin, int cell, const CString& webId, CWebPicDownloader& downloader,
        CMltImageEntity* placeholder, std::vector<CString>& refetch);
    void PaintRubberBand(CDC& dc, CPoint origin) const;

    CWebThumbPager& m_pager;
    const int m_gridTop;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_columns = 1;
    int m_scrollY = 0;
    std::vector<int> m_selection;
    int m_hoveredCell = -1;
    CPoint m_pressPoint{-1, -1};
    CPoint m_bandEnd{-1, -1};
    bool m_banding = false;
    bool m_pressedOnSelected = false;
    std::set<CString> m_refetched; // asked for again on this page: a second failure is not retried
};
