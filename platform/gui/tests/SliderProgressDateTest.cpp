/*
 * Drives a slider, a spin button, a progress bar and a date picker with simulated input and
 * program calls, then checks the control's state and what its parent heard. CControlsParent is the
 * listener: its message map turns scroll messages and two notifications into vectors that keep the
 * order of arrival. The fixtures create the parent first, because the controls are its children,
 * and give each control a known range. The vectors only grow, so a test clears them between phases
 * or counts the earlier entries in. Input by the user is expected to fill them, position changes
 * by the program are not.
 */
#include "DateTimeCtrl.h"
#include "Edit.h"
#include "GuiTestSupport.h"
#include "ProgressCtrl.h"
#include "SliderCtrl.h"
#include "SpinButtonCtrl.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The parent's date picker and spin button, whose notifications it takes.
constexpr UINT kDatePickerId = 9;
constexpr UINT kSpinId = 12;

using mlt::test::Mouse;
using mlt::test::SendKey;
using mlt::test::SendMouse;

// Records the scroll messages of its controls (code, position, from whom) and their notifications.
class CControlsParent : public CWnd {
public:
    struct Step {
        UINT message;
        UINT code;
        int position;
        HWND from;
    };
    std::vector<Step> steps;
    // One entry for each change told by the control with the id kDatePickerId, copied because the
    // notification's structure belongs to the sender.
    std::vector<SYSTEMTIME> dates;
    // The up-down control's announced steps (position, delta), and whether the parent refuses them.
    std::vector<std::pair<int, int>> deltas;
    bool refuseSteps = false;

    // A top-level window without an owner, visible at once; the children's rectangles have to fit
    // into its 300 by 160 pixels to show up in screenshots.
    BOOL CreatePopup()
    {
        return CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 160), nullptr, 0);
    }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const Step& step : steps)
            codes.push_back(step.code);
        return codes;
    }

protected:
    void OnHScroll(UINT code, UINT position, CScrollBar* bar) { Record(WM_HSCROLL, code, position, bar); }
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) { Record(WM_VSCROLL, code, position, bar); }
    void OnDateChanged(NMHDR* header, LRESULT* result)
    {
        dates.push_back(reinterpret_cast<NMDATETIMECHANGE*>(header)->st);
        *result = 0;
    }
    // Comes before the spin button moves: iPos is still the old position and iDelta the step it
    // wants, so a click up from 41 records {41, 1}. A result other than zero refuses the step,
    // which is recorded all the same.
    void OnDeltaPos(NMHDR* header, LRESULT* result)
    {
        const auto& change = *reinterpret_cast<NMUPDOWN*>(header);
        deltas.emplace_back(change.iPos, change.iDelta);
        *result = refuseSteps ? 1 : 0;
    }

    DECLARE_MESSAGE_MAP()

private:
    void Record(UINT message, UINT code, UINT position, CScrollBar* bar)
    {
        steps.push_back({message, code, static_cast<int>(position), reinterpret_cast<CWnd*>(bar)->GetSafeHwnd()});
    }
};

// The notification entries match by id, so a date picker or spin button made with another id would
// leave its vector empty. The scroll entries take every child control.
BEGIN_MESSAGE_MAP(CControlsParent, CWnd)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_NOTIFY(DTN_DATETIMECHANGE, kDatePickerId, &CControlsParent::OnDateChanged)
ON_NOTIFY(UDN_DELTAPOS, kSpinId, &CControlsParent::OnDeltaPos)
END_MESSAGE_MAP()

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreatePopup());
        ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, CRect(10, 10, 210, 40), &parent, 4));
        slider.SetRange(0, 60, TRUE);
        slider.SetPageSize(20);
    }

    CPoint ThumbCentre() const
    {
        CRect thumb;
        slider.GetThumbRect(&thumb);
        return thumb.CenterPoint();
    }

    // Declared before the slider so that the window outlives its child: members are destroyed in
    // reverse order.
    CControlsParent parent;
    CSliderCtrl slider;
};

