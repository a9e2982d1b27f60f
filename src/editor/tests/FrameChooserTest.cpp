// The frame chooser's paging, layout and choice over a frame folder the test writes, its loading behind the
// busy popup, and the tips view's placement.

#include "ViewPhotoFrame.h"
#include "ViewPicTips.h"

#include "EditTool.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "MessageMap.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The main window's part: it counts the choices the view reports.
class CFrameHostWindow : public CWnd {
public:
    int choices = 0;
    int wheelTurns = 0;

protected:
    BOOL OnMouseWheel(UINT, short, CPoint)
    {
        ++wheelTurns;
        return TRUE;
    }

    LRESULT OnFrameChosen(WPARAM, LPARAM)
    {
        ++choices;
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFrameHostWindow, CWnd)
ON_MESSAGE(WM_EDIT_FRAME_CHOSEN, &CFrameHostWindow::OnFrameChosen)
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

class FrameChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.File(u"data")).c_str(), 1);
        RecomputeProgramFolder();
        std::filesystem::create_directories(ToFsPath(CViewPhotoFrame::FrameFolder()));
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 400), nullptr, 0));
        auto view = std::make_unique<CViewPhotoFrame>();
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 400), &m_host, 1));
        m_view = view.release();
        m_view->OnInitialUpdate();
    }

    void TearDown() override
    {
        m_host.DestroyWindow();
        ::unsetenv("MIRELTO_DATA_DIR");
        RecomputeProgramFolder();
    }

    // Frames "frame00.jpg" onwards, each a different shade.
    void WriteFrames(int count, int first = 0)
    {
        for (int index = first; index < first + count; ++index) {
            CxImage frame(16, 16, 24, kImageTypeJpg);
            const auto shade = static_cast<BYTE>(index * 5);
            for (long y = 0; y < 16; ++y) {
                for (long x = 0; x < 16; ++x)
                    frame.SetPixelColor(x, y, RGB(shade, 128, 255 - shade));
            }
            CString name;
            name.Format(u"/frame%02d.jpg", index);
            ASSERT_TRUE(frame.Save(WideToUtf8(CViewPhotoFrame::FrameFolder() + name).c_str(), kImageTypeJpg));
        }
    }

    // Where the view shows the tile of that index on its page, in client coordinates.
    CPoint TileCentre(int index) const
    {
        CRect rect;
        m_view->GetTile(index).GetRect(&rect);
        return rect.CenterPoint();
    }

    mlt::test::CTempFolder m_folder;
    CFrameHostWindow m_host;
    CViewPhotoFrame* m_view = nullptr;
};

TEST_F(FrameChooserTest, PagesHoldTwentyTilesAndTheLastTheRest)
{
    struct Case {
        int frames;
        int page;
        int clientWidth;
        CSize extent;
    };
    const Case cases[] = {
        {25, 2, 100, CSize(84, 372)}, // 5 tiles, one column
        {25, 1, 300, CSize(300, 5 * 72 + 12)}, // 4 columns of 20 tiles
        {40, 2, 300, CSize(300, 5 * 72 + 12)}, {40, 3, 300, CSize(300, 12)}, // offered by the page list, but empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, page " << c.page);
        std::filesystem::remove_all(ToFsPath(CViewPhotoFrame::FrameFolder()));
        std::filesystem::create_directories(ToFsPath(CViewPhotoFrame::FrameFolder()));
        WriteFrames(c.frames);
        m_view->ClearFrames();
        m_view->RescanFrameFolder();
        m_view->SetPage(c.page);
        ASSERT_EQ(c.frames, m_view->GetFrameCount());
        ASSERT_TRUE(m_view->LayoutTiles(c.clientWidth));
        EXPECT_EQ(c.extent, m_view->GetExtent());
    }
}

TEST_F(FrameChooserTest, AClickChoosesATileByItsIndexOverAllPagesAndTellsTheMainWindowOnce)
{
    WriteFrames(25);
    m_view->RescanFrameFolder();
    m_view->SetPage(2);
    m_view->LayoutTiles(300);
    mlt::test::SendMouse(m_view->GetSafeHwnd(), mlt::test::Mouse::LeftDown, TileCentre(21));
    EXPECT_EQ(21, m_view->GetSelectedIndex());
    EXPECT_EQ(1, m_host.choices);
    // The same tile again changes nothing; a point between tiles neither.
    EXPECT_EQ(2, m_view->SelectTileAt(TileCentre(21)));
    EXPECT_EQ(0, m_view->SelectTileAt(CPoint(5, 5)));
    mlt::test::SendMouse(m_view->GetSafeHwnd(), mlt::test::Mouse::LeftDown, TileCentre(21));
    EXPECT_EQ(1, m_host.choices);
    // The choice survives a page change and a rescan, and it is the frame handed to the editor.
    m_view->SetPage(1);
    m_view->RescanFrameFolder();
    EXPECT_TRUE(m_view->GetTile(21).IsSelected());
    CxImage* chosen = m_view->GetSelectedFrameImage();
    ASSERT_NE(nullptr, chosen);
    EXPECT_EQ(16U, chosen->GetWidth());
    mlt::test::SaveScreenshot(m_view->GetSafeHwnd(), "frame_chooser");
}

