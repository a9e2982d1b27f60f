// The naming view's grid: geometry, painting, the mouse's selection and the notifications to the dialog.

#include "MLTTrainView.h"

#include "CatalogCaches.h"
#include "DC.h"
#include "Gdi.h"
#include "UiFont.h"

namespace {

// The page height is 519, three pixels short of three rows of 174.
constexpr CFaceGridView::Geometry kNamingGeometry{
    .rowHeight = 174, .hitBandBelowThumb = 35, .dragDistance = 8, .pageHeight = 3 * 128 + 135};
constexpr COLORREF kNamingSelectionColour = RGB(0, 158, 255);
constexpr COLORREF kNameBoxColour = RGB(205, 219, 228);
constexpr COLORREF kNamingWhite = RGB(255, 255, 255);
constexpr COLORREF kNameTextColour = RGB(0, 0, 0);
// The deletion veil: white over the crop at this constant alpha, then the 32 x 32 mark.
constexpr BYTE kVeilAlpha = 218;
constexpr UINT kDeletionMarkBitmap = 466;
constexpr int kNameBoxGap = 5;
constexpr int kNameBoxHeight = 20;

} // namespace

IMPLEMENT_DYNCREATE(CMLTTrainView, CFaceGridView)

BEGIN_MESSAGE_MAP(CMLTTrainView, CFaceGridView)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(WM_NAME_DRAG_OVER, &CMLTTrainView::OnNameDragOver)
ON_MESSAGE(WM_NAME_DROP, &CMLTTrainView::OnNameDrop)
END_MESSAGE_MAP()

CMLTTrainView::CMLTTrainView() : CFaceGridView(kNamingGeometry, g_faceListLastSearchOnly)
{
    m_deletionMarks.assign(static_cast<std::size_t>(m_faceCount), 0);
}

int CMLTTrainView::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CFaceGridView::OnCreate(createStruct) == -1)
        return -1;
    if (!m_nameEdit.Create(WS_CHILD | WS_BORDER | WS_TABSTOP | ES_NOHIDESEL, CRect(0, 0, 0, 0), this, kNameEditId))
        return -1;
    m_nameEdit.SetFont(&g_uiFont);
    return 0;
}

void CMLTTrainView::ResetCellState()
{
    CFaceGridView::ResetCellState();
    // Marks belong to positions, not face ids, so old ones could fall on other faces once the list
    // has changed; every cell starts unmarked again.
    m_deletionMarks.assign(static_cast<std::size_t>(m_faceCount), 0);
}

// Gives the client position for a cell's name, with the scroll offset taken off. With four
// columns, index 5 is column 1 of row 1, so y is 174 plus the crop's height plus 20, less the
// scroll. A negative index gives (-1, -1).
CPoint CMLTTrainView::GetNamePosition(int index) const
{
    if (index < 0)
        return {-1, -1};
    const CPoint scroll = GetScrollPosition();
    return {m_cellWidth * (index % m_columns) + (m_cellWidth - m_thumbWidth) / 2 - scroll.x + 5,
        (index / m_columns) * m_rowHeight + m_thumbHeight - scroll.y + 20};
}

// Lists the ids of the faces on the rows in view. If crops are 128 high, a scroll of 45 still
// makes row 0 the first (173 / 174), while 46 makes it row 1 (174 / 174).
std::vector<int> CMLTTrainView::GetVisibleFaceIds() const
{
    const std::vector<FaceListRecord> faces = SnapshotFaceList();
    // A row counts as shown from when its crop's bottom edge is.
    const int firstRow = (GetScrollPosition().y + m_thumbHeight) / m_rowHeight;
    // Capped at the list's size, so a partly filled last page gives fewer ids and a start past the
    // end gives none.
    const std::size_t end = std::min(faces.size(), static_cast<std::size_t>((firstRow + m_visibleRows) * m_columns));
    std::vector<int> ids;
    for (std::size_t i = static_cast<std::size_t>(firstRow * m_columns); i < end; ++i)
        ids.push_back(faces[i].faceId);
    return ids;
}

// An index outside the marks counts as unmarked, so callers may pass -1 for no cell.
bool CMLTTrainView::IsMarkedForDeletion(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_deletionMarks.size() && m_deletionMarks[index];
}

std::vector<int> CMLTTrainView::GetMarkedFaceIds() const
{
    const std::vector<FaceListRecord> faces = SnapshotFaceList();
    std::vector<int> ids;
    for (std::size_t i = 0; i < faces.size() && i < m_deletionMarks.size(); ++i) {
        if (m_deletionMarks[i])
            ids.push_back(faces[i].faceId);
    }
    return ids;
}

CString CMLTTrainView::GetCellPersonName(int index) const
{
    int personId = 0;
    {
        // The person id is copied out and this lock released before the name cache is locked, so
        // the two are not held together here.
        const CFaceListReadLock lock;
        if (index < 0 || static_cast<std::size_t>(index) >= g_faceList.size())
            return {};
        personId = std::next(g_faceList.begin(), index)->personId;
    }
    const CCacheReadLock lock;
    const auto found = g_personNameById.find(personId);
    return found == g_personNameById.end() ? CString() : found->second;
}

void CMLTTrainView::NotifySelectedCount(int count)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_FACE_SELECTION_COUNT, 0, count);
}