TEST_F(SliderTest, ThePositionStaysWithinTheRange)
{
    slider.SetPos(100);
    EXPECT_EQ(60, slider.GetPos());
    slider.SetPos(-5);
    EXPECT_EQ(0, slider.GetPos());
    slider.SetRangeMin(10);
    EXPECT_EQ(10, slider.GetPos()) << "moved in by the new minimum";
    EXPECT_TRUE(parent.steps.empty()) << "the program's changes are not told";
    slider.SetTicFreq(10);
    EXPECT_EQ(6U, slider.GetNumTics()) << "10 to 60 every 10";
}

TEST_F(SliderTest, KeysStepAndTellTheParentWithTheSlider)
{
    // 55 and a page of 20 would make 75, which the range cuts to 60. Setting the position records
    // nothing, so the codes below begin with the first key.
    slider.SetPos(55);
    SendKey(slider, VK_NEXT);
    EXPECT_EQ(60, slider.GetPos()) << "a page, stopped at the maximum";
    SendKey(slider, VK_HOME);
    EXPECT_EQ(0, slider.GetPos());
    SendKey(slider, VK_RIGHT);
    EXPECT_EQ(1, slider.GetPos());
    // Each key gives its own movement code and then TB_ENDTRACK. Right counts as a line down
    // because it raises the position.
    EXPECT_EQ(
        (std::vector<UINT>{TB_PAGEDOWN, TB_ENDTRACK, TB_TOP, TB_ENDTRACK, TB_LINEDOWN, TB_ENDTRACK}), parent.Codes());
    for (const auto& step : parent.steps) {
        EXPECT_EQ(WM_HSCROLL, step.message);
        EXPECT_EQ(slider.GetSafeHwnd(), step.from);
    }
}

TEST_F(SliderTest, DraggingTheThumbTracksAndAClickBesideItPages)
{
    CRect channel;
    slider.GetChannelRect(&channel);
    const CPoint start = ThumbCentre();
    SendMouse(slider, Mouse::LeftDown, start);
    SendMouse(slider, Mouse::Move, CPoint(channel.left + channel.Width() / 2, start.y));
    SendMouse(slider, Mouse::LeftUp, CPoint(channel.left + channel.Width() / 2, start.y));
    // A channel of less than 200 pixels is shared by 60 positions, so rounding to whole pixels may
    // shift the result by one.
    EXPECT_NEAR(30, slider.GetPos(), 1) << "the middle of the channel";
    ASSERT_EQ(3U, parent.steps.size());
    EXPECT_EQ(TB_THUMBTRACK, parent.steps[0].code);
    EXPECT_EQ(slider.GetPos(), parent.steps[0].position);
    EXPECT_EQ(TB_THUMBPOSITION, parent.steps[1].code);
    EXPECT_EQ(TB_ENDTRACK, parent.steps[2].code);

    parent.steps.clear();
    // The thumb stands near 30, far to the left of this point, so the click pages once: 30 + 20 =
    // 50, with the drag's tolerance of one carried along.
    SendMouse(slider, Mouse::LeftDown, CPoint(channel.right - 2, start.y));
    SendMouse(slider, Mouse::LeftUp, CPoint(channel.right - 2, start.y));
    EXPECT_EQ((std::vector<UINT>{TB_PAGEDOWN, TB_ENDTRACK}), parent.Codes());
    EXPECT_NEAR(50, slider.GetPos(), 1);
}

TEST_F(SliderTest, AVerticalSliderTellsWithVerticalScrolls)
{
    CSliderCtrl vertical;
    ASSERT_TRUE(vertical.Create(WS_CHILD | WS_VISIBLE | TBS_VERT, CRect(240, 10, 270, 150), &parent, 5));
    // The test sets no range here; one line down from the starting position 0 gives 1, and the
    // second recorded step is the end of tracking.
    SendKey(vertical, VK_DOWN);
    ASSERT_EQ(2U, parent.steps.size());
    EXPECT_EQ(WM_VSCROLL, parent.steps[0].message);
    EXPECT_EQ(1, vertical.GetPos());
    mlt::test::SaveScreenshot(parent, "sliders");
}

