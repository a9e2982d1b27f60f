/*
 * Checks that text given to CopyTextToClipboard can be read back with GetClipboardText, whether
 * copied from this thread or a worker, and that a refused copy leaves the earlier text in place.
 */
#include "ClipboardText.h"
#include "Clipboard.h"
#include "TestSupport.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ClipboardText, PutsTextOnTheClipboard)
{
    ASSERT_TRUE(CopyTextToClipboard(nullptr, u"http://mirelto.example/photo/12 图片"));
    EXPECT_EQ(CString(u"http://mirelto.example/photo/12 图片"), GetClipboardText());

    BOOL fromWorker = FALSE;
    std::thread worker([&] { fromWorker = CopyTextToClipboard(nullptr, u"from a worker"); });
    // Pump until the text arrives and only then join: joining first would block the very thread
    // the worker's copy depends on.
    while (GetClipboardText() != u"from a worker")
        PumpWaitingMessages(); // the worker's clipboard work is carried to this thread
    worker.join();
    EXPECT_TRUE(fromWorker);
}

TEST(ClipboardText, EmptyTextOrABusyClipboardChangesNothing)
{
    ASSERT_TRUE(CopyTextToClipboard(nullptr, u"kept"));
    EXPECT_FALSE(CopyTextToClipboard(nullptr, u""));
    EXPECT_FALSE(CopyTextToClipboard(nullptr, nullptr));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(CopyTextToClipboard(nullptr, u"other")) << "another window holds the clipboard open";
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(CString(u"kept"), GetClipboardText());
}

} // namespace
