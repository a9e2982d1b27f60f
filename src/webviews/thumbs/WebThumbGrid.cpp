/*
 * Lays one page of thumbnails out in columns and turns mouse and key input into a selection, a
 * scroll position or a command for the caller to carry out. Cells are numbered row by row from 0
 * on the current page, and their places follow from the client size and the scroll position.
 * Press, Move and Release share the press point and the band state, so they belong in that order.
 * Paint draws through an off-screen picture, fills the pager's thumbnail cache from downloaded
 * files, and returns the ids to fetch again, which RefetchThumbnails hands to the downloader.
 */
#include "WebThumbGrid.h"

#include "DC.h"
#include "Gdi.h"
#include "MltImageEntity.h"
#include "ProgramCommandIds.h"
#include "VirtualKeys.h"
#include "WebPicDownloader.h"
#include "WebThumbPager.h"
#include "WinUser.h"
#include "xImage.h"

#include "FileSystem.h"
#include <algorithm>

#include <filesystem>

namespace {

// Rectangles that overlap or touch, edges counted.
bool ThumbRectsOverlap(const CRect& a, const CRect& b)
{
    // Counting the edges lets a band of no width or height, from a drag straight down or across,
    // still select the cells it crosses; IntersectRect would treat such a band as empty.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The drag may go in any direction, so the corners are sorted: from (50, 80) to (20, 30) gives
// left 20, top 30, right 50, bottom 80.
CRect NormalisedBand(CPoint from, CPoint to)
{
    return CRect(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y));
}

// A mark picture copied at its own size.
void DrawMark(CDC& dc, UINT bitmapId, int x, int y)
{
    CBitmap mark;
    BITMAP info{};
    CDC markDc;
    if (!mark.LoadBitmap(bitmapId) || !mark.GetBitmap(&info) || !markDc.CreateCompatibleDC(&dc))
        return;
    CBitmap* const oldBitmap = markDc.SelectObject(&mark);
    dc.BitBlt(x, y, info.bmWidth, info.bmHeight, &markDc, 0, 0, SRCCOPY);
    markDc.SelectObject(oldBitmap);
}

} // namespace

CWebThumbGrid::CWebThumbGrid(CWebThumbPager& pager, int gridTop) : m_pager(pager), m_gridTop(gridTop) {}

void CWebThumbGrid::SetClientSize(int width, int height)
{
    m_clientWidth = width;
    m_clientHeight = height;
    // At least one column even when the window is narrower than a pitch, because the cell
    // arithmetic divides by m_columns.
    m_columns = std::max(1, width / kColumnPitch);
}

int CWebThumbGrid::CountOnPage() const
{
    return m_pager.CountOnPage();
}

bool CWebThumbGrid::IsCellOnPage(int cell) const
{
    return cell >= 0 && cell < CountOnPage();
}

// The reverse of GetCellRect: scrolling is added back to y, then pitch division gives column and
// row. The margins left of and above a square give -1, as do places past the last picture, while
// the rest of the pitch to the right and below counts as the cell.
int CWebThumbGrid::HitTest(CPoint client) const
{
    const int down = client.y + m_scrollY - m_gridTop;
    if (client.x < 0 || down < 0 || client.x % kColumnPitch <= kSquareLeft || down % kRowPitch <= kSquareTop)
        return -1;
    const int column = client.x / kColumnPitch;
    // The strip right of the last full column belongs to no cell. Without this test, column 4 of a
    // 4-column grid in row 0 would give cell 4, the first one of the next row.
    if (column >= m_columns)
        return -1;
    const int cell = column + down / kRowPitch * m_columns;
    return IsCellOnPage(cell) ? cell : -1;
}

// In client coordinates, so a scrolled-out cell gets a rectangle outside the window. With 4
// columns, cell 6 lies in column 2 (6 % 4) of row 1 (6 / 4).
CRect CWebThumbGrid::GetCellRect(int cell) const
{
    const int left = kSquareLeft + kColumnPitch * (cell % m_columns);
    const int top = m_gridTop + kSquareTop + kRowPitch * (cell / m_columns) - m_scrollY;
    return CRect(left, top, left + kSquareSize, top + kSquareSize);
}

int CWebThumbGrid::ScrollHeight(int roomBelow) const
{
    // Rounded up so that a partly filled last row counts: 9 pictures in 4 columns give (9 + 3) / 4
    // = 3 rows, and an empty page gives 0.
    const int rows = (CountOnPage() + m_columns - 1) / m_columns;
    return rows * kRowPitch + roomBelow;
}

