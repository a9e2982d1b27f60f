// The single-picture view over a stand-in for the main window: its zoom steps and commands, the navigator's
// close corner and marker, dragging the picture about, and when its commands are offered.

#include "SinglePictureView.h"

#include "AppState.h"
#include "BitmapSlider.h"
#include "CmdUI.h"
#include "MainFrameGeometry.h"
#include "MainFrameView.h"
#include "MltImageEntity.h"
#include "ProgramCommandIds.h"
#include "SlideShowWnd.h"
#include "TestCanvas.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using mlt::test::CTestCanvas;

// Small enough that 1600 by 1200 pixels overflow it and 100 by 80 fit.
constexpr CRect kView(0, 0, 300, 200);

// Counts the zoom's changes the view tells the window of.
class CZoomWindow : public CWnd {
public:
    int zoomChanges = 0;

protected:
    // The view sends its zoom message synchronously, so the count is already right when the tested
    // call returns. Nothing here acts on the message, so the zoom position stays as the view set
    // it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ZOOM_CHANGED)
            ++zoomChanges;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Holds a real window and a real slider, so that messages, mouse capture and positions behave as
// in the program, and records the calls that have no visible result. The list steps and the hiding
// of the name box are only noted.
class CFakePictureViewHost : public ISinglePictureViewHost {
public:
    CFakePictureViewHost()
    {
        // Created without WS_VISIBLE, so no window appears while the tests run.
        window.CreateEx(0, nullptr, nullptr, WS_POPUP, kView, nullptr, 0);
        slider.SetRangeMin(kFitZoom);
        slider.SetRangeMax(kLargestZoom);
        slider.SetPos(kFitZoom);
    }
    ~CFakePictureViewHost() { window.DestroyWindow(); }

    int GetViewMode() const override { return viewMode; }
    CWnd& FrameWindow() override { return window; }
    RECT* GetViewRect(RECT* out) const override
    {
        *out = kView;
        return out;
    }
    void DrawStrip(CDC*) override {}
    CMltImageEntity& ShownPicture() override { return picture; }
    CBitmapSlider& ZoomSlider() override { return slider; }
    // Null makes Paint skip the face mark.
    const CRect* FaceMark() const override { return nullptr; }
    void HideFaceNameBox() override { ++faceNameBoxHidden; }
    void StepCurrentItem(int step, BOOL byRow) override { steps.emplace_back(step, byRow); }

    // The shown picture, a grey one of the size.
    void Show(int width, int height)
    {
        const CxImage image(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
        picture.SetImage(&image);
    }

    int viewMode = kSinglePictureView;
    CZoomWindow window;
    CBitmapSlider slider;
    CMltImageEntity picture{TRUE};
    int faceNameBoxHidden = 0;
    std::vector<std::pair<int, BOOL>> steps;
};

// Joins the view to the fake host. Tests that press on the navigator have to paint first, because
// only painting sets its rectangles and its flag.
class SinglePictureView : public ::testing::Test {
protected:
    // The zoom position is a global, so it is reset on both sides of a test to keep one test's
    // zoom out of the next.
    void SetUp() override { g_zoomSliderPos = kFitZoom; }
    void TearDown() override { g_zoomSliderPos = kFitZoom; }

    void Paint()
    {
        CTestCanvas canvas(kView.Width(), kView.Height());
        view.Paint(canvas.dc);
    }
    // Where the view's centre lies in the picture.
    CPoint CentreInPicture() const
    {
        // The rectangle is a single point at the origin, which ViewRectToImage takes as the middle
        // of the view; the result is the picture point shown there.
        const RECT centre{};
        RECT image{};
        host.picture.ViewRectToImage(&centre, &image);
        return {image.left, image.top};
    }
    // A large picture zoomed past the view, so that the navigator shows.
    void ShowZoomedLargePicture()
    {
        host.Show(1600, 1200);
        // Both copies of the position are set by hand, since no zoom method of the view is called
        // here to bring them into step.
        g_zoomSliderPos = kLargestZoom;
        host.slider.SetPos(kLargestZoom);
        Paint();
        ASSERT_TRUE(view.IsNavigatorShown());
    }

