// A window system that a program keeps until its exit, as the benchmarks' offscreen one is kept: it goes after
// the user-interface thread's own objects, among them the text it shaped, and after the toolkit's own statics,
// with the windows still open then.

#include "ComboBox.h"
#include "TestCanvas.h"
#include "WindowSystem.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

CWindowSystem& WindowSystemKeptUntilExit()
{
    static int argc = 1;
    static char program[] = "window_system_exit";
    static char* argv[] = {program, nullptr};
    // Destroyed at the exit, after the thread's objects and the statics the toolkit made after it.
    static CWindowSystem system(argc, argv);
    return system;
}

[[noreturn]] void DrawTextAndExitWithTheWindowSystemKept()
{
    WindowSystemKeptUntilExit();
    {
        mlt::test::CTestCanvas canvas(200, 20);
        // Enough lines that the shaped-text store holds a large table.
        for (int line = 0; line < 5000; ++line) {
            CString text;
            text.Format(u"line %d", line);
            CRect box(0, 0, 200, 20);
            canvas.dc.DrawText(text, &box, DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    std::exit(0);
}

[[noreturn]] void ExitWithComboBoxesOpen()
{
    WindowSystemKeptUntilExit();
    // Left to the window system, which destroys them at the exit with their window.
    auto* window = new CWnd;
    window->CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    for (const DWORD kind : {CBS_DROPDOWNLIST, CBS_DROPDOWN, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS}) {
        auto* combo = new CComboBox;
        combo->Create(WS_CHILD | WS_VISIBLE | kind, CRect(10, 10, 160, 210), window, 9);
        combo->AddString(u"one");
        combo->SetCurSel(0);
        // The list made once, as a dropped list makes it.
        combo->SetDroppedWidth(200);
    }
    PumpWaitingMessages();
    std::exit(0);
}

TEST(WindowSystemAtExit, EndsCleanlyAfterTheThreadsShapedTextWent)
{
    EXPECT_EXIT(DrawTextAndExitWithTheWindowSystemKept(), ::testing::ExitedWithCode(0), "");
}

TEST(WindowSystemAtExit, EndsCleanlyWithComboBoxesStillOpen)
{
    EXPECT_EXIT(ExitWithComboBoxesOpen(), ::testing::ExitedWithCode(0), "");
}

} // namespace