bool CWebThumbGrid::IsSelected(int cell) const
{
    return cell >= 0 && std::find(m_selection.begin(), m_selection.end(), cell) != m_selection.end();
}

// The order of m_selection matters: its front is the anchor of a Shift range, and the arrow and
// page keys start from it when it is the only entry.
void CWebThumbGrid::SelectOnly(int cell)
{
    m_selection.assign(1, cell);
}

void CWebThumbGrid::SelectAll()
{
    m_selection.clear();
    for (int cell = 0; cell < CountOnPage(); ++cell)
        m_selection.push_back(cell);
}

void CWebThumbGrid::ClearSelection()
{
    m_selection.clear();
}

// Selection and hover are cell numbers, which mean other pictures on a new page, so they cannot be
// carried over. Emptying m_refetched gives each failed picture one new attempt.
void CWebThumbGrid::PageChanged()
{
    m_selection.clear();
    m_hoveredCell = -1;
    m_banding = false;
    m_pressedOnSelected = false;
    m_pressPoint = m_bandEnd = CPoint(-1, -1);
    m_refetched.clear();
}

// Cells that are selected already keep their place: a picture listed twice would be downloaded or deleted twice.
void CWebThumbGrid::AddRange(int from, int to)
{
    for (int cell = std::min(from, to); cell <= std::max(from, to); ++cell)
        if (!IsSelected(cell))
            m_selection.push_back(cell);
}

// Changes the selection at once only for an unselected cell; Ctrl clicks and clicks on selected
// cells are settled in Release. The result tells the caller what was hit and whether to repaint.
CWebThumbGrid::PressResult CWebThumbGrid::Press(CPoint client, UINT keyFlags)
{
    m_pressPoint = client;
    m_bandEnd = client;
    PressResult result;
    result.cell = HitTest(client);
    if (result.cell < 0) {
        m_pressedOnSelected = false;
        m_banding = true;
        result.bandStarted = true;
        return result;
    }
    result.onSelected = m_pressedOnSelected = IsSelected(result.cell);
    // The whole multiple selection stays as it is while the button is down; Release narrows it if
    // the mouse has not moved.
    if (result.onSelected)
        return result;
    const bool shift = (keyFlags & MK_SHIFT) != 0;
    const bool ctrl = (keyFlags & MK_CONTROL) != 0;
    // An empty selection has no anchor, so Shift without Ctrl then acts like a plain click.
    if (shift && !m_selection.empty()) {
        // The anchor stays first, so that the next Shift range and the keys start from it.
        const int anchor = m_selection.front();
        if (!ctrl)
            m_selection.assign(1, anchor);
        // The range may run backwards: anchor 5 and a click on 2 give 5, 2, 3, 4, with the anchor
        // still in front.
        AddRange(anchor, result.cell);
        result.repaint = true;
    } else if (!ctrl) {
        SelectOnly(result.cell);
        result.repaint = true;
    }
    // Ctrl alone toggles on release.
    return result;
}

bool CWebThumbGrid::Release(CPoint client, UINT keyFlags)
{
    const int cell = HitTest(client);
    // The same point as at the press means a click and not a drag.
    const bool atPress = client.x == m_pressPoint.x && client.y == m_pressPoint.y;
    const bool shift = (keyFlags & MK_SHIFT) != 0;
    const bool ctrl = (keyFlags & MK_CONTROL) != 0;
    bool repaint = false;
    if (cell < 0 && atPress && !m_selection.empty()) {
        m_selection.clear();
        repaint = true;
    }
    // A plain click inside a multiple selection narrows it to the clicked picture.
    if (cell >= 0 && atPress && m_pressedOnSelected && !shift && !ctrl) {
        // With 2, 3 and 4 selected, a click on 3 leaves only 3. m_pressedOnSelected keeps this
        // from running when Press has itself just selected the cell.
        SelectOnly(cell);
        repaint = true;
    }
    if (m_banding) {
        m_banding = false;
        repaint = true;
    }
    if (cell >= 0 && ctrl && !shift) {
        // Erasing keeps the order of the others, so when the anchor is toggled off the next entry
        // becomes the anchor.
        const auto found = std::find(m_selection.begin(), m_selection.end(), cell);
        if (found != m_selection.end())
            m_selection.erase(found);
        else
            m_selection.push_back(cell);
        repaint = true;
    }
    m_pressedOnSelected = false;
    // (-1, -1) stands for no press; PaintRubberBand draws nothing for negative points.
    m_pressPoint = m_bandEnd = CPoint(-1, -1);
    return repaint;
}

