/*
 * Shows the person names as rows of a static control and keeps list and catalogue together when a
 * name is added or deleted. The constructor copies the names from the person cache; after that,
 * painting and name lookup work on this sorted copy, while RowAt limits the rows by the cache's
 * count. RowAt turns a point into a row counted from the first visible one, and NameOfRow adds the
 * scroll offset to find the name. Mouse moves set the hot row and repaint at once, and the paint
 * clears it again. Changes go to the catalogue first and reach the list only when it accepted
 * them.
 */
#include "NameListStatic.h"

#include "CatalogCaches.h"
#include "DC.h"
#include "MessageDlg.h"
#include "OffscreenDC.h"
#include "PictureCatalog.h"
#include "StringTable.h"
#include "UiFont.h"

#include <algorithm>

namespace {

constexpr COLORREF kBackground = RGB(247, 247, 247);
constexpr COLORREF kPictureKey = RGB(255, 0, 255);
constexpr UINT kPersonPictureId = 762;
constexpr UINT kHotRowBitmapId = 837;
constexpr UINT kNameExistsText = 41304;
constexpr UINT kConfirmDeleteText = 41305;
constexpr int kBandColumn = 14;
constexpr int kMargin = 10;
constexpr int kDeleteColumnWidth = 14;
constexpr int kPictureSize = 16;
constexpr int kMessageBoxOk = 0;
constexpr int kMessageBoxOkCancel = 4;
constexpr int kAnswerOk = 6;

int PersonCount()
{
    const CCacheReadLock lock;
    return static_cast<int>(g_personRecords.size());
}

} // namespace

