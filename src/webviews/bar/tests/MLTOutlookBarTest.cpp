/*
 * Drives real bar windows with mouse messages and checks which folder is selected, which page is
 * visible and which bitmap strip a header shows. Each test creates a bar, has Fill put it with
 * four folders under the fixture's parent window, and then works on the headers. The derived bar
 * posts its news of a click, so the parent records it only once messages are pumped. The first two
 * tests pin down how the toolkit's own bar behaves, and the later ones show where the derived bar
 * departs from it.
 */
#include "MLTOutlookBar.h"

#include "DC.h"
#include "GuiTestSupport.h"
#include "MessageMap.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::PumpFor;
using mlt::test::SendMouse;

// The left panel's part: it hears the bar's clicks and, when asked to, shows the clicked folder's page.
class CBarParent : public CWnd {
public:
    std::vector<LPARAM> m_clicked;
    // Null leaves the bar's selection alone, which lets a test see what the bar does without the
    // parent's help. The pointer is not owned, so the bar must live as long as clicks are pumped.
    CXTOutBarCtrl* m_switchOnClick = nullptr;

protected:
    LRESULT OnFolderClicked(WPARAM, LPARAM folder)
    {
        m_clicked.push_back(folder);
        if (m_switchOnClick)
            m_switchOnClick->SetSelFolder(static_cast<int>(folder));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarParent, CWnd)
ON_MESSAGE(CMLTOutlookBar::kFolderClickedMessage, &CBarParent::OnFolderClicked)
END_MESSAGE_MAP()

constexpr int kFolders = 4;
// Written out again because the bar's own table is local to its source file; entry i must stay the
// bitmap of folder i.
constexpr UINT kBarBitmaps[kFolders] = {791, 790, 789, 788};

class OutlookBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent has to be visible itself, since IsWindowVisible is false for a page as soon
        // as one of its ancestors is hidden.
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 220, 400), nullptr, 0));
    }

    // A bar of four folders whose pages are plain windows.
    void Fill(CXTOutBarCtrl& bar)
    {
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 220, 400), &m_parent, 1106, 0x1FC));
        bar.SetBackColor(RGB(234, 237, 244));
        const char16_t* names[kFolders] = {u"infomation", u"friend", u"album", u"space"};
        for (int i = 0; i < kFolders; ++i) {
            auto& page = m_pages.emplace_back(std::make_unique<CWnd>());
            // Created without WS_VISIBLE, so a page that ShownPage finds was shown by the bar and
            // not by this setup.
            ASSERT_TRUE(page->Create(nullptr, nullptr, WS_CHILD, CRect(), &bar, 0xE900 + i));
            EXPECT_EQ(i, bar.AddFolderBar(names[i], page.get()));
        }
    }

    static CPoint HeaderCentre(const CXTOutBarCtrl& bar, int index)
    {
        CRect header;
        EXPECT_TRUE(bar.GetFolderRect(index, header));
        return header.CenterPoint();
    }

    static void Click(CXTOutBarCtrl& bar, CPoint point)
    {
        SendMouse(bar.GetSafeHwnd(), Mouse::LeftDown, point);
        SendMouse(bar.GetSafeHwnd(), Mouse::LeftUp, point);
        // Sending the two messages runs only the bar's handlers; the posted click reaches the
        // parent in this pumping, so callers can check the parent straight after.
        PumpFor(50);
    }

    // The folder whose page shows, -1 when none does.
    int ShownPage() const
    {
        int shown = -1;
        for (int i = 0; i < kFolders; ++i) {
            if (m_pages[i]->IsWindowVisible())
                shown = shown < 0 ? i : -2;
        }
        return shown;
    }

    // The colour of a bitmap's pixel.
    static COLORREF BitmapPixel(UINT id, int x, int y)
    {
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.LoadBitmap(id));
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap* previous = memory.SelectObject(&bitmap);
        const COLORREF colour = memory.GetPixel(x, y);
        // GDI does not delete a bitmap that is still selected into a device context, so it is
        // taken out before both objects go.
        memory.SelectObject(previous);
        return colour;
    }

    static int StripHeight(UINT id)
    {
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.LoadBitmap(id));
        BITMAP info{};
        bitmap.GetBitmap(&info);
        return info.bmHeight / 4;
    }

    // Whether the header shows the strip of its bitmap: a few pixels of its left part, stretched column and
    // right part compared.
    static void ExpectHeaderFromStrip(const CWindowImage& image, const CXTOutBarCtrl& bar, int folder, int strip)
    {
        CRect header;
        ASSERT_TRUE(bar.GetFolderRect(folder, header));
        const UINT id = kBarBitmaps[folder];
        const int top = strip * StripHeight(id);
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(id));
        BITMAP info{};
        bitmap.GetBitmap(&info);
        // Columns 12 and 40 lie in the left 100 pixels, which are copied unscaled. In a 220 wide
        // header the stretched part covers 100 to 159, so column 130 must show the bitmap's column
        // 100. The right 60 pixels are aligned to the right edges, hence 20 from the end on both
        // sides.
        for (const int y : {3, header.Height() / 2, header.Height() - 2}) {
            SCOPED_TRACE(testing::Message() << "folder " << folder << " row " << y);
            EXPECT_EQ(BitmapPixel(id, 12, top + y), image.GetPixel(header.left + 12, header.top + y));
            EXPECT_EQ(BitmapPixel(id, 40, top + y), image.GetPixel(header.left + 40, header.top + y));
            EXPECT_EQ(BitmapPixel(id, 100, top + y), image.GetPixel(header.left + 130, header.top + y));
            EXPECT_EQ(BitmapPixel(id, info.bmWidth - 20, top + y), image.GetPixel(header.right - 20, header.top + y));
        }
    }

    CBarParent m_parent;
    // Fixture members outlive a test's local bar, so the page objects are still there while the
    // bar's window is torn down.
    std::vector<std::unique_ptr<CWnd>> m_pages;
};