// Asks for a repaint only when the hovered cell changes or a band is being drawn, so moves within
// one cell cost no painting.
bool CWebThumbGrid::Move(CPoint client)
{
    const int hovered = HitTest(client);
    bool repaint = hovered != m_hoveredCell;
    m_hoveredCell = hovered;
    if (m_banding) {
        m_bandEnd = client;
        SelectInRubberBand();
        repaint = true;
    }
    return repaint;
}

// Builds the selection anew on each move, so cells the band has left drop out again. Band and cell
// rectangles are both in client coordinates, and only the visible rows are searched. Cells are
// added in ascending order, which makes the lowest one the anchor.
void CWebThumbGrid::SelectInRubberBand()
{
    m_selection.clear();
    const CRect band = NormalisedBand(m_pressPoint, m_bandEnd);
    for (int row = FirstVisibleRow(); row <= LastVisibleRow(); ++row)
        for (int column = 0; column < m_columns; ++column) {
            const int cell = column + row * m_columns;
            if (IsCellOnPage(cell) && ThumbRectsOverlap(GetCellRect(cell), band))
                m_selection.push_back(cell);
        }
}

// Scrolls by whole rows so that the row's square is in view, or nothing when it is.
std::optional<int> CWebThumbGrid::ScrollToShowRow(int row) const
{
    // Whatever the distance, one call moves the view by a single row pitch, matching the one-row
    // step of Up and Down; upwards it stops at 0.
    const int top = m_gridTop + kRowPitch * row;
    if (top < m_scrollY + m_gridTop)
        return std::max(0, m_scrollY - kRowPitch);
    if (top + kRowPitch - m_scrollY > m_clientHeight)
        return m_scrollY + kRowPitch;
    return std::nullopt;
}

// Changes the selection itself but only reports scrolling and commands, which the caller has to
// carry out. Arrow and page keys need exactly one selected cell, as there is no single starting
// point otherwise.
CWebThumbGrid::KeyResult CWebThumbGrid::KeyDown(UINT virtualKey, bool ctrlHeld)
{
    KeyResult result;
    const int count = CountOnPage();
    const bool single = m_selection.size() == 1;
    const int cell = single ? m_selection.front() : -1;
    const int visibleRows = m_clientHeight / kRowPitch;
    // With 2 whole rows visible and 4 columns the step is 8: Page Up takes cell 9 to 1 and leaves
    // cell 7 where it is. The step is 0 when not even one row fits, and both page keys then do
    // nothing.
    const int pageStep = visibleRows * m_columns;
    auto selectOnly = [&](int target) {
        SelectOnly(target);
        result.repaint = true;
    };
    switch (virtualKey) {
    case VK_LEFT:
        if (single && cell % m_columns != 0)
            selectOnly(cell - 1);
        break;
    case VK_RIGHT:
        // Stops at the right edge of the row as well as at the last picture; in 4 columns cell 3
        // does not move on to 4.
        if (single && cell % m_columns != m_columns - 1 && cell < count - 1)
            selectOnly(cell + 1);
        break;
    case VK_UP:
        if (single && cell >= m_columns) {
            selectOnly(cell - m_columns);
            result.scrollTo = ScrollToShowRow(cell / m_columns - 1);
        }
        break;
    case VK_DOWN:
        // There must be a picture directly below: with 10 pictures in 4 columns, Down moves cell 5
        // to 9 but leaves cell 7, as 11 is past the end.
        if (single && cell + m_columns < count) {
            selectOnly(cell + m_columns);
            result.scrollTo = ScrollToShowRow(cell / m_columns + 1);
        }
        break;
    case VK_PRIOR:
        if (single && pageStep > 0 && cell - pageStep >= 0) {
            selectOnly(cell - pageStep);
            result.scrollTo = std::max(0, m_scrollY - visibleRows * kRowPitch);
        }
        break;
    case VK_NEXT:
        if (single && pageStep > 0 && cell + pageStep < count) {
            selectOnly(cell + pageStep);
            result.scrollTo = m_scrollY + visibleRows * kRowPitch;
        }
        break;
    case VK_HOME:
        result.scrollTo = 0;
        if (count > 0)
            selectOnly(0);
        break;
    case VK_END:
        if (count > 0) {
            selectOnly(count - 1);
            // The view stays put when the last square is already above the lower window edge;
            // otherwise it goes to the end of the content, or to 0 if that is shorter than the
            // window.
            if (GetCellRect(count - 1).bottom > m_clientHeight)
                result.scrollTo = std::max(0, ScrollHeight() - m_clientHeight);
        }
        break;
    case VK_DELETE:
        result.command = command_ids::kDeleteWebPicturesCommand;
        break;
    // Letter keys have the code of their capital as virtual key, with or without Shift.
    case 'A':
        if (ctrlHeld) {
            SelectAll();
            result.repaint = true;
        }
        break;
    case 'D':
        ClearSelection();
        result.repaint = true;
        break;
    default:
        break;
    }
    return result;
}

