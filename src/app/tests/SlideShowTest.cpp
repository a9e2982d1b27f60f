// The full-screen viewer: the play timer's steps through the list with a test clock (the pass from the start
// picture round to it, the cycle from the last picture, one picture), the interval the bar sets, the keys, the
// wheel and the mouse, the context menu's mnemonics, pictures that cannot be read, and what the viewer tells the
// end-to-end tests of the picture it shows. Also the screen-size reading of pictures and the worker that reads the
// neighbours ahead.

#include "SlideShowWnd.h"

#include "ScreenPicture.h"
#include "ViewerPrefetch.h"

#include "DC.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "TransparentStatic.h"
#include "Unicode.h"
#include "VirtualKeys.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using mlt::test::Mouse;

// The play timer on a clock the test moves by hand.
struct PlayClock {
    UINT interval = 0;
    bool running = false;
    // Milliseconds since the last tick; what exceeds a whole interval is carried over to the next
    // one.
    UINT elapsed = 0;
};

// The viewer owns its timer through a unique_ptr, so the clock is shared with the fixture, which
// can then read and move it from outside. The timer sends nothing itself: ticks come from the
// fixture's Advance.
class CTestPlayTimer : public ISlideShowTimer {
public:
    explicit CTestPlayTimer(std::shared_ptr<PlayClock> clock) : m_clock(std::move(clock)) {}
    // The whole clock is replaced, so starting again also drops the time already gathered and the
    // next tick is a full interval away.
    void Start(CWnd&, UINT milliseconds) override { *m_clock = PlayClock{milliseconds, true, 0}; }
    // The interval stays as it was, so a test can still read it after the show has paused.
    void Stop(CWnd&) override { m_clock->running = false; }

private:
    std::shared_ptr<PlayClock> m_clock;
};

// A picture of two colours, the top half and the bottom half (one colour when they are the same), so that the
// screen tells which one shows and which way up.
void WriteBandedJpeg(const CString& path, int width, int height, RGBQUAD top, RGBQUAD bottom)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    // CxImage counts rows from the bottom, so the rows below height / 2 are the lower half on the
    // screen and take the bottom colour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, y < height / 2 ? bottom : top);
    // A failed ASSERT leaves only this helper, not the calling test, and it needs a function that
    // returns void.
    ASSERT_TRUE(picture.Save(WideToUtf8(path).c_str(), kImageTypeJpg));
}

void WriteColouredJpeg(const CString& path, int width, int height, RGBQUAD colour)
{
    WriteBandedJpeg(path, width, height, colour, colour);
}

// JPEG is lossy, so a colour read back may be a little off; 6 steps in each channel are allowed.
void ExpectColour(RGBQUAD actual, RGBQUAD expected)
{
    EXPECT_NEAR(actual.rgbRed, expected.rgbRed, 6);
    EXPECT_NEAR(actual.rgbGreen, expected.rgbGreen, 6);
    EXPECT_NEAR(actual.rgbBlue, expected.rgbBlue, 6);
}

// RGBQUAD starts with blue, so index 1 gives blue 90, green 170 and red 120. The three remainders
// repeat together only after 60 indexes, and no channel falls below 40, so none of these colours
// can be mistaken for the black of an unreadable picture.
RGBQUAD ColourOf(int index)
{
    return RGBQUAD{static_cast<BYTE>(40 + 50 * (index % 4)), static_cast<BYTE>(200 - 30 * (index % 5)),
        static_cast<BYTE>(60 + 60 * (index % 3)), 0};
}

class SlideShow : public ::testing::Test {
protected:
    // count pictures, those named in broken written as files that are no picture.
    std::vector<SlideShowPicture> Pictures(int count, std::vector<int> broken = {})
    {
        std::vector<SlideShowPicture> pictures;
        for (int i = 0; i < count; ++i) {
            CString name;
            name.Format(u"picture-%d.jpg", i);
            const CString path = m_folder.File(name);
            if (std::find(broken.begin(), broken.end(), i) != broken.end())
                mlt::test::WriteFileBytes(path, "no picture in here");
            else
                WriteColouredJpeg(path, 160, 120, ColourOf(i));
            // The number given to a picture counts from one, while the viewer's positions count
            // from zero.
            pictures.push_back(SlideShowPicture{i + 1, path});
        }
        return pictures;
    }

