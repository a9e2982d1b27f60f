/*
 * Drives the tab control and the property sheet with made-up mouse, key and command messages and
 * checks what reaches the parent window or the pages. The tab test records notification codes in
 * the parent, which can also veto a change. The sheet tests share one list of strings into which
 * both recording pages write, so the order of calls across pages is checked as well as their
 * number. Tests clear that list before a step when they want that step's calls alone. The last
 * test fills a list on the second page and saves a screenshot.
 */
#include "PropertySheet.h"
#include "GuiTestSupport.h"
#include "ListCtrl.h"
#include "TabCtrl.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::SendKey;
using mlt::test::SendMouse;

// Tells the tab control's notifications, and refuses a change when told to.
class CTabParent : public CWnd {
public:
    std::vector<UINT> codes;
    bool refuse = false;

protected:
    // A nonzero result vetoes TCN_SELCHANGING, so it is 1 just for that code while refuse is set
    // and 0 for the rest. The code is recorded first, so a refused change still leaves its trace.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
        codes.push_back(code);
        *result = code == TCN_SELCHANGING && refuse;
        return TRUE;
    }
};

TEST(TabCtrl, ClicksAndArrowsChangeTheTabWithTheParentsConsent)
{
    CTabParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 3));
    for (const char16_t* title : {u"常规", u"Exif", u"文件夹"})
        tab.InsertItem(tab.GetItemCount(), title);
    EXPECT_EQ(3, tab.GetItemCount());
    EXPECT_EQ(0, tab.GetCurSel());
    // SetCurSel returns the tab selected before: 0, which became current without any call when the
    // first item was inserted.
    EXPECT_EQ(0, tab.SetCurSel(2));
    EXPECT_TRUE(parent.codes.empty()) << "the program's change is not told";

    CRect first;
    ASSERT_TRUE(tab.GetItemRect(0, &first));
    TCHITTESTINFO hit{first.CenterPoint(), 0};
    EXPECT_EQ(0, tab.HitTest(&hit));
    EXPECT_EQ(TCHT_ONITEMLABEL, hit.flags);
    // Tab 2 is current here, so clicking tab 0 is a real change and brings both selection codes
    // before the click.
    SendMouse(tab, Mouse::LeftDown, first.CenterPoint());
    SendMouse(tab, Mouse::LeftUp, first.CenterPoint());
    EXPECT_EQ(0, tab.GetCurSel());
    EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}), parent.codes);

    parent.codes.clear();
    parent.refuse = true;
    SendKey(tab, VK_RIGHT);
    EXPECT_EQ(0, tab.GetCurSel()) << "refused";
    parent.refuse = false;
    SendKey(tab, VK_RIGHT);
    EXPECT_EQ(1, tab.GetCurSel());

    // FALSE turns the control's rectangle into the display area, TRUE goes the other way. Since
    // bottom is exclusive, a top equal to first.bottom already counts as below the tabs.
    CRect area(0, 0, 300, 200);
    tab.AdjustRect(FALSE, &area);
    EXPECT_GT(area.top, first.bottom - 1) << "the display area lies below the tabs";
    tab.AdjustRect(TRUE, &area);
    EXPECT_EQ(CRect(0, 0, 300, 200), area) << "and back";
}

// A page that records what the sheet tells it.
class CRecordingPage : public CPropertyPage {
public:
    // Keeps a reference to the caller's list, which must therefore outlive the page.
    CRecordingPage(const DialogTemplate* dialog, std::string name, std::vector<std::string>& calls)
        : CPropertyPage(dialog),
          m_name(std::move(name)),
          m_calls(calls)
    {}

    bool keep = false;

    BOOL OnSetActive() override
    {
        m_calls.push_back(m_name + " shown");
        return CPropertyPage::OnSetActive();
    }
    // Records the call even when it refuses; returning FALSE makes the sheet stay on this page.
    BOOL OnKillActive() override
    {
        m_calls.push_back(m_name + " left");
        return !keep;
    }
    BOOL OnApply() override
    {
        m_calls.push_back(m_name + " applied");
        return CPropertyPage::OnApply();
    }
    void OnReset() override { m_calls.push_back(m_name + " reset"); }

private:
    std::string m_name;
    std::vector<std::string>& m_calls;
};

const DialogItemTemplate kFileItems[] = {
    {1567, u"Static", u"文件名称:", 0, WS_CHILD | WS_VISIBLE, 0, 8, 10, 50, 10},
    {1568, u"Static", u"IMG_0001.jpg", 0, WS_CHILD | WS_VISIBLE, 0, 62, 10, 120, 10},
    {1569, u"Static", u"大小:", 0, WS_CHILD | WS_VISIBLE, 0, 8, 26, 50, 10},
    {1570, u"Static", u"1.46 MB (1,536,000 字节)", 0, WS_CHILD | WS_VISIBLE, 0, 62, 26, 120, 10},
};
const DialogTemplate kFilePage{96, WS_CHILD, 0, 0, 0, 200, 160, u"常规", u"宋体", 9, kFileItems};

// The list has the page's full size, 200 by 160. The picture test finds it by its id, 1632.
const DialogItemTemplate kExifItems[] = {
    {1632, u"SysListView32", u"", 0, WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, 0, 0, 0, 200, 160},
};
const DialogTemplate kExifPage{97, WS_CHILD, 0, 0, 0, 200, 160, u"Exif", u"宋体", 9, kExifItems};

class PropertySheetTest : public ::testing::Test {
protected:
    // Declaration order matters: the pages bind to calls, and the sheet is given pointers to the
    // pages, so the sheet is destroyed first and the list last.
    std::vector<std::string> calls;
    CRecordingPage file{&kFilePage, "file", calls};
    CRecordingPage exif{&kExifPage, "exif", calls};
    CPropertySheet sheet{u"属性"};

