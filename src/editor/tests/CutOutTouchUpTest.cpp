// The cut-out's touch-up dialog (strokes refine the cut and rebuild the cut-out) and the background chooser view
// (tiles laid out in cells, a click choosing a tile and handing its path on).

#include "ForegroundEditDlg.h"
#include "ViewBackGroundImages.h"

#include "EditTool.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "MessageMap.h"
#include "SegmenterPictures.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::SendMouse;

constexpr RGBQUAD kBlue = {200, 60, 20, 0};
constexpr RGBQUAD kRed = {20, 30, 210, 0};

TEST(ForegroundEditDlg, ClientPointsBecomeSourcePixels)
{
    struct Case {
        CPoint client;
        float scale;
        int width, height, initialWidth, initialHeight;
        POINT expected;
    };
    const Case cases[] = {
        {{40, 40}, 1.0f, 80, 60, 80, 60, {40, 40}},
        // Shown at twice the zoom, shrunk to half its size: the two cancel out.
        {{40, 40}, 2.0f, 40, 30, 80, 60, {40, 40}},
        {{30, 21}, 0.5f, 80, 60, 80, 60, {60, 42}},
        {{9, 9}, 1.0f, 40, 30, 80, 60, {18, 18}},
    };
    for (const Case& test : cases) {
        const POINT source = CForegroundEditDlg::ToSourcePixel(
            test.client, test.scale, test.width, test.height, test.initialWidth, test.initialHeight);
        EXPECT_EQ(test.expected.x, source.x);
        EXPECT_EQ(test.expected.y, source.y);
    }
}

// A box cut out of an 80 x 60 region, shown at its own size.
struct CutOutBox {
    CutOutBox()
    {
        EXPECT_EQ(CutResult::Done,
            object.CutOut(mlt::test::TwoColourPicture(80, 60, kBlue, {20, 10, 49, 39}, kRed), RECT{10, 5, 60, 50}));
        object.SetFrame(RECT{100, 100, 180, 160});
        object.RebuildCutout();
    }
    bool IsForeground(int x, int y) { return object.Source().Mask()(x, y) <= 0.5f; }

    CForegroundObject object;
};

class ForegroundEditDlgTest : public ::testing::Test {
protected:
    void Open()
    {
        m_dialog = std::make_unique<CForegroundEditDlg>(&m_box.object, CRect(100, 100, 180, 160));
        ASSERT_TRUE(m_dialog->Create(CForegroundEditDlg::IDD));
        m_dialog->ShowWindow(SW_SHOW);
        mlt::test::PumpFor(50);
    }
    void TearDown() override
    {
        if (m_dialog && m_dialog->GetSafeHwnd())
            m_dialog->DestroyWindow();
    }
    // The stroke's refinement is left running.
    void StartStroke(Mouse down, Mouse up, std::initializer_list<POINT> points)
    {
        const HWND window = m_dialog->GetSafeHwnd();
        auto at = points.begin();
        SendMouse(window, down, *at);
        for (++at; at != points.end(); ++at)
            SendMouse(window, Mouse::Move, *at);
        SendMouse(window, up, *(points.end() - 1));
    }
    void Stroke(Mouse down, Mouse up, std::initializer_list<POINT> points)
    {
        StartStroke(down, up, points);
        ASSERT_TRUE(mlt::test::PumpUntil([this] { return !m_dialog->IsRefining(); }));
    }
    // The cut-out on the canvas shows the cut as it stands.
    void ExpectCanvasFollowsTheCut(int x, int y)
    {
        EXPECT_EQ(m_box.IsForeground(x, y), m_box.object.Rendered().Mask()(x, y) <= 0.5f);
    }

    CutOutBox m_box;
    std::unique_ptr<CForegroundEditDlg> m_dialog;
};

