#pragma once
// The upload panel and its dialogs against the web service double, in the test program's window system: the
// control's settings aimed at the double, the account "ann" signed in (g_authString is its session), a page the
// visit trusts, the control's resources, and picture files of the test's own.

#include "ComTestSupport.h"
#include "ControlAtDouble.h"
#include "GuiTestSupport.h"
#include "Registry.h"
#include "ResourceModule.h"
#include "ServiceDoubleTest.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "UploadGlobals.h"
#include "UploadPageCheck.h"
#include "UploadPanelDlg.h"
#include "WindowSystem.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mlt::test {

// A JPEG of the size in one colour (red, green, blue), with a band of another along its top rows.
inline std::string JpegPicture(int width, int height, RGBQUAD colour)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, colour);
    BYTE* buffer = nullptr;
    long size = 0;
    picture.Encode(buffer, size, kImageTypeJpg);
    std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    CxImage::FreeMemory(buffer);
    return bytes;
}

// Runs each step on the user-interface thread once the next dialog that was not shown before is up, in order,
// while that thread runs the modal loops; joins on destruction.
class CDialogSteps {
public:
    using Step = std::function<void(CWnd& dialog)>;

    explicit CDialogSteps(std::vector<Step> steps)
        // The dialogs shown before are noted here, not on the thread: the first dialog may be up before it runs.
        : m_thread([this, steps = std::move(steps), seen = ShownDialogs()]() mutable {
              for (const Step& step : steps) {
                  const HWND next = WaitForNewDialog(seen);
                  if (!next)
                      return;
                  seen.push_back(next);
                  // The dialog takes its first messages before the step acts on it.
                  std::this_thread::sleep_for(std::chrono::milliseconds(30));
                  // Counted on the user-interface thread before the step's own messages can end the modal loop,
                  // so that the caller of the loop sees the step done when the loop returns.
                  mlt::gui::RunOnUiThread([&] {
                      if (CWnd* dialog = CWnd::FromHandle(next))
                          step(*dialog);
                      ++m_done;
                  });
              }
          })
    {}
    CDialogSteps(const CDialogSteps&) = delete;
    CDialogSteps& operator=(const CDialogSteps&) = delete;
    ~CDialogSteps() { m_thread.join(); }

    // The steps taken so far.
    int Done() const { return m_done; }

private:
    static HWND WaitForNewDialog(const std::vector<HWND>& seen)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPumpPatience);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const HWND dialog : ShownDialogs())
                if (std::find(seen.begin(), seen.end(), dialog) == seen.end())
                    return dialog;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }

    std::atomic<int> m_done{0};
    std::thread m_thread;
};

// A click of the window's control as the window hears it.
inline void ClickControl(CWnd& window, int id)
{
    CWnd* control = window.GetDlgItem(id);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
        reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr));
}

inline constexpr RGBQUAD kRed{0, 0, 230, 0};
inline constexpr RGBQUAD kGreen{0, 190, 0, 0};
inline constexpr RGBQUAD kBlue{230, 0, 0, 0};

class UploadPanelTest : public ServiceDoubleTest {
protected:
    UploadPanelTest()
    {
        AimControlAtDouble(m_double);
        g_userId = "7";
        SetUploadPageCheck([] { return true; });
    }
    ~UploadPanelTest() override
    {
        if (m_panel && m_panel->GetSafeHwnd())
            m_panel->DestroyWindow();
        m_panel.reset();
        SetUploadPageCheck({});
        g_authString.clear();
        g_userId.clear();
        g_uploadServers.clear();
        g_queuedPaths.clear();
    }

    // Writes a picture file into the test's folder; returns its path.
    CString Picture(const char16_t* name, int width = 200, int height = 150, RGBQUAD colour = kRed)
    {
        const CString path = m_pictures.File(name);
        WriteFileBytes(path, JpegPicture(width, height, colour));
        return path;
    }

    // The panel, made modeless and shown, as ShowUI makes it modal.
    CUploadPanelDlg& OpenPanel()
    {
        m_panel = std::make_unique<CUploadPanelDlg>([this](const CString& text, UINT) {
            m_boxes.push_back(WideToUtf8(text));
            return LRESULT{IDOK};
        });
        EXPECT_TRUE(m_panel->Create(CUploadPanelDlg::IDD));
        m_panel->ShowWindow(SW_SHOW);
        return *m_panel;
    }

    // Shows the folder in the folder list and waits until every thumbnail is in.
    void ShowFolder(const CString& folder)
    {
        CThumbListCtrl& list = m_panel->FolderList();
        list.ShowFolder(folder);
        EXPECT_TRUE(PumpUntil([&] {
            return !list.IsLoading() && list.GetImageList(LVSIL_NORMAL)->GetImageCount() == list.GetItemCount();
        }));
    }

    std::string State(const std::string& what) { return m_double.Service("state", "{'what': '" + what + "'}"); }

    CTempRegistry m_registry;
    CTempFolder m_pictures;
    CResourceScope m_resources{&UploadControlResourceModule()};
    std::unique_ptr<CUploadPanelDlg> m_panel;
    std::vector<std::string> m_boxes;
};

} // namespace mlt::test
