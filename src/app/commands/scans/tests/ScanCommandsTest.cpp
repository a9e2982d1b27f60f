// The scan commands over a stand-in for the main window: a scan runs on its worker behind the progress window's
// message, one at a time, and the whole-disk item says what it would do.

#include "ScanCommands.h"

#include "CmdUI.h"
#include "FolderTreePane.h"
#include "GuiTestSupport.h"
#include "PictureScanProgressDlg.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"
#include "Sync.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr UINT kStopWholeDiskScanText = 41270;
constexpr UINT kStartWholeDiskScanText = 41271;

// The window the scans live in: it hands its private messages to them as the main window does, and counts the
// progress window's.
class CScanHostWindow : public CWnd {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_SHOW_SCAN_PROGRESS)
            ++progressShown;
        if (message >= WM_USER && scans.OnTargetMessage(message, wParam, lParam, result))
            return TRUE;
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }

    CFolderTreePane folderPane;
    CScanCommands scans{*this, folderPane};
    int progressShown = 0;
};

// What an update handler answered.
class CRecordedCmdUI : public CCmdUI {
public:
    void SetText(LPCTSTR text) override { this->text = text; }
    CString text;
};

} // namespace

TEST(ScanCommands, AScanRunsOnItsWorkerBehindTheProgressWindowOneAtATime)
{
    CScanHostWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    std::atomic<bool> release = false;
    std::atomic<int> scansRun = 0;
    ASSERT_TRUE(window.scans.StartPictureScan([&] {
        while (!release)
            Sleep(5);
        ++scansRun;
    }));
    EXPECT_TRUE(window.scans.IsScanRunning());
    EXPECT_FALSE(window.scans.StartPictureScan([&] { ++scansRun; })) << "a second scan waits for the first";

    release = true;
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return !window.scans.IsScanRunning() && window.progressShown == 1; }));
    EXPECT_EQ(1, scansRun);
    window.scans.Stop();
}

TEST(ScanCommands, TheWholeDiskItemOffersToStopAWalkThatRunsAndToStartOneThatDoesNot)
{
    CScanHostWindow window;
    for (const int on : {0, 1}) {
        g_wholeDiskScanOn = on;
        CRecordedCmdUI ui;
        ui.m_nID = command_ids::kToggleWholeDiskScanCommand;
        ASSERT_TRUE(ui.DoUpdate(&window.scans, FALSE));
        EXPECT_EQ(LoadStringResource(on ? kStopWholeDiskScanText : kStartWholeDiskScanText), ui.text) << on;
    }
    g_wholeDiskScanOn = 0;
}