    BOOL Open(std::vector<SlideShowPicture> pictures, int start)
    {
        // The timer has to be in place before Open, because Open already starts the show and would
        // otherwise start it on another timer.
        m_viewer.SetPlayTimer(std::make_unique<CTestPlayTimer>(m_clock));
        const BOOL opened = m_viewer.Open(std::move(pictures), start);
        if (opened)
            m_viewer.ShowWindow(SW_SHOW);
        return opened;
    }

    void Advance(UINT milliseconds)
    {
        m_clock->elapsed += milliseconds;
        // The conditions are read again after each tick, because the viewer may pause or restart
        // the clock while it handles WM_TIMER. One long advance can give several ticks: 4500 ms at
        // an interval of 2000 gives two and leaves 500.
        while (m_clock->running && m_clock->interval > 0 && m_clock->elapsed >= m_clock->interval) {
            // The interval is taken off before the message goes out. If the handler starts the
            // timer again, elapsed is back at 0, and subtracting afterwards would wrap the
            // unsigned value round.
            m_clock->elapsed -= m_clock->interval;
            m_viewer.SendMessage(WM_TIMER, 0, 0);
        }
    }

    // The positions after each of the ticks, and whether the show still plays after the last one.
    std::vector<int> Ticks(int ticks)
    {
        std::vector<int> positions;
        // The list ends with the tick that pauses the show, so an early pause makes it shorter
        // than the expected one and the comparison fails.
        for (int i = 0; i < ticks && m_clock->running; ++i) {
            Advance(m_clock->interval);
            positions.push_back(m_viewer.GetPosition());
        }
        return positions;
    }

    COLORREF CentrePixel()
    {
        // Messages still waiting, such as a repaint after a step, are handled before the window is
        // captured.
        mlt::test::PumpFor(0);
        const CWindowImage image = CaptureWindow(m_viewer.GetSafeHwnd());
        return image.GetPixel(image.Width() / 2, image.Height() / 2);
    }

    void TearDown() override
    {
        // Several tests close the viewer themselves, so there may be no window left to destroy.
        if (m_viewer.GetSafeHwnd())
            m_viewer.DestroyWindow();
    }

    // Members are destroyed in reverse order, so the viewer below goes first, while the folder
    // with its pictures and the clock still exist.
    mlt::test::CTempFolder m_folder;
    std::shared_ptr<PlayClock> m_clock = std::make_shared<PlayClock>();
    CSlideShowWnd m_viewer;
};