// The full pitch around the square, margins included, so neighbouring areas meet without gaps.
CRect CWebThumbGrid::GetCellArea(int cell) const
{
    const CRect square = GetCellRect(cell);
    const int left = square.left - kSquareLeft;
    const int top = square.top - kSquareTop;
    return CRect(left, top, left + kColumnPitch, top + kRowPitch);
}

// Gives the areas to repaint for pictures whose download has ended but which are not in the
// pager's cache. A picture without a result yet is left out, and once Paint has cached a thumbnail
// its cell is no longer listed.
std::vector<CRect> CWebThumbGrid::ArrivedThumbnailAreas(
    const std::vector<CString>& pageWebIds, const CWebPicDownloader& downloader) const
{
    std::vector<CRect> areas;
    // The id list and the pager's count can differ in length; the smaller one keeps the index
    // valid.
    const int count = std::min(CountOnPage(), static_cast<int>(pageWebIds.size()));
    for (int cell = 0; cell < count; ++cell) {
        const CString& webId = pageWebIds[static_cast<std::size_t>(cell)];
        if (m_pager.CachedThumbnail(webId))
            continue;
        // A failed download is painted once more, so that the paint asks for it again, unless it did already.
        const std::optional<CString> file = downloader.DownloadedFile(webId);
        if (file && (!file->IsEmpty() || !m_refetched.contains(webId)))
            areas.push_back(GetCellArea(cell));
    }
    return areas;
}

// An id is noted in m_refetched as soon as it is put in the returned list, and is not listed again
// until PageChanged. A caller that drops the list therefore loses that picture's second attempt.
std::vector<CString> CWebThumbGrid::Paint(
    CDC& dc, const std::vector<CString>& pageWebIds, CWebPicDownloader& downloader, CMltImageEntity* placeholder)
{
    dc.FillSolidRect(0, 0, m_clientWidth, m_clientHeight, kBackground);
    // Only the part of the grid the paint asks for is drawn: a thumbnail that arrives repaints its cell alone.
    CRect region;
    dc.GetClipBox(&region);
    // Starting at m_gridTop keeps cells that are scrolled up from being drawn over the strip above
    // the grid. The inner max keeps the rectangle from turning upside down in a window lower than
    // that strip.
    region.IntersectRect(region, CRect(0, m_gridTop, m_clientWidth, std::max(m_gridTop, m_clientHeight)));
    CDC grid;
    CBitmap gridPicture;
    std::vector<CString> refetch;
    if (region.IsRectEmpty() || !grid.CreateCompatibleDC(&dc)
        || !gridPicture.CreateCompatibleBitmap(&dc, region.Width(), region.Height()))
        return refetch;
    CBitmap* const oldBitmap = grid.SelectObject(&gridPicture);
    // The off-screen picture is only as large as the region, so everything drawn into it is
    // shifted by the region's top left corner.
    grid.FillSolidRect(0, 0, region.Width(), region.Height(), kBackground);
    const int count = std::min(CountOnPage(), static_cast<int>(pageWebIds.size()));
    for (int row = FirstVisibleRow(); row <= LastVisibleRow(); ++row)
        for (int column = 0; column < m_columns; ++column) {
            const int cell = column + row * m_columns;
            CRect shown;
            if (cell < count && shown.IntersectRect(region, GetCellArea(cell)))
                PaintCell(grid, region.TopLeft(), cell, pageWebIds[static_cast<std::size_t>(cell)], downloader,
                    placeholder, refetch);
        }
    PaintRubberBand(grid, region.TopLeft());
    dc.BitBlt(region.left, region.top, region.Width(), region.Height(), &grid, 0, 0, SRCCOPY);
    // gridPicture is declared after grid and so destroyed before it; a bitmap must not be selected
    // in a DC when it is deleted.
    grid.SelectObject(oldBitmap);
    return refetch;
}

