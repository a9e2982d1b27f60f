/*
 * Checks that PostMessage, SendMessage and IsWindow go through the messenger installed with
 * SetWindowMessenger and do nothing without one. The recording messenger knows a single live
 * window and notes each post and send, so a test can compare both what arrived and what the caller
 * got back.
 */
#include "WindowMessages.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Recorded {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent;
};

class CRecordingMessenger : public IWindowMessenger {
public:
    BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        records.push_back({window, message, wParam, lParam, false});
        return Exists(window);
    }
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        records.push_back({window, message, wParam, lParam, true});
        // Without a messenger a send gives 0, so 42 at the caller shows that this result was
        // passed on.
        return Exists(window) ? 42 : 0;
    }
    BOOL Exists(HWND window) override { return window == live; }

    // A made-up handle, which is only compared and never dereferenced.
    HWND live = reinterpret_cast<HWND>(1);
    std::vector<Recorded> records;
};

TEST(WindowMessages, NothingIsDeliveredWithoutAMessenger)
{
    SetWindowMessenger(nullptr);
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(1), WM_USER + 302, 0, 0));
    EXPECT_EQ(0, SendMessage(reinterpret_cast<HWND>(1), WM_USER + 538, 0, 0));
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(1)));
}

TEST(WindowMessages, GoThroughTheInstalledMessenger)
{
    CRecordingMessenger messenger;
    SetWindowMessenger(&messenger);
    EXPECT_TRUE(PostMessage(messenger.live, WM_USER + 302, 1, 2));
    EXPECT_EQ(42, SendMessage(messenger.live, WM_USER + 538, 3, 4));
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(2), WM_USER + 303, 0, 0)) << "a window that is gone";
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
    // The messenger is local to this test and must be uninstalled before it goes out of scope.
    SetWindowMessenger(nullptr);
    // Four posts and sends leave three records: the window that is gone still reaches the
    // messenger, the null window does not.
    ASSERT_EQ(3u, messenger.records.size());
    EXPECT_EQ(UINT{WM_USER + 302}, messenger.records[0].message);
    EXPECT_FALSE(messenger.records[0].sent);
    EXPECT_TRUE(messenger.records[1].sent);
    EXPECT_EQ(WPARAM{3}, messenger.records[1].wParam);
    EXPECT_EQ(LPARAM{4}, messenger.records[1].lParam);
}

} // namespace