TEST_F(ForegroundEditDlgTest, LiesOverTheCutOutAndMarksBackgroundWithTheRightButton)
{
    Open();
    CRect client;
    m_dialog->GetClientRect(&client);
    EXPECT_EQ(80, client.Width());
    ASSERT_TRUE(m_box.IsForeground(30, 20));
    const std::size_t outlineBefore = m_box.object.Outline().size();
    mlt::test::SaveScreenshot(m_dialog->GetSafeHwnd(), "foreground_touch_up");

    // A stroke down the left part of the box: those pixels go to the background, on the canvas too.
    Stroke(Mouse::RightDown, Mouse::RightUp, {{22, 12}, {26, 20}, {26, 30}, {24, 37}});
    EXPECT_TRUE(m_dialog->StrokePoints().empty());
    EXPECT_FALSE(m_box.IsForeground(26, 25));
    EXPECT_TRUE(m_box.IsForeground(40, 25));
    EXPECT_NE(outlineBefore, m_box.object.Outline().size());
    const CForegroundSegmenter& rendered = m_box.object.Rendered();
    EXPECT_GT(rendered.Mask()(26, 25), 0.5f);
    mlt::test::SaveScreenshot(m_dialog->GetSafeHwnd(), "foreground_touch_up_stroke");

    // A left stroke gives them back.
    Stroke(Mouse::LeftDown, Mouse::LeftUp, {{26, 20}, {26, 25}, {26, 30}});
    EXPECT_TRUE(m_box.IsForeground(26, 25));
}

TEST_F(ForegroundEditDlgTest, ANewStrokeOrClosingStopsTheRefinementUnderWay)
{
    Open();
    // A background stroke, then at once a foreground one over it: the later marks win.
    StartStroke(Mouse::RightDown, Mouse::RightUp, {{22, 12}, {26, 20}, {26, 30}, {24, 37}});
    EXPECT_TRUE(m_dialog->IsRefining());
    Stroke(Mouse::LeftDown, Mouse::LeftUp, {{26, 20}, {26, 25}, {26, 30}});
    EXPECT_TRUE(m_box.IsForeground(26, 25));
    ExpectCanvasFollowsTheCut(26, 25);

    // Closing while a refinement runs: whether it sees the stop or has just ended (its result not yet handed
    // back), nothing arrives later and the canvas shows the cut as it stands.
    for (const int msBeforeClose : {0, 300}) {
        SCOPED_TRACE(msBeforeClose);
        Open();
        StartStroke(Mouse::RightDown, Mouse::RightUp, {{46, 12}, {46, 20}, {46, 30}, {46, 37}});
        std::this_thread::sleep_for(std::chrono::milliseconds(msBeforeClose));
        m_dialog->SendMessage(WM_CLOSE);
        EXPECT_FALSE(m_dialog->IsRefining());
        const std::size_t outline = m_box.object.Outline().size();
        mlt::test::PumpFor(50);
        EXPECT_EQ(outline, m_box.object.Outline().size());
        ExpectCanvasFollowsTheCut(46, 25);
        m_dialog->DestroyWindow();
    }
}

// --- The background chooser.

class CChooserHost : public CWnd {
public:
    std::vector<CString> chosen;

protected:
    LRESULT OnBackgroundChosen(WPARAM path, LPARAM)
    {
        chosen.push_back(*reinterpret_cast<const CString*>(path));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChooserHost, CWnd)
ON_MESSAGE(WM_EDIT_BACKGROUND_CHOSEN, &CChooserHost::OnBackgroundChosen)
END_MESSAGE_MAP()

class BackgroundChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 300), nullptr, 0));
        m_view = new CViewBackGroundImages;
        ASSERT_TRUE(m_view->Create(
            nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 300), &m_host, CViewBackGroundImages::kId));
        m_view->OnInitialUpdate();
        const RGBQUAD colours[] = {kBlue, kRed, {40, 200, 40, 0}, {0, 200, 230, 0}, {120, 120, 120, 0}};
        int index = 0;
        for (const RGBQUAD& colour : colours) {
            CString name;
            name.Format(u"background%d.png", index++);
            const CString path = m_folder.File(name);
            ASSERT_TRUE(mlt::test::TwoColourPicture(120, 90, colour, {10, 10, 50, 40}, kRed)
                            .Save(WideToUtf8(path).c_str(), kImageTypePng));
            ASSERT_TRUE(m_view->AddTile(path));
            m_paths.push_back(path);
        }
    }
    void TearDown() override { m_host.DestroyWindow(); }

    mlt::test::CTempFolder m_folder;
    CChooserHost m_host;
    CViewBackGroundImages* m_view = nullptr; // owned by its window
    std::vector<CString> m_paths;
};