// Takes the thumbnail from the cache or, failing that, makes it from the downloaded file and
// caches it. With no download result yet the placeholder is drawn; a failed or damaged picture
// leaves the cell in the background colour.
void CWebThumbGrid::PaintCell(CDC& dc, CPoint origin, int cell, const CString& webId, CWebPicDownloader& downloader,
    CMltImageEntity* placeholder, std::vector<CString>& refetch)
{
    CRect square = GetCellRect(cell);
    square.OffsetRect(-origin.x, -origin.y);
    CMltImageEntity* thumbnail = m_pager.CachedThumbnail(webId);
    if (!thumbnail) {
        const std::optional<CString> file = downloader.DownloadedFile(webId);
        if (!file) {
            if (placeholder)
                placeholder->DrawFitted(dc, &square, FALSE);
            return;
        }
        if (file->IsEmpty()) {
            // insert reports true only for an id that was not in the set, which limits each
            // picture to one new request per page.
            if (m_refetched.insert(webId).second)
                refetch.push_back(webId);
            return;
        }
        const std::shared_ptr<const CxImage> picture = downloader.DownloadedPicture(webId);
        if (!picture) {
            // A damaged file would fail again from the cache: it goes, and the picture is fetched anew once.
            std::error_code ignored;
            // The error_code overload does not throw when the file cannot be removed, so painting
            // goes on.
            std::filesystem::remove(ToFsPath(*file), ignored);
            downloader.ForgetDownloadedFile(webId);
            if (m_refetched.insert(webId).second)
                refetch.push_back(webId);
            return;
        }
        // Every paint of the page draws the cached thumbnail again: it is cached at the size it is drawn.
        auto loaded = std::make_unique<CMltImageEntity>(FALSE);
        loaded->SetImage(picture.get());
        loaded->ShrinkToFit(&square);
        thumbnail = &m_pager.CacheThumbnail(webId, std::move(loaded));
    }
    // Cells without a thumbnail have returned by now and show no marks. The marks are drawn first,
    // so the thumbnail lies over them where they overlap, and the selection mark covers the hover
    // mark.
    if (cell == m_hoveredCell)
        DrawMark(dc, kHoverMarkBitmap, square.left - 6, square.top - 5);
    if (IsSelected(cell))
        DrawMark(dc, kSelectedMarkBitmap, square.left - 6, square.top - 5);
    thumbnail->DrawFitted(dc, &square, FALSE);
}

void CWebThumbGrid::PaintRubberBand(CDC& dc, CPoint origin) const
{
    if (!m_banding || m_pressPoint.x < 0 || m_pressPoint.y < 0 || m_bandEnd.x < 0 || m_bandEnd.y < 0)
        return;
    CRect band = NormalisedBand(m_pressPoint, m_bandEnd);
    band.OffsetRect(-origin.x, -origin.y);
    CDC fill;
    CBitmap colour;
    // A band without width or height has nothing to fill and gets only its outline.
    if (band.Width() > 0 && band.Height() > 0 && fill.CreateCompatibleDC(&dc)
        && colour.CreateCompatibleBitmap(&dc, 1, 1)) {
        CBitmap* const oldBitmap = fill.SelectObject(&colour);
        fill.FillSolidRect(0, 0, 1, 1, kRubberBandColor);
        // The single coloured pixel is stretched over the band with one constant alpha for the
        // whole area; the last 0 means the source has no alpha of its own.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, kRubberBandAlpha, 0};
        dc.AlphaBlend(band.left, band.top, band.Width(), band.Height(), &fill, 0, 0, 1, 1, blend);
        fill.SelectObject(oldBitmap);
    }
    CPen pen(PS_SOLID, 1, kRubberBandColor);
    CPen* const oldPen = dc.SelectObject(&pen);
    // Rectangle fills with the current brush, and the hollow one keeps the blended band and the
    // thumbnails visible.
    CGdiObject* const oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&band);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void CWebThumbGrid::RefetchThumbnails(CWebPicDownloader& downloader,
    const std::map<CString, WebPictureInfo>& pictureTable, const std::vector<CString>& webIds)
{
    std::vector<WebPictureInfo> pictures;
    // Ids that are not in the picture table are skipped, and if none is left the downloader is not
    // started.
    for (const CString& webId : webIds)
        if (const auto found = pictureTable.find(webId); found != pictureTable.end())
            pictures.push_back(found->second);
    if (pictures.empty())
        return;
    downloader.RefreshThumbnails(pictures);
    downloader.Start();
}