class SpinTest : public ::testing::Test {
protected:
    // The edit box must be made directly before the spin button, because UDS_AUTOBUDDY takes the
    // preceding window as the buddy. The spin button's own rectangle hardly matters, since
    // UDS_ALIGNRIGHT places it at the buddy's edge with the buddy's height.
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreatePopup());
        ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER, CRect(10, 10, 90, 32), &parent, 11));
        ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY,
            CRect(0, 0, 16, 10), &parent, kSpinId));
        spin.SetRange32(1, 1000);
        spin.SetPos32(100);
    }

    // The up arrow fills the upper half and the down arrow the lower, so the centres lie at a
    // quarter and three quarters: y 5 and 16 for a height of 22.
    CPoint ArrowCentre(bool up) const
    {
        CRect client;
        spin.GetClientRect(&client);
        return CPoint(client.Width() / 2, up ? client.Height() / 4 : client.Height() * 3 / 4);
    }
    void ClickArrow(bool up)
    {
        SendMouse(spin, Mouse::LeftDown, ArrowCentre(up));
        SendMouse(spin, Mouse::LeftUp, ArrowCentre(up));
    }
    CString BuddyText() const
    {
        CString text;
        buddy.GetWindowText(text);
        return text;
    }

    CControlsParent parent;
    CEdit buddy;
    CSpinButtonCtrl spin;
};

TEST_F(SpinTest, SitsOnItsBuddysRightAndShowsThePositionThere)
{
    EXPECT_EQ(&buddy, spin.GetBuddy()) << "the window made before it";
    CRect buddyRect;
    buddy.GetWindowRect(&buddyRect);
    CRect spinRect;
    spin.GetWindowRect(&spinRect);
    EXPECT_EQ(buddyRect.right, spinRect.left);
    // The buddy starts 10 pixels inside the parent, so subtracting 10 gives the parent's left edge
    // on the screen. From there the pair must end at 90, the right edge the buddy was created
    // with.
    EXPECT_EQ(90, spinRect.right - (buddyRect.left - 10)) << "within the buddy's old width";
    EXPECT_EQ(buddyRect.Height(), spinRect.Height());
    EXPECT_EQ(CString(u"100"), BuddyText());
    // SetPos32 returns the previous position, 100 from SetUp; the -1 makes the check fail if it
    // returns something else.
    EXPECT_EQ(1000, spin.SetPos32(5000) == 100 ? spin.GetPos32() : -1) << "kept within the range";
    EXPECT_EQ(CString(u"1000"), BuddyText());
    mlt::test::SaveScreenshot(parent, "spin_with_buddy");
}

TEST_F(SpinTest, ArrowsStepFromWhatWasTypedAndTellTheParent)
{
    // The spin button last stored 100, so reaching 42 shows that a click reads the buddy's text
    // before it steps.
    buddy.SetWindowText(u"41");
    ClickArrow(true);
    EXPECT_EQ(42, spin.GetPos32());
    EXPECT_EQ(CString(u"42"), BuddyText());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{41, 1}}), parent.deltas);
    ASSERT_EQ(2U, parent.steps.size());
    EXPECT_EQ(WM_VSCROLL, parent.steps[0].message);
    EXPECT_EQ(SB_THUMBPOSITION, parent.steps[0].code);
    EXPECT_EQ(42, parent.steps[0].position);
    EXPECT_EQ(spin.GetSafeHwnd(), parent.steps[0].from);
    EXPECT_EQ(SB_ENDSCROLL, parent.steps[1].code);

    ClickArrow(false);
    ClickArrow(false);
    EXPECT_EQ(40, spin.GetPos32());

    // Emptied so that the check below sees the refused click alone.
    parent.steps.clear();
    parent.refuseSteps = true;
    ClickArrow(true);
    EXPECT_EQ(40, spin.GetPos32()) << "a step the parent refused";
    EXPECT_TRUE(parent.steps.empty());
    parent.refuseSteps = false;

    spin.SetPos32(1);
    ClickArrow(false);
    EXPECT_EQ(1, spin.GetPos32()) << "stopped at the lower end";
    EXPECT_TRUE(parent.steps.empty()) << "nothing moved, nothing told";

    // ES_NUMBER limits what is typed, not what the program sets, so this text gets in and only the
    // error flag tells that it cannot be read.
    buddy.SetWindowText(u"12a");
    BOOL error = FALSE;
    spin.GetPos32(&error);
    EXPECT_TRUE(error) << "a buddy text that is no number";
}

