// A window system that a program keeps until its exit, as the benchmarks' offscreen one is kept: it goes after
// the user-interface thread's own objects, among them the text it shaped.

#include "TestCanvas.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

[[noreturn]] void DrawTextAndExitWithTheWindowSystemKept()
{
    static int argc = 1;
    static char program[] = "window_system_exit";
    static char* argv[] = {program, nullptr};
    // Destroyed at the exit, after the thread's objects.
    static CWindowSystem system(argc, argv);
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

TEST(WindowSystemAtExit, EndsCleanlyAfterTheThreadsShapedTextWent)
{
    EXPECT_EXIT(DrawTextAndExitWithTheWindowSystemKept(), ::testing::ExitedWithCode(0), "");
}

} // namespace