TEST_F(SlideShow, PlaysOnePassFromTheStartPictureAndPauses)
{
    // Position -1 means paused before the first picture. With 10 pictures from 3, ten ticks lead
    // round to 3 again and the eleventh only pauses, which is why 3 stands twice. A start of -1
    // acts like 0, and 7 of 3 pictures like 2, the last one.
    const struct {
        int count;
        int start;
        std::vector<int> positions; // after each tick while the show plays
        bool playing; // after the ticks
    } cases[] = {
        // From the middle: round to the start picture, then paused on it.
        {10, 3, {4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 3}, false},
        // From the first: to the last one, paused before the first.
        {4, 0, {1, 2, 3, -1}, false},
        // From the last: round and round until paused by hand.
        {3, 2, {0, 1, 2, 0, 1, 2, 0, 1}, true},
        // One picture: the first tick pauses.
        {1, 0, {-1}, false},
        // Clamped starts: no selection, and a selection past the end.
        {3, -1, {1, 2, -1}, false},
        {3, 7, {0, 1, 2, 0, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " pictures from " << c.start);
        ASSERT_TRUE(Open(Pictures(c.count), c.start));
        EXPECT_EQ(m_clock->interval, 2000U);
        EXPECT_EQ(Ticks(static_cast<int>(c.positions.size())), c.positions);
        EXPECT_EQ(m_clock->running, c.playing);
        EXPECT_EQ(m_viewer.GetBar().IsWindowVisible(), !c.playing) << "the bar shows while paused";
        // The same viewer object is opened again for the next row, so its window has to go first.
        m_viewer.DestroyWindow();
    }
}

TEST_F(SlideShow, BackFromTheLastPictureAfterAFullPassShowsTheOneBefore)
{
    ASSERT_TRUE(Open(Pictures(3), 0));
    EXPECT_EQ(Ticks(3), (std::vector<int>{1, 2, -1})) << "paused on the last picture, before the first";
    // The last picture, 2, is still on the screen although the position is -1, so one step back
    // has to lead to 1.
    m_viewer.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(m_viewer.GetPosition(), 1);
    m_viewer.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(m_viewer.GetPosition(), 2) << "forward again from there";
}

TEST_F(SlideShow, StepsOnlyWhenTheIntervalHasPassed)
{
    ASSERT_TRUE(Open(Pictures(5), 1));
    // One millisecond short of the two seconds gives no tick; the next call adds the missing one.
    Advance(1999);
    EXPECT_EQ(m_viewer.GetPosition(), 1);
    Advance(1);
    EXPECT_EQ(m_viewer.GetPosition(), 2);
}

TEST_F(SlideShow, TheBarsIntervalStaysBetweenOneAndTwentySecondsAndAppliesAtTheNextPlay)
{
    ASSERT_TRUE(Open(Pictures(3), 0));
    m_viewer.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_FALSE(m_clock->running);
    CSlideShowBarDlg& bar = m_viewer.GetBar();
    const auto press = [&bar](UINT command, int times) {
        for (int i = 0; i < times; ++i)
            bar.SendMessage(WM_COMMAND, command, 0);
    };
    // More presses than the range needs, so the value has to stop at each end: at 1 going down,
    // then at 20, where 30 presses from 1 would otherwise give 31.
    press(CSlideShowBarDlg::kIntervalDownCommand, 5);
    EXPECT_EQ(bar.GetIntervalSeconds(), 1);
    press(CSlideShowBarDlg::kIntervalUpCommand, 30);
    EXPECT_EQ(bar.GetIntervalSeconds(), 20);
    // The control is looked up by its number and cast to its class, so that the text the user
    // reads is checked and not just the stored value.
    auto* intervalText = dynamic_cast<CTransparentStatic*>(bar.GetDlgItem(1168));
    ASSERT_TRUE(intervalText);
    CString shown;
    intervalText->GetText(shown);
    EXPECT_EQ(shown, CString(u"20 秒"));
    // Fifteen steps down from 20 leave 5 seconds, which the play command below turns into 5000 ms.
    press(CSlideShowBarDlg::kIntervalDownCommand, 15);
    EXPECT_EQ(m_clock->running, false) << "changing the interval does not start the show";
    press(CSlideShowBarDlg::kPlayCommand, 1);
    EXPECT_EQ(m_clock->interval, 5000U);
    EXPECT_FALSE(bar.IsWindowVisible());
    mlt::test::SaveScreenshot(m_viewer.GetSafeHwnd(), "slideshow_playing");

    // The next show opens with two seconds, whatever the bar says.
    m_viewer.DestroyWindow();
    ASSERT_TRUE(Open(Pictures(3), 0));
    EXPECT_EQ(m_clock->interval, 2000U);
    // The bar is part of the viewer object and keeps its 5 seconds when the windows are destroyed,
    // while the clock above starts with 2000 ms.
    EXPECT_EQ(m_viewer.GetBar().GetIntervalSeconds(), 5);
}

TEST_F(SlideShow, ArrowsAndTheWheelStepWithoutPausingOtherKeysPauseEscapeCloses)
{
    ASSERT_TRUE(Open(Pictures(4), 1));
    // The rows build on each other: each key starts from the position the row before left,
    // beginning at 1, so a row cannot be moved or removed alone.
    const struct {
        UINT key;
        int position;
        bool playing;
    } keys[] = {
        {VK_RIGHT, 2, true},
        {VK_DOWN, 3, true},
        {VK_LEFT, 2, true},
        {VK_UP, 1, true},
        {VK_UP, 0, true},
        {VK_LEFT, 0, true}, // nothing before the first picture
        {'A', 0, false},
    };
    for (const auto& k : keys) {
        mlt::test::SendKey(m_viewer.GetSafeHwnd(), k.key);
        EXPECT_EQ(m_viewer.GetPosition(), k.position) << k.key;
        EXPECT_EQ(m_clock->running, k.playing) << k.key;
    }
    // The wheel's turn is the signed high word of wParam, 120 for one notch. The cast to WORD
    // keeps the bits of -120 without spilling into the low word, which holds the key flags.
    m_viewer.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(m_viewer.GetPosition(), 1) << "the wheel towards the user goes forward";
    m_viewer.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(m_viewer.GetPosition(), 0);
    mlt::test::SaveScreenshot({m_viewer.GetSafeHwnd(), m_viewer.GetBar().GetSafeHwnd()}, "slideshow_paused");

    mlt::test::SendKey(m_viewer.GetSafeHwnd(), VK_ESCAPE);
    // Escape has to take down both windows and stop the clock, since a tick after that would have
    // no window to go to.
    EXPECT_FALSE(m_viewer.GetSafeHwnd());
    EXPECT_FALSE(m_viewer.GetBar().GetSafeHwnd());
    EXPECT_FALSE(m_clock->running);
}

TEST_F(SlideShow, TheBarsButtonsReachTheViewerThroughItsKeys)
{
    ASSERT_TRUE(Open(Pictures(4), 1));
    mlt::test::SendKey(m_viewer.GetSafeHwnd(), VK_SPACE);
    CSlideShowBarDlg& bar = m_viewer.GetBar();
    bar.SendMessage(WM_COMMAND, CSlideShowBarDlg::kNextCommand, 0);
    // The bar's command does not have to take effect before SendMessage returns, so messages are
    // pumped until the position changes. The result of the wait is dropped, and the check after it
    // reports a step that never came.
    mlt::test::PumpUntil([&] { return m_viewer.GetPosition() == 2; });
    EXPECT_EQ(m_viewer.GetPosition(), 2);
    bar.SendMessage(WM_COMMAND, CSlideShowBarDlg::kPreviousCommand, 0);
    mlt::test::PumpUntil([&] { return m_viewer.GetPosition() == 1; });
    EXPECT_EQ(m_viewer.GetPosition(), 1);
    bar.SendMessage(WM_COMMAND, CSlideShowBarDlg::kExitCommand, 0);
    EXPECT_TRUE(mlt::test::PumpUntil([&] { return !m_viewer.GetSafeHwnd(); })) << "the exit button closes";
}

TEST_F(SlideShow, TheMenusMnemonicsChooseItsCommandsInEitherCase)
{
    ASSERT_TRUE(Open(Pictures(4), 1));
    mlt::test::SendKey(m_viewer.GetSafeHwnd(), VK_SPACE);
    CSlideShowBarDlg& bar = m_viewer.GetBar();
    // The letters are given by hand, so no menu has to be open. They are stored in upper case and
    // tried with a small n below.
    bar.SetMenuMnemonics({{'N', CSlideShowBarDlg::kNextCommand}, {'E', CSlideShowBarDlg::kExitCommand}});
    // MNC_CLOSE in the high word tells the system to close the menu without choosing an item
    // itself, so the bar has to pass on the command; the step to 2 below shows that it did. A
    // letter without a command gives 0, and the menu stays open.
    EXPECT_EQ(bar.SendMessage(WM_MENUCHAR, 'n', 0), MAKELONG(0, MNC_CLOSE));
    EXPECT_EQ(bar.SendMessage(WM_MENUCHAR, 'q', 0), 0);
    mlt::test::PumpUntil([&] { return m_viewer.GetPosition() == 2; });
    EXPECT_EQ(m_viewer.GetPosition(), 2);
}

TEST_F(SlideShow, OnlyAMoveOntoTheBarsPlaceBringsItBack)
{
    ASSERT_TRUE(Open(Pictures(3), 0));
    CRect bar;
    // The bar is hidden while the show plays, but its rectangle can still be read. It is in screen
    // coordinates and is used below as a place in the viewer, which relies on the full-screen
    // viewer starting at the screen's corner.
    m_viewer.GetBar().GetWindowRect(&bar);
    CPoint start;
    GetCursorPos(&start);
    // Far from the bar, and near where play started: the show goes on.
    m_viewer.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // Ten pixels from where the pointer stood: a small shift of the mouse must not pause the show.
    m_viewer.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(start.x + 10, start.y + 10));
    EXPECT_TRUE(m_clock->running);
    m_viewer.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(bar.CenterPoint().x, bar.CenterPoint().y));
    EXPECT_FALSE(m_clock->running);
    EXPECT_TRUE(m_viewer.GetBar().IsWindowVisible());
}