    // Declared before the view, which keeps references to the host and the viewer: they have to be
    // built first and destroyed last.
    CFakePictureViewHost host;
    CSlideShowWnd fullScreenViewer;
    CSinglePictureView view{host, fullScreenViewer};
};

} // namespace

TEST_F(SinglePictureView, ZoomStepsStayWithinTheSliderRangeAndTellTheWindow)
{
    struct Case {
        int from;
        int step;
        int to;
    };
    // One step beyond each end and one step inside it. The clamped steps also expect one message
    // each, because StepZoom sends it even when the position does not move.
    for (const Case c : {Case{kFitZoom, -1, kFitZoom}, Case{kFitZoom, 1, kFitZoom + 1},
             Case{kLargestZoom - 1, 1, kLargestZoom}, Case{kLargestZoom, 1, kLargestZoom}}) {
        host.slider.SetPos(c.from);
        const int changes = host.window.zoomChanges;
        view.StepZoom(c.step);
        EXPECT_EQ(c.to, g_zoomSliderPos) << c.from << " by " << c.step;
        EXPECT_EQ(c.to, host.slider.GetPos()) << c.from << " by " << c.step;
        EXPECT_EQ(changes + 1, host.window.zoomChanges) << c.from << " by " << c.step;
    }
    // One call for each of the four cases, the clamped ones included.
    EXPECT_EQ(4, host.faceNameBoxHidden);
}

TEST_F(SinglePictureView, ThePressOnTheNavigatorsCloseCornerFitsThePictureAndTheNavigatorGoes)
{
    ShowZoomedLargePicture();
    // The close corner is the navigator's top right one; the navigator stands in the view's bottom right corner.
    CPoint corner(kView.right - 8, kView.bottom - 8);
    // Climbs from (292, 192) to the box's top row at y = 46. Two pixels further down, (292, 48)
    // lies inside the close corner, which covers x from 280 to 295 and y from 46 to 61.
    while (view.IsOnNavigator(corner + CPoint(0, -1)))
        corner.y -= 1;
    corner.y += 2;
    view.PressWithNavigator(corner);
    EXPECT_FALSE(view.IsDragging());
    EXPECT_EQ(kFitZoom, g_zoomSliderPos);
    EXPECT_EQ(kFitZoom, host.slider.GetPos());
    // The press only changes the zoom; the navigator's flag falls at the next paint, when the
    // fitted picture no longer scrolls.
    Paint();
    EXPECT_FALSE(view.IsNavigatorShown());
}

TEST_F(SinglePictureView, TheMarkerMovesTheShownPartWithThePointerAndTheDraggedPictureAgainstIt)
{
    ShowZoomedLargePicture();
    // The point (240, 140) lies well inside the box that runs from (156, 46) to (296, 196), away
    // from the close corner.
    CPoint onMarker(kView.right - 60, kView.bottom - 60);
    ASSERT_TRUE(view.IsOnNavigatorPicture(onMarker));
    const CPoint onPicture(40, 40);
    ASSERT_FALSE(view.IsOnNavigator(onPicture));
    ASSERT_TRUE(view.IsOnShownPicture(onPicture));

    struct Case {
        CPoint press;
        // The sign the centre's movement has relative to the pointer: 1 when it goes along with
        // it, -1 when it goes against it.
        int direction;
    };
    for (const Case c : {Case{onMarker, 1}, Case{onPicture, -1}}) {
        view.PressWithNavigator(c.press);
        ASSERT_TRUE(view.IsDragging()) << c.press.x;
        // Only the dragged picture counts as panning; the marker is a drag of the other kind.
        EXPECT_EQ(c.direction < 0, view.IsPanning() != FALSE);
        const CPoint before = CentreInPicture();
        view.DragTo(c.press + CPoint(-10, -5));
        const CPoint after = CentreInPicture();
        // The pointer moves left and up. The marker's centre falls, so 1 times a negative change
        // is below 0; the picture's centre rises, so -1 times a positive change is below 0 too.
        EXPECT_LT(c.direction * (after.x - before.x), 0) << c.press.x;
        EXPECT_LT(c.direction * (after.y - before.y), 0) << c.press.x;
        // Has to end the marker's drag before the next case, because DragTo looks at the marker's
        // flag first and would scroll the second case the wrong way.
        view.EndDrag();
        EXPECT_FALSE(view.IsDragging());
    }
}

TEST_F(SinglePictureView, ActualSizeShowsALargePictureAtItsOwnSizeAndFitsASmallOne)
{
    struct Case {
        CSize picture;
        int zoom;
    };
    // 20 repeats kActualSizeZoom, which is local to the view's source file; the two have to change
    // together.
    for (const Case c : {Case{CSize(1600, 1200), 20}, Case{CSize(100, 80), kFitZoom}}) {
        host.Show(c.picture.cx, c.picture.cy);
        // Starting at the largest zoom makes both expected positions a real change.
        g_zoomSliderPos = kLargestZoom;
        const int changes = host.window.zoomChanges;
        EXPECT_TRUE(view.OnCmdMsg(command_ids::kActualSizeCommand, CN_COMMAND));
        EXPECT_EQ(c.zoom, g_zoomSliderPos) << c.picture.cx;
        EXPECT_EQ(c.zoom, host.slider.GetPos()) << c.picture.cx;
        EXPECT_EQ(changes + 1, host.window.zoomChanges);
    }
    EXPECT_TRUE(view.OnCmdMsg(command_ids::kFitToViewButtonCommand, CN_COMMAND));
    EXPECT_EQ(kFitZoom, g_zoomSliderPos);
}

TEST_F(SinglePictureView, ActualSizeAndFitAreOfferedForAShownPictureOutsideTheGrid)
{
    struct Case {
        int viewMode;
        bool picture;
        bool offered;
    };
    constexpr UINT kCommands[] = {command_ids::kActualSizeCommand, command_ids::kActualSizeButtonCommand,
        command_ids::kFitToViewCommand, command_ids::kFitToViewButtonCommand};
    // The case without a picture has to come first: the host keeps a picture once Show has set it,
    // and no case takes it away.
    for (const Case c : {Case{kSinglePictureView, false, false}, Case{kSinglePictureView, true, true},
             Case{kEditorView, true, true}, Case{kThumbnailView, true, false}}) {
        host.viewMode = c.viewMode;
        if (c.picture)
            host.Show(40, 30);
        for (const UINT command : kCommands)
            EXPECT_EQ(c.offered, IsCommandEnabled(view, command) != FALSE) << c.viewMode << " " << command;
    }
}

TEST_F(SinglePictureView, PreviousAndNextStepTheListByOne)
{
    EXPECT_TRUE(view.OnCmdMsg(command_ids::kPreviousPictureCommand, CN_COMMAND));
    EXPECT_TRUE(view.OnCmdMsg(command_ids::kNextPictureCommand, CN_COMMAND));
    // FALSE in both steps means the list moves by single items, not by rows.
    EXPECT_EQ((std::vector<std::pair<int, BOOL>>{{-1, FALSE}, {1, FALSE}}), host.steps);
}