TEST_F(SpinTest, ADownwardRangeTurnsTheArrowsAround)
{
    // The up arrow moves towards the upper bound, here -10, so it lowers the position: 0 to -1,
    // then two clicks down lead over 0 to 1.
    spin.SetRange32(10, -10);
    spin.SetPos32(0);
    ClickArrow(true);
    EXPECT_EQ(-1, spin.GetPos32());
    ClickArrow(false);
    ClickArrow(false);
    EXPECT_EQ(1, spin.GetPos32());
}

TEST(ProgressCtrl, FillsAsFarAsThePositionAndStartsAgainPastTheEnd)
{
    CControlsParent parent;
    ASSERT_TRUE(parent.CreatePopup());
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(0, 0, 200, 20), &parent, 6));
    progress.SetRange32(0, 200);
    progress.SetBarColor(RGB(0, 0, 255));
    EXPECT_EQ(0, progress.SetPos(100));
    const CWindowImage half = CaptureWindow(progress);
    // Position 100 of 200 fills half of the 200 pixels, so the bar ends near x 100. Probing 5
    // pixels to either side leaves room for a border, and PBS_SMOOTH avoids gaps between blocks.
    EXPECT_EQ(RGB(0, 0, 255), half.GetPixel(95, 10));
    EXPECT_NE(RGB(0, 0, 255), half.GetPixel(105, 10));
    mlt::test::SaveScreenshot(progress, "progress");
    EXPECT_EQ(100, progress.SetPos(500));
    EXPECT_EQ(200, progress.GetPos()) << "kept within the range";
    progress.SetStep(50);
    // From 200 a step of 50 would reach 250, so StepIt wraps round to 50, whereas SetPos above
    // stopped at the end.
    progress.StepIt();
    EXPECT_EQ(50, progress.GetPos()) << "past the end it starts again";
    EXPECT_EQ(50, progress.OffsetPos(25));
    EXPECT_EQ(75, progress.GetPos());
    int lower = -1;
    int upper = -1;
    progress.GetRange(lower, upper);
    EXPECT_EQ(std::pair(0, 200), std::pair(lower, upper));
}

TEST(DateTimeCtrl, TheUsersDatesAreToldAndTheProgramsAreNot)
{
    CControlsParent parent;
    ASSERT_TRUE(parent.CreatePopup());
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 150, 32), &parent, kDatePickerId));
    ASSERT_TRUE(picker.SetTime(CTime(2007, 8, 15, 10, 30, 0)));
    SYSTEMTIME shown{};
    ASSERT_EQ(GDT_VALID, picker.GetTime(&shown));
    EXPECT_EQ(2007, shown.wYear);
    EXPECT_EQ(8, shown.wMonth);
    EXPECT_EQ(15, shown.wDay);
    EXPECT_EQ(3, shown.wDayOfWeek) << "a Wednesday";
    EXPECT_EQ(10, shown.wHour) << "the program's time of day is kept";
    EXPECT_TRUE(parent.dates.empty());

    // The key changes whichever field the picker has active, so the test asks only for a different
    // date and for the same year in the notification.
    SendKey(picker, VK_UP);
    ASSERT_EQ(1U, parent.dates.size()) << "a step by the user";
    CTime changed;
    picker.GetTime(changed);
    EXPECT_NE(CTime(2007, 8, 15, 10, 30, 0), changed);
    EXPECT_EQ(changed.GetYear(), parent.dates[0].wYear);

    const CTime earliest(2007, 1, 1, 0, 0, 0);
    const CTime latest(2007, 12, 31, 0, 0, 0);
    picker.SetRange(&earliest, &latest);
    picker.SetTime(CTime(2010, 1, 1, 0, 0, 0));
    picker.GetTime(&shown);
    // Comparing the year alone leaves open which day of 2007 the picker shows.
    EXPECT_EQ(2007, shown.wYear) << "kept within the range";
    mlt::test::SaveScreenshot(parent, "date_picker");
    picker.EnableWindow(FALSE);
    EXPECT_FALSE(picker.IsWindowEnabled());
    mlt::test::SaveScreenshot(parent, "date_picker_disabled");
}

} // namespace