// The wheel scrolls the page between its ends and never past them; a turn at an end is dropped there, not handed
// to the window behind.
TEST_F(FrameChooserTest, TheWheelStopsAtThePagesEnds)
{
    WriteFrames(20);
    m_view->RescanFrameFolder();
    // A scroll bar narrows the page, which the next paint lays out anew.
    const auto resize = [this](int width, int height) {
        m_view->MoveWindow(0, 0, width, height);
        for (int paint = 0; paint < 2; ++paint) {
            m_view->Invalidate();
            m_view->UpdateWindow();
        }
    };
    resize(300, 200);
    ASSERT_TRUE(m_view->GetStyle() & WS_VSCROLL);
    const int end = m_view->GetScrollLimit(SB_VERT);
    ASSERT_GT(end, 0);
    const auto turn = [this](short delta) {
        m_view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
        return static_cast<int>(m_view->GetScrollPosition().y);
    };
    EXPECT_EQ(0, turn(WHEEL_DELTA));
    const int down = turn(-WHEEL_DELTA);
    EXPECT_GT(down, 0);
    EXPECT_EQ(0, turn(WHEEL_DELTA));
    m_view->ScrollToPosition(CPoint(0, end));
    ASSERT_EQ(end, m_view->GetScrollPosition().y);
    EXPECT_EQ(end, turn(-WHEEL_DELTA));
    EXPECT_EQ(end - down, turn(WHEEL_DELTA));
    EXPECT_EQ(0, m_host.wheelTurns);

    // Two tiles in a page a little wider than the view and lower: with nothing to scroll down the wheel does not
    // scroll across either.
    m_view->ClearFrames();
    std::filesystem::remove_all(ToFsPath(CViewPhotoFrame::FrameFolder()));
    std::filesystem::create_directories(ToFsPath(CViewPhotoFrame::FrameFolder()));
    WriteFrames(2);
    m_view->RescanFrameFolder();
    resize(150, 200);
    ASSERT_TRUE(m_view->GetStyle() & WS_HSCROLL);
    ASSERT_FALSE(m_view->GetStyle() & WS_VSCROLL);
    for (const int delta : {-1, 1, -1}) {
        turn(static_cast<short>(delta * WHEEL_DELTA));
        EXPECT_EQ(0, m_view->GetScrollPosition().x) << delta;
    }
    EXPECT_EQ(0, m_host.wheelTurns);
}

TEST_F(FrameChooserTest, AnUnreadableFileKeepsItsCellButCannotBeChosen)
{
    WriteFrames(1, 0);
    ASSERT_TRUE(WriteWholeFileAtomically(CViewPhotoFrame::FrameFolder() + u"/frame01.jpg", "not a picture"));
    WriteFrames(1, 2);
    m_view->RescanFrameFolder();
    ASSERT_EQ(3, m_view->GetFrameCount());
    m_view->LayoutTiles(300);
    EXPECT_EQ(0, m_view->SelectTileAt(CPoint(CViewPhotoFrame::kMargin + CViewPhotoFrame::kCell + 30, 30)));
    EXPECT_EQ(CPoint(CViewPhotoFrame::kMargin + 2 * CViewPhotoFrame::kCell + 30, CViewPhotoFrame::kMargin + 30),
        TileCentre(2));
    m_view->SetSelectedIndex(1);
    EXPECT_EQ(nullptr, m_view->GetSelectedFrameImage());
}

TEST_F(FrameChooserTest, LoadingReadsTheFolderBehindThePopupAndRescanAddsOnlyNewFiles)
{
    EXPECT_FALSE(m_view->LoadFrames());
    EXPECT_EQ(0, m_view->GetFrameCount());
    WriteFrames(3);
    EXPECT_TRUE(m_view->LoadFrames());
    EXPECT_EQ(3, m_view->GetFrameCount());
    EXPECT_EQ(CViewPhotoFrame::FrameFolder() + u"/frame00.jpg", m_view->GetPath(0));
    WriteFrames(2, 3);
    m_view->RescanFrameFolder();
    EXPECT_EQ(5, m_view->GetFrameCount());
    EXPECT_EQ(CViewPhotoFrame::FrameFolder() + u"/frame04.jpg", m_view->GetPath(4));
}

TEST(TipsView, CentresATipThatFitsAndStartsAtTheMarginOtherwise)
{
    CViewPicTips tips;
    ASSERT_TRUE(tips.SetTipBitmap(615));
    const CSize tip = tips.GetTipSize();
    ASSERT_GT(tip.cx, 0);
    EXPECT_EQ(CPoint((tip.cx + 40 - tip.cx) / 2, (tip.cy + 60 - tip.cy) / 2),
        tips.TipOrigin(CSize(tip.cx + 40, tip.cy + 60)));
    EXPECT_EQ(CPoint(5, 5), tips.TipOrigin(CSize(tip.cx / 2, tip.cy / 2)));
    EXPECT_FALSE(tips.SetTipBitmap(0));
    EXPECT_EQ(tip, tips.GetTipSize());
    tips.ClearTip();
    EXPECT_EQ(CSize(0, 0), tips.GetTipSize());
    EXPECT_FALSE(tips.SetTipBitmap(1));
}

} // namespace