BEGIN_MESSAGE_MAP(CNameListStatic, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CNameListStatic::CNameListStatic()
{
    {
        // The lock is held for the copy alone; sorting works on the list's own names.
        const CCacheReadLock lock;
        for (const PersonRecord& person : g_personRecords)
            m_names.push_back(person.name);
    }
    SortNames();
}

void CNameListStatic::SortNames()
{
    // Plain code-unit order, stable: capitals before small letters, Latin before Chinese.
    std::stable_sort(m_names.begin(), m_names.end(),
        [](const CString& a, const CString& b) { return std::u16string_view(a) < std::u16string_view(b); });
}

// RDW_UPDATENOW paints before the call returns, so a hot row set just before it is drawn and used
// up here.
void CNameListStatic::RedrawNow()
{
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Rows start below a margin of 10 and are 25 high: y = 60 gives (60 - 10) / 25 = row 2. With 20
// persons and 5 rows scrolled away, rows 0 to 14 hold names and higher ones give -1.
int CNameListStatic::RowAt(CPoint point)
{
    if (point.x < kMargin || point.x > m_nameAreaWidth + kMargin || point.y - kMargin <= 0)
        return -1;
    const int row = (point.y - kMargin) / kRowHeight;
    m_hotRow = row;
    CRect client;
    GetClientRect(&client);
    if (row > client.Height() / kRowHeight || row >= PersonCount() - m_firstVisibleRow)
        return -1;
    return row;
}

// The name part runs from x = 10 to 161, which is the area width of 175 less the delete column of
// 14.
bool CNameListStatic::IsOverName(CPoint point)
{
    if (point.y - kMargin <= 0 || point.x < kMargin || point.x > m_nameAreaWidth - kDeleteColumnWidth)
        return false;
    return RowAt(point) >= 0;
}

bool CNameListStatic::IsOverDeleteButton(CPoint point) const
{
    // Covers x from 161 to 185. The height counts the names without looking up a row: 3 names
    // reach down to y = 89, slightly below the last row's end, so a hit here may have no name
    // under it.
    return point.x >= m_nameAreaWidth - kDeleteColumnWidth && point.x <= m_nameAreaWidth + kMargin
        && point.y <= static_cast<int>(m_names.size()) * kRowHeight + kDeleteColumnWidth;
}

// The reference is to m_currentName, which the next call overwrites; a caller that needs the name
// longer must copy it.
CString& CNameListStatic::NameOfRow(int row)
{
    const std::size_t index = static_cast<std::size_t>(m_firstVisibleRow) + static_cast<std::size_t>(row);
    // The sign of row is tested separately: with 5 rows scrolled away, row -1 would otherwise wrap
    // round to index 4 and return a hidden name.
    m_currentName = row < 0 || index >= m_names.size() ? CString() : m_names[index];
    return m_currentName;
}

void CNameListStatic::HighlightAt(int x, int y)
{
    // Only y is shifted between dialog and list: y = 219 in the dialog is 60 here, which is row 2.
    const int row = RowAt(CPoint(x, y - kOwnerTop));
    if (row < 0)
        return;
    m_hotRow = row;
    RedrawNow();
}

std::vector<TestControlItem> CNameListStatic::GetTestControlItems(bool selectedOnly) const
{
    CRect client;
    GetClientRect(&client);
    std::vector<TestControlItem> items;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        const int row = static_cast<int>(i) - m_firstVisibleRow;
        const bool selected = row == m_hotRow;
        if (selectedOnly && !selected)
            continue;
        // The pixels RowAt gives the row, short of the delete column.
        const int top = kMargin + 1 + row * kRowHeight;
        // Row 0 gets the pixels 11 to 34, since RowAt rejects y = 10 and gives y = 35 to row 1.
        CRect name(kMargin, top, m_nameAreaWidth - kDeleteColumnWidth, top + kRowHeight - 1);
        // A name scrolled out of view stays in the result with an empty rectangle.
        if (row < 0 || name.bottom > client.bottom)
            name.SetRectEmpty();
        items.push_back({m_names[i], name, selected});
    }
    return items;
}

CString& CNameListStatic::GetNameAt(int x, int y)
{
    return NameOfRow(RowAt(CPoint(x, y - kOwnerTop)));
}

void CNameListStatic::ScrollDown()
{
    // Stops when the last name is on the last of the 17 rows: 20 names scroll to a first row of 3
    // at most.
    if (m_firstVisibleRow + kVisibleRows < static_cast<int>(m_names.size())) {
        ++m_firstVisibleRow;
        RedrawNow();
    }
}

void CNameListStatic::ScrollUp()
{
    if (m_firstVisibleRow > 0)
        --m_firstVisibleRow;
    RedrawNow();
}

void CNameListStatic::AddName(const CString& name)
{
    if (name.IsEmpty() || !g_mainCatalog)
        return;
    PersonRecord person;
    person.name = name;
    const int result = g_mainCatalog->AddPerson(person);
    // The list changes only when the person was created. Results other than these two leave it as
    // it was, without a message.
    if (result == CPictureCatalog::kNodeAdded) {
        m_names.push_back(name);
        SortNames();
        RedrawNow();
    } else if (result == CPictureCatalog::kNodeNameTaken) {
        ShowMessageBox(LoadStringResource(kNameExistsText), kMessageBoxOk, false);
    }
}

// The name must not refer to an element of m_names, because it is still used after the erase;
// OnLButtonDown passes a copy.
void CNameListStatic::RemoveName(const CString& name)
{
    PersonRecord person;
    person.name = name;
    {
        const CCacheReadLock lock;
        const auto found = g_personIdByName.find(name);
        // A name missing from the cache goes to the catalogue with id 0.
        person.personId = found == g_personIdByName.end() ? 0 : found->second;
    }
    // A person the catalogue keeps (a full disk, a read-only file) keeps its name in the list.
    if (!g_mainCatalog || g_mainCatalog->DeletePerson(person) != 1)
        return;
    // Told after the catalogue has deleted the person, while the name is still in m_names;
    // ClearNameEdit follows once it is gone.
    if (m_removalListener)
        m_removalListener->NotifyPersonRemoved(person);
    if (const auto found = std::find(m_names.begin(), m_names.end(), name); found != m_names.end())
        m_names.erase(found);
    if (m_removalListener)
        m_removalListener->ClearNameEdit(name);
    SortNames();
    RedrawNow();
}

void CNameListStatic::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    COffscreenDC dc(&paint, client);
    CFont* oldFont = g_uiFont.GetSafeHandle() ? dc.SelectObject(&g_uiFont) : nullptr;
    dc.FillSolidRect(&client, kBackground);
    dc.SetBkColor(kBackground);
    // The strip bitmap holds three parts side by side. One pixel column of it is stretched over
    // the full width as the band, the middle part is the normal delete button and the left part
    // the one under the mouse.
    if (m_hotRow >= 0) {
        CBitmap strip;
        strip.LoadBitmap(kHotRowBitmapId);
        BITMAP info{};
        strip.GetBitmap(&info);
        CDC source;
        source.CreateCompatibleDC(&dc);
        CBitmap* oldStrip = source.SelectObject(&strip);
        // For row 2 the band starts at y = 62, the picture at 64 and the text at 66.
        const int top = m_hotRow * kRowHeight + 12;
        const int third = info.bmWidth / 3;
        const int buttonLeft = client.Width() - 36;
        dc.StretchBlt(0, top, client.Width(), info.bmHeight, &source, kBandColumn, 0, 1, info.bmHeight, SRCCOPY);
        dc.BitBlt(buttonLeft, top, third, info.bmHeight, &source, third, 0, SRCCOPY);
        // Without this the text would paint its background colour over the band.
        dc.SetBkMode(TRANSPARENT);
        DrawRows(dc);
        if (m_overDelete)
            dc.BitBlt(buttonLeft, top, third, info.bmHeight, &source, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // before strip is destroyed.
        source.SelectObject(oldStrip);
        // The band shows only in the paint that follows a mouse move or HighlightAt.
        m_hotRow = -1;
    } else {
        DrawRows(dc);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CNameListStatic::DrawRows(CDC& dc)
{
    // Loaded by the first paint and kept for later ones.
    if (!m_personPicture.GetSafeHandle())
        m_personPicture.LoadBitmap(kPersonPictureId);
    CDC pictures;
    pictures.CreateCompatibleDC(&dc);
    CBitmap* old = pictures.SelectObject(&m_personPicture);
    // Runs to the end of the list; rows below the client area are clipped.
    for (std::size_t i = static_cast<std::size_t>(m_firstVisibleRow); i < m_names.size(); ++i) {
        const int row = static_cast<int>(i) - m_firstVisibleRow;
        dc.TransparentBlt(7, row * kRowHeight + 14, kPictureSize, kPictureSize, &pictures, 0, 0, kPictureSize,
            kPictureSize, kPictureKey);
        dc.TextOut(27, row * kRowHeight + 16, m_names[i]);
    }
    pictures.SelectObject(old);
}

BOOL CNameListStatic::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area, so erasing first would only add flicker.
    return TRUE;
}

void CNameListStatic::OnMouseMove(UINT flags, CPoint point)
{
    if (m_hotTracking) {
        m_hotRow = RowAt(point);
        // Off the rows the old value stays, but without a hot row it is not drawn.
        if (m_hotRow >= 0)
            m_overDelete = IsOverDeleteButton(point);
    }
    RedrawNow();
    CStatic::OnMouseMove(flags, point);
}

void CNameListStatic::OnLButtonDown(UINT flags, CPoint point)
{
    // Tested before the name part, since both include x = 161 and the button wins there.
    if (IsOverDeleteButton(point)) {
        if (ShowMessageBox(LoadStringResource(kConfirmDeleteText), kMessageBoxOkCancel, false) == kAnswerOk) {
            // Below the last name there is nobody to delete.
            const CString name = NameOfRow(RowAt(point));
            if (!name.IsEmpty())
                RemoveName(name);
        }
    } else if (IsOverName(point)) {
        // Called to fill m_currentName, whose address goes to the parent. SendMessage returns
        // after the parent is done, so the local point may be passed by address too.
        NameOfRow(RowAt(point));
        if (CWnd* parent = GetParent())
            parent->SendMessage(
                WM_NAME_CLICKED, reinterpret_cast<WPARAM>(&m_currentName), reinterpret_cast<LPARAM>(&point));
    }
    CStatic::OnLButtonDown(flags, point);
}