TEST_F(SlideShow, APictureThatCannotBeReadShowsBlackForItsStep)
{
    ASSERT_TRUE(Open(Pictures(3, {1}), 0));
    // The first picture has to be seen in colour, or the black found after the next step would
    // prove nothing.
    EXPECT_NE(CentrePixel(), RGB(0, 0, 0));
    Advance(2000);
    EXPECT_EQ(m_viewer.GetPosition(), 1);
    EXPECT_FALSE(m_viewer.GetEntity().IsValid());
    EXPECT_EQ(CentrePixel(), RGB(0, 0, 0));
    Advance(2000);
    EXPECT_EQ(m_viewer.GetPosition(), 2);
    EXPECT_TRUE(m_viewer.GetEntity().IsValid());
    const COLORREF centre = CentrePixel();
    // A COLORREF is taken apart with blue first, the order of the fields in RGBQUAD.
    ExpectColour(RGBQUAD{GetBValue(centre), GetGValue(centre), GetRValue(centre), 0}, ColourOf(2));
}

TEST_F(SlideShow, TheTestsAreToldWhichPictureShowsAndWhere)
{
    ASSERT_TRUE(Open(Pictures(3, {2}), 1));
    // Called for its effect only: the window is painted before it is asked where the picture lies.
    CentrePixel();
    // With false the list holds all the pictures, and those not on the screen have an empty
    // rectangle; with true, as used further down, it holds only the one shown.
    const std::vector<TestControlItem> items = m_viewer.GetTestControlItems(false);
    ASSERT_EQ(3u, items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(std::string("picture-") + std::to_string(i) + ".jpg", WideToUtf8(items[i].text));
        EXPECT_EQ(i == 1, items[i].selected) << i;
        EXPECT_EQ(i != 1, items[i].rect.IsRectEmpty()) << i;
    }
    CRect client;
    m_viewer.GetClientRect(&client);
    EXPECT_TRUE(items[1].rect.PtInRect(client.CenterPoint())) << "drawn fitted in the middle";

    const auto shown = [this] {
        std::vector<std::string> names;
        for (const TestControlItem& item : m_viewer.GetTestControlItems(true))
            names.push_back(WideToUtf8(item.text));
        return names;
    };
    // The show started at 1, so this step reaches the broken picture 2, and the next one goes
    // round to 0.
    Advance(2000);
    EXPECT_TRUE(shown().empty()) << "a picture that cannot be read shows none";
    Advance(2000);
    EXPECT_EQ(std::vector<std::string>{"picture-0.jpg"}, shown());
}