TEST_F(OutlookBar, TheToolkitBarSwitchesOnAReleaseOverThePressedHeader)
{
    CXTOutBarCtrl bar;
    Fill(bar);
    EXPECT_EQ(0, bar.GetSelFolder());
    EXPECT_EQ(0, ShownPage());

    // Pressed on one header and released on another: no switch.
    SendMouse(bar.GetSafeHwnd(), Mouse::LeftDown, HeaderCentre(bar, 2));
    SendMouse(bar.GetSafeHwnd(), Mouse::LeftUp, HeaderCentre(bar, 3));
    PumpFor(50);
    EXPECT_EQ(0, bar.GetSelFolder());

    Click(bar, HeaderCentre(bar, 2));
    EXPECT_EQ(2, bar.GetSelFolder());
    EXPECT_EQ(2, ShownPage());
    EXPECT_TRUE(m_parent.m_clicked.empty()) << "the toolkit's bar tells its parent nothing";
}

// Headers up to the selected folder stand at the top, its page fills the room below, the rest sit at the bottom.
TEST_F(OutlookBar, TheSelectedFolderPageFillsTheRoomBetweenTheHeaders)
{
    CXTOutBarCtrl bar;
    Fill(bar);
    const int height = bar.GetFolderHeight();
    ASSERT_GT(height, 12);
    for (int selected = 0; selected < kFolders; ++selected) {
        SCOPED_TRACE(selected);
        bar.SetSelFolder(selected);
        for (int i = 0; i < kFolders; ++i) {
            CRect header;
            ASSERT_TRUE(bar.GetFolderRect(i, header));
            // With folder 1 selected and headers 25 high, the tops would be 0, 25, 350 and 375,
            // which leaves 50 to 350 for the page.
            const int expectedTop = i <= selected ? i * height : 400 - (kFolders - i) * height;
            EXPECT_EQ(CRect(0, expectedTop, 220, expectedTop + height), header) << "folder " << i;
        }
        CRect page;
        m_pages[selected]->GetWindowRect(&page);
        // The bar sits at the parent's origin, so the parent's client coordinates can be compared
        // with the bar's own.
        m_parent.ScreenToClient(&page);
        EXPECT_EQ(CRect(0, (selected + 1) * height, 220, 400 - (kFolders - 1 - selected) * height), page);
        EXPECT_EQ(selected, ShownPage());
    }
    bar.SetSelFolder(1);
    // Starts at a value no folder has, to prove that a miss writes -1 instead of leaving the index
    // untouched.
    int index = 7;
    EXPECT_EQ(CXTOutBarCtrl::htNothing, bar.HitTestEx(CPoint(100, 4 * height + 5), index)) << "inside the page";
    EXPECT_EQ(-1, index);
    // A rectangle's bottom edge is exclusive: 399 is the last row of header 3, and one header
    // height further up is the last row of header 2.
    EXPECT_EQ(CXTOutBarCtrl::htFolder, bar.HitTestEx(CPoint(100, 400 - 1), index));
    EXPECT_EQ(3, index);
    EXPECT_EQ(CXTOutBarCtrl::htFolder, bar.HitTestEx(CPoint(100, 400 - height - 1), index));
    EXPECT_EQ(2, index);
}

