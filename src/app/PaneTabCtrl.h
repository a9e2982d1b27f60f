#pragma once
// The main window's left tab control: a tab for each pane page, with the page's picture and caption, over a
// display area in which the selected page shows and the others hide. A page changes by a click on its tab or
// by SelectPage; the parent hears of the user's changes (TCN_SELCHANGE) as of any tab control's.

#include "Gdi.h"
#include "ImageList.h"
#include "MainFrameView.h"
#include "TabCtrl.h"
#include "TestControlItems.h"

#include <vector>

constexpr int kLeftPageCount = 5;
// The pictures of the left pages, loaded at start-up.
extern CBitmap g_tabBitmaps[kLeftPageCount];
// Loads g_tabBitmaps from the program's resources; FALSE when one is missing.
BOOL LoadTabBitmaps();
void FreeTabBitmaps();

class CPaneTabCtrl : public CTabCtrl, public ITestControlItems {
public:
    // Inserts a tab for the page, a child of this control, and hides the page, unless it is the first page: that
    // one becomes the selected page and shows. The tab's index, or -1.
    int InsertPage(int index, const CString& text, CWnd& page, CBitmap& picture);
    // Selects the tab and shows its page alone; the tab selected before, or -1 for an index that is no tab.
    int SelectPage(int index);
    CWnd* GetPage(int index) const;
    // ITestControlItems: the tabs by caption, with their places.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;

protected:
    void OnSize(UINT type, int cx, int cy);
    BOOL OnSelChange(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    // Places the selected page over the display area and hides the others.
    void ShowSelectedPage();

    std::vector<CWnd*> m_pages;
    CImageList m_pictures;
};
