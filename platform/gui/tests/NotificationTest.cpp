/*
 * Checks who gets to answer a control's notification, command or colour question, which is sent to
 * the parent but may be reflected to the control first. Handlers on both sides append a line to
 * one global log and return different results, so a test can tell both who ran, in which order,
 * and whose answer won. The log must be empty before each message under test, which the fixture's
 * SetUp and the tests themselves see to.
 */
#include "GuiTestSupport.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kChanged = 0x0300; // a control's command notification code
// The children: one that handles its notifications itself, one plain window that opens the parent's range of
// double-click ids; and the parent's range of commands.
constexpr UINT kReflectingId = 10;
constexpr UINT kPlainId = 20;
constexpr UINT kLastRangeId = 29;
constexpr UINT kFirstCommandId = 100;
constexpr UINT kLastCommandId = 110;

// Records who handled what, in order.
std::vector<std::string> g_calls;

// A control that answers its own notifications through reflection entries in its message map. The
// public fields let a test choose its answers.
class CReflectingChild : public CWnd {
public:
    BOOL CreateIn(CWnd* parent, UINT id)
    {
        return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), parent, id);
    }

    // Differs from the parent's 5 and 6, so the value returned by a notification shows who
    // produced it.
    LRESULT clickResult = 11;
    BOOL passRightClickOn = FALSE;
    // Null means the control has no colour of its own and the default brush is used.
    HBRUSH brush = nullptr;

protected:
    void OnReflectedClick(NMHDR*, LRESULT* result)
    {
        g_calls.emplace_back("child click");
        *result = clickResult;
    }
    // The extended form reports whether the notification is finished: TRUE stops it here, FALSE
    // lets the parent's handler run as well. It leaves the result untouched.
    BOOL OnReflectedRightClick(NMHDR*, LRESULT*)
    {
        g_calls.emplace_back("child right click");
        return !passRightClickOn;
    }
    void OnReflectedChange() { g_calls.emplace_back("child change"); }
    // The kind is the CTLCOLOR_ constant, not the message number: WM_CTLCOLORSTATIC arrives as
    // CTLCOLOR_STATIC, which is 6.
    HBRUSH CtlColor(CDC*, UINT kind)
    {
        g_calls.emplace_back("child colour " + std::to_string(kind));
        return brush;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
ON_NOTIFY_REFLECT(NM_CLICK, &CReflectingChild::OnReflectedClick)
ON_NOTIFY_REFLECT_EX(NM_RCLICK, &CReflectingChild::OnReflectedRightClick)
ON_CONTROL_REFLECT(kChanged, &CReflectingChild::OnReflectedChange)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CNotifiedParent : public CWnd {
public:
    BOOL CreatePopup() { return CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0); }

protected:
    void OnClick(NMHDR* header, LRESULT* result)
    {
        g_calls.emplace_back("parent click " + std::to_string(header->idFrom));
        *result = 5;
    }
    void OnRightClick(NMHDR*, LRESULT* result)
    {
        g_calls.emplace_back("parent right click");
        *result = 6;
    }
    // Logs both the id passed by the range entry and the one in the header, which shows that they
    // agree.
    void OnDoubleClickRange(UINT id, NMHDR* header, LRESULT*)
    {
        g_calls.emplace_back("parent double click " + std::to_string(id) + " from " + std::to_string(header->idFrom));
    }
    void OnChange() { g_calls.emplace_back("parent change"); }
    void OnCommandRange(UINT id) { g_calls.emplace_back("parent command " + std::to_string(id)); }

    DECLARE_MESSAGE_MAP()
};

// The reflecting child has entries here for click and right click too. That is what makes the
// tests meaningful: the parent could answer, and stays silent only if the child has stopped the
// notification.
BEGIN_MESSAGE_MAP(CNotifiedParent, CWnd)
ON_NOTIFY(NM_CLICK, kReflectingId, &CNotifiedParent::OnClick)
ON_NOTIFY(NM_CLICK, kPlainId, &CNotifiedParent::OnClick)
ON_NOTIFY(NM_RCLICK, kReflectingId, &CNotifiedParent::OnRightClick)
ON_NOTIFY_RANGE(NM_DBLCLK, kPlainId, kLastRangeId, &CNotifiedParent::OnDoubleClickRange)
ON_CONTROL(kChanged, kPlainId, &CNotifiedParent::OnChange)
ON_COMMAND_RANGE(kFirstCommandId, kLastCommandId, &CNotifiedParent::OnCommandRange)
END_MESSAGE_MAP()

// A parent and two children: 10 handles its notifications itself, 20 is a plain window.
class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is global and would otherwise still hold lines from the previous test.
        g_calls.clear();
        // The parent comes first because both children need its window to be created in.
        ASSERT_TRUE(parent.CreatePopup());
        ASSERT_TRUE(reflecting.CreateIn(&parent, kReflectingId));
        ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &parent, kPlainId));
    }

    // Sends a notification to the parent the way a control does, with the id both in wParam and in
    // the header. The header can live on the stack because SendMessage returns only after handling
    // is complete.
    LRESULT Notify(CWnd& from, UINT code)
    {
        NMHDR header{from.GetSafeHwnd(), static_cast<UINT_PTR>(from.GetDlgCtrlID()), code};
        return parent.SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }

    // Declared before the children, so it is destroyed after them.
    CNotifiedParent parent;
    CReflectingChild reflecting;
    CWnd plain;
};