TEST_F(OutlookBar, AClickOnAHeaderTellsTheParentAndDrawsItSelectedWithoutSwitching)
{
    CMLTOutlookBar bar;
    ASSERT_TRUE(bar.LoadFolderBitmaps());
    Fill(bar);
    Click(bar, HeaderCentre(bar, 2));
    ASSERT_EQ(std::vector<LPARAM>{2}, m_parent.m_clicked);
    // The bar keeps two selections: the folder marked by the press, which picks the strip, and the
    // toolkit's, which picks the page. Here they differ, so header 2 is drawn selected while page
    // 0 still shows.
    EXPECT_EQ(0, bar.GetSelFolder()) << "the bar does not switch by itself";
    EXPECT_EQ(0, ShownPage());

    const CWindowImage image = CaptureWindow(bar);
    ExpectHeaderFromStrip(image, bar, 2, 0);
    ExpectHeaderFromStrip(image, bar, 0, 2);
    ExpectHeaderFromStrip(image, bar, 3, 2);
}

TEST_F(OutlookBar, TheParentShowsTheClickedFolder)
{
    CMLTOutlookBar bar;
    Fill(bar);
    m_parent.m_switchOnClick = &bar;
    Click(bar, HeaderCentre(bar, 3));
    EXPECT_EQ(3, bar.GetSelFolder());
    EXPECT_EQ(3, ShownPage());
    // The centre is asked for again because headers move with the selection: header 1 stood among
    // the bottom ones at first and is at the top now that folder 3 is selected.
    Click(bar, HeaderCentre(bar, 1));
    EXPECT_EQ(1, bar.GetSelFolder());
    const CWindowImage image = CaptureWindow(bar);
    ExpectHeaderFromStrip(image, bar, 1, 0);
    ExpectHeaderFromStrip(image, bar, 3, 2);
    mlt::test::SaveScreenshot(m_parent.GetSafeHwnd(), "outlook_bar");
}

TEST_F(OutlookBar, AClickInsideThePageOrARightClickDoesNothing)
{
    CMLTOutlookBar bar;
    Fill(bar);
    m_pages[0]->ShowWindow(SW_HIDE); // the click reaches the bar under the page
    // With folder 0 selected the page reaches from below the first header to above the three at
    // the bottom, so this point hits no header.
    const CPoint inPage(100, 200);
    Click(bar, inPage);
    SendMouse(bar.GetSafeHwnd(), Mouse::RightDown, HeaderCentre(bar, 1));
    SendMouse(bar.GetSafeHwnd(), Mouse::RightUp, HeaderCentre(bar, 1));
    PumpFor(50);
    EXPECT_TRUE(m_parent.m_clicked.empty());
    EXPECT_EQ(0, bar.GetSelFolder());
    EXPECT_EQ(nullptr, mlt::test::OpenMenuPopup());
    const CWindowImage image = CaptureWindow(bar);
    ExpectHeaderFromStrip(image, bar, 0, 0);
}

} // namespace