TEST_F(SlideShow, AnUnreadableStartOpensWithoutTheBarAndStillPlaysAndCloses)
{
    ASSERT_TRUE(Open(Pictures(2, {0}), 0));
    // The missing bar must not keep the show from running: the timer still steps to the readable
    // picture, and Escape still works.
    EXPECT_FALSE(m_viewer.GetBar().GetSafeHwnd());
    EXPECT_TRUE(m_clock->running);
    Advance(2000);
    EXPECT_EQ(m_viewer.GetPosition(), 1);
    mlt::test::SendKey(m_viewer.GetSafeHwnd(), VK_ESCAPE);
    EXPECT_FALSE(m_viewer.GetSafeHwnd());
}

TEST_F(SlideShow, NoShowWithoutPicturesOrWithoutAFileForTheStart)
{
    EXPECT_FALSE(Open({}, 0));
    // An entry is there, but its path is empty, so Open has to refuse it just like the empty list.
    EXPECT_FALSE(Open({SlideShowPicture{7, CString()}}, 0));
    EXPECT_FALSE(m_viewer.GetSafeHwnd());
}

TEST_F(SlideShow, TurningChangesTheScreenOnly)
{
    std::vector<SlideShowPicture> pictures = Pictures(1);
    // The file's bytes are kept to show that turning the view writes nothing back; the size is
    // compared separately, with width and height changing places.
    const std::string before = mlt::test::ReadFileBytes(pictures[0].path);
    ASSERT_TRUE(Open(pictures, 0));
    SIZE size{};
    m_viewer.GetEntity().GetImageSize(&size);
    ASSERT_TRUE(m_viewer.RotateView(90));
    SIZE turned{};
    m_viewer.GetEntity().GetImageSize(&turned);
    EXPECT_EQ(turned.cx, size.cy);
    EXPECT_EQ(turned.cy, size.cx);
    EXPECT_EQ(mlt::test::ReadFileBytes(pictures[0].path), before);
}

