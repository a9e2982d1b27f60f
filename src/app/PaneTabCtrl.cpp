/*
 * Keeps a tab control and the windows behind its tabs in step: the selected tab's page fills the
 * display area and the others are hidden. Inserting a page, selecting one, resizing and a click on
 * a tab all end in ShowSelectedPage, which does the placing. The page list runs parallel to the
 * tabs by index and only points to the pages, so they must outlive their use here.
 */
#include "PaneTabCtrl.h"

#include "MessageMap.h"

#include <iterator>

namespace {

constexpr UINT kTabBitmapIds[kLeftPageCount] = {601, 592, 602, 603, 106};
constexpr int kPictureSide = 16;
// Pixels of this colour become transparent when a picture joins the image list.
constexpr COLORREF kPictureKey = RGB(255, 0, 255);

} // namespace

CBitmap g_tabBitmaps[kLeftPageCount];

BOOL LoadTabBitmaps()
{
    BOOL loaded = TRUE;
    // The load stands before the && so that one failure does not stop the remaining bitmaps from
    // loading.
    for (int page = 0; page < kLeftPageCount; ++page)
        loaded = g_tabBitmaps[page].LoadBitmap(kTabBitmapIds[page]) && loaded;
    return loaded;
}

void FreeTabBitmaps()
{
    for (CBitmap& bitmap : g_tabBitmaps)
        bitmap.DeleteObject();
}

BEGIN_MESSAGE_MAP(CPaneTabCtrl, CTabCtrl)
ON_WM_SIZE()
ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, &CPaneTabCtrl::OnSelChange)
END_MESSAGE_MAP()

int CPaneTabCtrl::InsertPage(int index, const CString& text, CWnd& page, CBitmap& picture)
{
    if (!m_pictures.GetSafeHandle()) {
        m_pictures.Create(kPictureSide, kPictureSide, ILC_COLOR24 | ILC_MASK, kLeftPageCount, 1);
        SetImageList(&m_pictures);
    }
    // Without a loaded bitmap the tab gets -1, meaning no picture, and still shows its text.
    const int image = picture.GetSafeHandle() ? m_pictures.Add(&picture, kPictureKey) : -1;
    const LONG inserted = InsertItem(TCIF_TEXT | TCIF_IMAGE, index, text, image, 0);
    if (inserted < 0)
        return -1;
    // Inserted at the position the control reports: a page put at 1 moves the old pages 1 and 2 to
    // 2 and 3, as the tabs do.
    m_pages.insert(m_pages.begin() + inserted, &page);
    if (m_pages.size() == 1)
        SetCurSel(0);
    ShowSelectedPage();
    return inserted;
}

std::vector<TestControlItem> CPaneTabCtrl::GetTestControlItems(bool selectedOnly) const
{
    std::vector<TestControlItem> items;
    const int selected = GetCurSel();
    for (int index = 0; index < GetItemCount(); ++index) {
        if (selectedOnly && index != selected)
            continue;
        // Holds 63 characters and the terminator; longer tab texts are cut.
        char16_t text[64] = {};
        TCITEM info{TCIF_TEXT, 0, 0, text, static_cast<int>(std::size(text)), 0, 0};
        TestControlItem item;
        if (GetItem(index, &info))
            item.text = text;
        GetItemRect(index, &item.rect);
        item.selected = index == selected;
        items.push_back(item);
    }
    return items;
}

int CPaneTabCtrl::SelectPage(int index)
{
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return -1;
    // Setting the selection in code sends no change notification, so the page is switched
    // explicitly afterwards.
    const int before = SetCurSel(index);
    ShowSelectedPage();
    return before;
}

CWnd* CPaneTabCtrl::GetPage(int index) const
{
    return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[index] : nullptr;
}

void CPaneTabCtrl::OnSize(UINT type, int cx, int cy)
{
    CTabCtrl::OnSize(type, cx, cy);
    ShowSelectedPage();
}

BOOL CPaneTabCtrl::OnSelChange(NMHDR*, LRESULT*)
{
    ShowSelectedPage();
    // FALSE lets the notification go on to the parent window.
    return FALSE;
}

void CPaneTabCtrl::ShowSelectedPage()
{
    CRect area;
    GetClientRect(&area);
    AdjustRect(FALSE, &area);
    const int selected = GetCurSel();
    for (int index = 0; index < static_cast<int>(m_pages.size()); ++index) {
        CWnd& page = *m_pages[index];
        if (!page.GetSafeHwnd())
            continue;
        if (index == selected) {
            page.SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            page.ShowWindow(SW_SHOW);
        } else {
            page.ShowWindow(SW_HIDE);
        }
    }
}