TEST_F(NotificationTest, ANotificationGoesToTheControlFirstAndStopsThere)
{
    EXPECT_EQ(11, Notify(reflecting, NM_CLICK)) << "the control's result";
    EXPECT_EQ(std::vector<std::string>{"child click"}, g_calls);
    g_calls.clear();
    EXPECT_EQ(5, Notify(plain, NM_CLICK)) << "a control without its own handler leaves it to the parent";
    EXPECT_EQ(std::vector<std::string>{"parent click 20"}, g_calls);
}

TEST_F(NotificationTest, AnExtendedReflectionLetsTheParentHaveItToo)
{
    // The child ended the notification without setting a result, so the sender sees 0.
    EXPECT_EQ(0, Notify(reflecting, NM_RCLICK));
    EXPECT_EQ(std::vector<std::string>{"child right click"}, g_calls);
    g_calls.clear();
    reflecting.passRightClickOn = TRUE;
    // Now both handlers run, the child first, and the 6 set by the parent is what the sender gets.
    EXPECT_EQ(6, Notify(reflecting, NM_RCLICK));
    EXPECT_EQ((std::vector<std::string>{"child right click", "parent right click"}), g_calls);
}

TEST_F(NotificationTest, RangesMatchEveryIdBetweenTheirEnds)
{
    CWnd last;
    // Id 29 is the last one in the range and 30, created below, the first one past it; both ends
    // of a range are included.
    ASSERT_TRUE(last.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &parent, kLastRangeId));
    CWnd beyond;
    ASSERT_TRUE(beyond.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &parent, 30));
    Notify(plain, NM_DBLCLK);
    Notify(last, NM_DBLCLK);
    Notify(beyond, NM_DBLCLK);
    EXPECT_EQ((std::vector<std::string>{"parent double click 20 from 20", "parent double click 29 from 29"}), g_calls);

    g_calls.clear();
    // Takes a value just outside, on and between the ends of 100 to 110; 99 and 111 must leave no
    // line. The zero lParam marks a command that comes from no control.
    for (const UINT id : {99U, 100U, 105U, 110U, 111U})
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    EXPECT_EQ((std::vector<std::string>{"parent command 100", "parent command 105", "parent command 110"}), g_calls);
}

TEST_F(NotificationTest, ControlCommandsAreReflectedToo)
{
    // A control's command carries its id in the low word, the notification code in the high word
    // and its window in lParam. The window is what makes reflection to the control possible.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kReflectingId, static_cast<WORD>(kChanged)),
        reinterpret_cast<LPARAM>(reflecting.GetSafeHwnd()));
    parent.SendMessage(
        WM_COMMAND, MAKEWPARAM(kPlainId, static_cast<WORD>(kChanged)), reinterpret_cast<LPARAM>(plain.GetSafeHwnd()));
    EXPECT_EQ((std::vector<std::string>{"child change", "parent change"}), g_calls);
}

TEST_F(NotificationTest, AControlChoosesItsOwnColoursOrLeavesThemToTheDefault)
{
    CBrush own(RGB(1, 2, 3));
    reflecting.brush = own;
    CClientDC dc(&reflecting);
    // Asks the parent for the control's background as a static control would, with the device
    // context and the control's window. It is used twice, before and after the brush is taken
    // away.
    const auto ask = [&] {
        return reinterpret_cast<HBRUSH>(parent.SendMessage(
            WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(reflecting.GetSafeHwnd())));
    };
    EXPECT_EQ(static_cast<HBRUSH>(own), ask());
    EXPECT_EQ(std::vector<std::string>{"child colour 6"}, g_calls);
    reflecting.brush = nullptr;
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), ask()) << "no brush of its own: the default one";
}

// A parent with colours of its own asks its base handler, which hands the question to the control.
class CColouringParent : public CWnd {
public:
    HBRUSH fromBase = nullptr;

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind)
    {
        // The base handler reflects the question to the control and returns the control's brush.
        // It is kept for the test only, since the parent answers with a brush of its own.
        fromBase = CWnd::OnCtlColor(dc, window, kind);
        return GetSysColorBrush(COLOR_WINDOW);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouringParent, CWnd)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST(Notifications, AParentsOwnColourHandlerComesFirstAndItsBaseAsksTheControl)
{
    CColouringParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    CReflectingChild child;
    ASSERT_TRUE(child.CreateIn(&parent, 1));
    CBrush own(RGB(4, 5, 6));
    child.brush = own;
    CClientDC dc(&child);
    const auto brush = reinterpret_cast<HBRUSH>(parent.SendMessage(
        WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(child.GetSafeHwnd())));
    // The sender gets the parent's brush, while the control's brush got only as far as the base
    // call.
    EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW), brush);
    EXPECT_EQ(static_cast<HBRUSH>(own), parent.fromBase);
}

} // namespace