    void SetUp() override
    {
        sheet.AddPage(&file);
        sheet.AddPage(&exif);
    }
    void TearDown() override
    {
        if (sheet.GetSafeHwnd())
            sheet.DestroyWindow();
    }

    // A failed ASSERT leaves just this helper, not the test that called it.
    void ClickTab(int index)
    {
        CRect tab;
        ASSERT_TRUE(sheet.GetTabControl()->GetItemRect(index, &tab));
        SendMouse(*sheet.GetTabControl(), Mouse::LeftDown, tab.CenterPoint());
        SendMouse(*sheet.GetTabControl(), Mouse::LeftUp, tab.CenterPoint());
    }
};

TEST_F(PropertySheetTest, PagesLieOnTheTabsAndAreToldWhenShownAndLeft)
{
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(std::vector<std::string>{"file shown"}, calls);
    EXPECT_EQ(2, sheet.GetTabControl()->GetItemCount());
    EXPECT_TRUE(file.IsWindowVisible());
    EXPECT_FALSE(exif.IsWindowVisible());
    CRect page;
    file.GetWindowRect(&page);
    CRect tab;
    sheet.GetTabControl()->GetWindowRect(&tab);
    // The intersection equals the page only if no part of the page sticks out of the tab control.
    CRect inside = page;
    inside.IntersectRect(page, tab);
    EXPECT_EQ(page, inside) << "the page lies within the tab control";

    calls.clear();
    ClickTab(1);
    EXPECT_EQ((std::vector<std::string>{"file left", "exif shown"}), calls);
    EXPECT_EQ(&exif, sheet.GetActivePage());
    EXPECT_TRUE(exif.IsWindowVisible());
    EXPECT_FALSE(file.IsWindowVisible());

    calls.clear();
    // The refusal must stop the whole change: file is not told it is shown, and both the sheet's
    // index and the tab's selection stay at 1.
    exif.keep = true;
    ClickTab(0);
    EXPECT_EQ(std::vector<std::string>{"exif left"}, calls) << "the page kept itself";
    EXPECT_EQ(1, sheet.GetActiveIndex());
    EXPECT_EQ(1, sheet.GetTabControl()->GetCurSel());
}

TEST_F(PropertySheetTest, ApplyWorksForChangedPagesAndOkAppliesEveryPage)
{
    ASSERT_TRUE(sheet.Create());
    CWnd* apply = sheet.GetDlgItem(0x3021);
    ASSERT_NE(nullptr, apply);
    EXPECT_FALSE(apply->IsWindowEnabled());
    exif.SetModified();
    EXPECT_TRUE(apply->IsWindowEnabled());
    calls.clear();
    // The active page is asked to let go first, although it has no changes; then only the modified
    // page is applied.
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(0x3021, BN_CLICKED), reinterpret_cast<LPARAM>(apply->GetSafeHwnd()));
    EXPECT_EQ((std::vector<std::string>{"file left", "exif applied"}), calls);
    EXPECT_FALSE(apply->IsWindowEnabled());

    calls.clear();
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ((std::vector<std::string>{"file reset", "exif reset"}), calls);
}

TEST_F(PropertySheetTest, AModalSheetEndsWithOk)
{
    // Must be set up before DoModal, which does not return until the sheet is ended.
    const mlt::test::CDialogAnswer ok = mlt::test::ClickOnce(IDOK);
    EXPECT_EQ(IDOK, sheet.DoModal());
    // Neither page was modified, yet OK applies both, unlike the apply button.
    EXPECT_EQ((std::vector<std::string>{"file shown", "file left", "file applied", "exif applied"}), calls);
}

TEST_F(PropertySheetTest, APictureOfAPropertySheet)
{
    ASSERT_TRUE(sheet.Create());
    CListCtrl list;
    // The page has not been shown yet, so this relies on Create having built its controls already.
    ASSERT_TRUE(list.SubclassDlgItem(1632, &exif));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list.InsertColumn(0, u"名称", LVCFMT_LEFT, 130);
    CRect client;
    list.GetClientRect(&client);
    // 130 plus the client width less 135 leaves 5 pixels spare, so the columns fit without a
    // horizontal scroll bar.
    list.InsertColumn(1, u"EXIF信息", LVCFMT_LEFT, client.Width() - 135);
    const char16_t* rows[][2] = {{u"相机制造商", u"Mirelto"}, {u"照相机型号", u"M-100"},
        {u"拍摄时间", u"2007:08:15 10:12:01"}, {u"焦距", u"7.40 mm"}, {u"分辨率", u"3264 * 2448"}};
    for (int row = 0; row < 5; ++row) {
        list.InsertItem(row, rows[row][0]);
        list.SetItemText(row, 1, rows[row][1]);
    }
    sheet.SetActivePage(&exif);
    mlt::test::SaveScreenshot(sheet, "property_sheet");
    EXPECT_EQ(5, list.GetItemCount());
    CRect inside;
    // GetWindowRect gives the buttons in screen coordinates, so the client area is converted to
    // match.
    sheet.GetClientRect(&inside);
    sheet.ClientToScreen(&inside);
    for (const int id : {IDOK, IDCANCEL, 0x3021}) {
        CRect button;
        sheet.GetDlgItem(id)->GetWindowRect(&button);
        CRect shown;
        shown.IntersectRect(button, inside);
        EXPECT_EQ(button, shown) << "button " << id << " lies within the sheet's frame";
    }
    // The list object dies at the end of this test, but its window lives until TearDown, so the
    // two must be parted here.
    list.UnsubclassWindow();
}

} // namespace