// --- Pictures read at screen size.

TEST(ScreenPicture, FitsIntoTheAreaAndNeverEnlarges)
{
    mlt::test::CTempFolder folder;
    const CString jpeg = folder.File(u"wide.jpg");
    WriteBandedJpeg(jpeg, 1600, 1000, ColourOf(1), ColourOf(2));
    const CString png = folder.File(u"tall.png");
    // Its pixels are never painted, since only its size is checked.
    CxImage tall(300, 900, 24);
    ASSERT_TRUE(tall.Save(WideToUtf8(png).c_str(), kImageTypePng));
    // The sides keep their ratio: 1600 x 1000 in 400 x 400 is scaled by 1/4 to 400 x 250, and 300
    // x 900 in 300 x 300 by 1/3 to 100 x 300.
    const struct {
        CString path;
        SIZE area;
        SIZE expected;
    } cases[] = {
        {jpeg, {400, 400}, {400, 250}}, // reduced by the decoder, then to the area
        {jpeg, {1600, 1000}, {1600, 1000}}, // fits as it is
        {jpeg, {3000, 3000}, {1600, 1000}}, // never enlarged
        {png, {300, 300}, {100, 300}}, // another format, read whole
    };
    for (const auto& c : cases) {
        const CxImage read = ReadScreenPicture(c.path, c.area);
        ASSERT_TRUE(read.IsValid()) << WideToUtf8(c.path);
        EXPECT_EQ(static_cast<int>(read.GetWidth()), c.expected.cx);
        EXPECT_EQ(static_cast<int>(read.GetHeight()), c.expected.cy);
    }
    // The right way up (the picture's rows count from the bottom).
    const CxImage reduced = ReadScreenPicture(jpeg, {400, 400});
    // In the 250 rows counted from the bottom, 230 lies in the upper band and 20 in the lower one,
    // both well away from the edge at 125, where the colours mix.
    ExpectColour(reduced.GetPixelColor(200, 230), ColourOf(1));
    ExpectColour(reduced.GetPixelColor(200, 20), ColourOf(2));
}

TEST(ScreenPicture, FilesThatAreNoPictureGiveNone)
{
    mlt::test::CTempFolder folder;
    const CString truncated = folder.File(u"cut.jpg");
    WriteColouredJpeg(truncated, 64, 64, ColourOf(0));
    const std::string whole = mlt::test::ReadFileBytes(truncated);
    // The first 40 bytes of a real JPEG remain, so the file starts like a picture and fails only
    // further on, unlike the text file, which fails from its first byte.
    mlt::test::WriteFileBytes(truncated, whole.substr(0, 40));
    const CString text = folder.File(u"text.jpg");
    mlt::test::WriteFileBytes(text, "not a picture");
    for (const CString& path : {truncated, text, folder.File(u"missing.jpg")})
        EXPECT_FALSE(ReadScreenPicture(path, {100, 100}).IsValid()) << WideToUtf8(path);
}

TEST(ViewerPrefetch, TheWorkerReadsTheWantedPicturesAndForgetsTheOthers)
{
    mlt::test::CTempFolder folder;
    const CString first = folder.File(u"a.jpg");
    const CString second = folder.File(u"b.jpg");
    WriteColouredJpeg(first, 200, 100, ColourOf(0));
    WriteColouredJpeg(second, 200, 100, ColourOf(1));
    CViewerPrefetch prefetch;
    // The area comes before the wish list, so the pictures are read for this size: 200 x 100 has
    // to come out 100 wide.
    prefetch.SetArea({100, 100});
    prefetch.Want({first, second});
    // The reading happens on a worker, so a picture may not be there right after Want; Find gives
    // null until it is.
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return prefetch.Find(first) && prefetch.Find(second); }));
    EXPECT_EQ(prefetch.Find(second)->GetWidth(), 100U);
    // A new list replaces the old one. The picture left out is gone at once, and the one named
    // again is kept without waiting for another read.
    prefetch.Want({second});
    EXPECT_FALSE(prefetch.Find(first));
    EXPECT_TRUE(prefetch.Find(second));
    prefetch.SetArea({50, 50});
    EXPECT_FALSE(prefetch.Find(second)) << "a new screen size reads again";
}

} // namespace