TEST_F(BackgroundChooserTest, TilesFillCellsRowByRow)
{
    struct Case {
        int clientWidth;
        int columns;
        CSize extent;
    };
    // Cells of 83 pixels after a margin of 20; at least one column.
    const Case cases[] = {{200, 2, {186, 269}}, {420, 5, {435, 103}}, {50, 1, {103, 435}}};
    for (const Case& test : cases) {
        ASSERT_TRUE(m_view->LayoutTiles(test.clientWidth));
        EXPECT_EQ(test.extent, m_view->GetExtent());
        const CRect last = m_view->GetTile(4).GetRect();
        EXPECT_EQ(20 + 83 * (4 % test.columns), last.left);
        EXPECT_EQ(20 + 83 * (4 / test.columns), last.top);
        EXPECT_EQ(63, last.Width());
    }
}

TEST_F(BackgroundChooserTest, AFolderGivesATileForEachPictureInNameOrder)
{
    m_view->ClearTiles();
    // A file that is no picture and a folder are left out.
    mlt::test::WriteFileBytes(m_folder.File(u"background2.5.png"), "not a picture");
    ASSERT_TRUE(CreateFolder(m_folder.File(u"background1.5.png")));
    EXPECT_EQ(5, m_view->AddFolder(m_folder.Path()));
    ASSERT_EQ(5, m_view->GetTileCount());
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(m_paths[static_cast<std::size_t>(index)], m_view->GetTile(index).GetPath());
    m_view->ClearTiles();
    EXPECT_EQ(0, m_view->AddFolder(m_folder.File(u"missing")));
}

TEST_F(BackgroundChooserTest, ClickChoosesATileOnceAndClearingEmptiesTheView)
{
    m_view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    mlt::test::SaveScreenshot(m_view->GetSafeHwnd(), "background_chooser");
    // The second tile of the first row, then the same again, then the first.
    SendMouse(m_view->GetSafeHwnd(), Mouse::LeftDown, {20 + 83 + 30, 50});
    SendMouse(m_view->GetSafeHwnd(), Mouse::LeftUp, {20 + 83 + 30, 50});
    SendMouse(m_view->GetSafeHwnd(), Mouse::LeftDown, {20 + 83 + 10, 30});
    SendMouse(m_view->GetSafeHwnd(), Mouse::LeftUp, {20 + 83 + 10, 30});
    SendMouse(m_view->GetSafeHwnd(), Mouse::LeftDown, {5, 5}); // the margin: no tile
    SendMouse(m_view->GetSafeHwnd(), Mouse::LeftDown, {30, 30});
    ASSERT_EQ(2u, m_host.chosen.size());
    EXPECT_EQ(m_paths[1], m_host.chosen[0]);
    EXPECT_EQ(m_paths[0], m_host.chosen[1]);
    EXPECT_TRUE(m_view->GetTile(0).IsSelected());
    EXPECT_FALSE(m_view->GetTile(1).IsSelected());
    m_view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    mlt::test::SaveScreenshot(m_view->GetSafeHwnd(), "background_chooser_chosen");

    m_view->ClearTiles();
    EXPECT_EQ(0, m_view->GetTileCount());
    m_view->ClearTiles();
    EXPECT_FALSE(m_view->LayoutTiles(200));
}

} // namespace