void CMLTTrainView::DrawFace(CDC& dc, int index, const FaceListRecord& face, int x, int y)
{
    const int w = m_thumbWidth;
    const int h = m_thumbHeight;
    const CRect square(x, y, x + w, y + h);
    DrawCrop(dc, face, square);
    if (IsSelected(index))
        DrawSelectionFrame(dc, x, y, kNamingSelectionColour);

    const int n = y + h + kNameBoxGap;
    CPen namePen(PS_SOLID, 1, kNameBoxColour);
    CPen* oldPen = dc.SelectObject(&namePen);
    dc.MoveTo(x, n);
    dc.LineTo(x + w - 1, n);
    dc.LineTo(x + w - 1, n + kNameBoxHeight - 1);
    dc.LineTo(x, n + kNameBoxHeight - 1);
    dc.LineTo(x, n);
    dc.SelectObject(oldPen);

    if (IsMarkedForDeletion(index)) {
        CDC veil;
        veil.CreateCompatibleDC(&dc);
        CBitmap white;
        white.CreateCompatibleBitmap(&dc, w, h);
        CBitmap* oldVeil = veil.SelectObject(&white);
        veil.FillSolidRect(0, 0, w, h, kNamingWhite);
        // At 218 of 255 the white covers about 85 per cent, so the crop still shows faintly. The
        // last field is 0, so only this constant alpha counts.
        dc.AlphaBlend(x, y, w, h, &veil, 0, 0, w, h, BLENDFUNCTION{AC_SRC_OVER, 0, kVeilAlpha, 0});
        CBitmap mark;
        if (mark.LoadBitmap(kDeletionMarkBitmap)) {
            const CSize size = mark.GetBitmapDimension();
            veil.SelectObject(&mark);
            dc.TransparentBlt(x, y, size.cx, size.cy, &veil, 0, 0, size.cx, size.cy, kNamingWhite);
        }
        // A bitmap still selected into a device context cannot be deleted, so the first one goes
        // back before the mark and the white bitmap are destroyed.
        veil.SelectObject(oldVeil);
        return;
    }
    // The lambda ends the cache lock before any text is drawn.
    const CString name = [personId = face.personId] {
        const CCacheReadLock lock;
        const auto found = g_personNameById.find(personId);
        return found == g_personNameById.end() ? CString() : found->second;
    }();
    if (name.IsEmpty())
        return;
    CFont* oldFont = dc.SelectObject(&g_uiFont);
    dc.SetTextColor(kNameTextColour);
    dc.SetBkColor(kNamingWhite);
    dc.TextOut(x + 2, n + 2, name);
    dc.SelectObject(oldFont);
}

void CMLTTrainView::OnLButtonDown(UINT flags, CPoint point)
{
    m_pressPoint = point;
    const int index = HitTest(point.x, point.y);
    if (index < 0) {
        CommitBesideFaces();
        m_pressedIndex = -1;
        return;
    }
    m_pressedIndex = index;
    if (IsMarkedForDeletion(index))
        return;
    // Pressing a face that is already selected keeps the multiple selection alive for a drag;
    // pressing an unselected one ends it.
    if (!IsSelected(index))
        m_multiSelect = 0;
    // The toggle waits for the release. The flags must match exactly, so Shift held along with
    // Ctrl does not count as Ctrl.
    if (flags == (MK_LBUTTON | MK_CONTROL) || m_multiSelect) {
        Repaint();
        return;
    }
    PressFace(index);
    Repaint();
}

// Settles the selection: beside the faces it is emptied, with Ctrl the face is toggled, and
// otherwise that face alone stays selected. The button-up flags no longer hold MK_LBUTTON, so they
// are compared with MK_CONTROL alone.
void CMLTTrainView::OnLButtonUp(UINT flags, CPoint point)
{
    const int index = HitTest(point.x, point.y);
    if (index < 0) {
        m_multiSelect = 0;
        ClearSelection();
        m_selectedCount = 0;
        NotifySelectedCount(0);
        m_editCell = -1;
        HideNameEdit();
    } else if (flags == MK_CONTROL) {
        HideNameEdit();
        m_multiSelect = 1;
        if (!IsMarkedForDeletion(m_pressedIndex)) {
            const bool select = !IsSelected(index);
            SetSelected(index, select);
            // From two selected faces, a Ctrl release on a third makes three, and another on the
            // same face makes two again.
            m_selectedCount += select ? 1 : -1;
            NotifySelectedCount(m_selectedCount);
        }
    } else {
        m_multiSelect = 0;
        SelectOnly(index);
        // The count keeps what the press set.
        NotifySelectedCount(1);
    }
    Repaint();
}

void CMLTTrainView::OnMouseMove(UINT flags, CPoint point)
{
    if (m_pressedIndex >= 0 || m_multiSelect)
        StartDragWhenFar(flags, point, m_pressedIndex);
}

std::vector<TestControlItem> CMLTTrainView::GetTestControlItems(bool selectedOnly) const
{
    const std::vector<FaceListRecord> faces = SnapshotFaceList();
    CRect client;
    GetClientRect(&client);
    std::vector<TestControlItem> items;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const int index = static_cast<int>(i);
        if (selectedOnly && !IsSelected(index))
            continue;
        CString name = GetCellPersonName(index);
        // A face without a name goes by its id, such as #17.
        if (name.IsEmpty())
            name.Format(u"#%d", faces[i].faceId);
        const CPoint corner = CropCorner(index);
        CRect square(corner.x, corner.y, corner.x + m_thumbWidth, corner.y + m_thumbHeight);
        CRect shown;
        // A face scrolled out of view stays in the result with an empty rectangle; one partly in
        // view gets only its shown part.
        if (!shown.IntersectRect(square, client))
            shown.SetRectEmpty();
        items.push_back({name, shown, IsSelected(index)});
    }
    return items;
}
