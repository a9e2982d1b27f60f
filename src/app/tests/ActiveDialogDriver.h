#pragma once
// Answers the dialog or message box that the main window opens while a test drives it.

#include "UiTestSupport.h"
#include "WindowSystem.h"
#include "Wnd.h"

#include <chrono>
#include <functional>
#include <thread>

// The main window's panes are dialogs too, so the dialog a command opens is told by being the active window:
// once it is, it is looked at on the user-interface thread and sent the click. A dialog that does not come up
// within the patience is given up on, for the test to find out. Joins on destruction.
class CActiveDialogDriver {
public:
    CActiveDialogDriver(HWND frame, mlt::test::PostedMessage click, std::function<void(CWnd&)> inspect = {})
        : m_thread([frame, click, inspect = std::move(inspect)] {
              const auto giveUp
                  = std::chrono::steady_clock::now() + std::chrono::milliseconds(mlt::test::kPumpPatience);
              HWND dialog = nullptr;
              while (!(dialog = ::GetActiveWindow()) || dialog == frame || !::IsWindowVisible(dialog)) {
                  if (std::chrono::steady_clock::now() > giveUp)
                      return;
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
              if (inspect)
                  mlt::gui::CallOnUiThread([&] { inspect(*CWnd::FromHandle(dialog)); });
              CWnd* control = CWnd::FromHandle(dialog)->GetDlgItem(click.controlId);
              ::PostMessage(control ? control->GetSafeHwnd() : dialog, click.message, click.wParam, 0);
          })
    {}
    CActiveDialogDriver(const CActiveDialogDriver&) = delete;
    CActiveDialogDriver& operator=(const CActiveDialogDriver&) = delete;
    ~CActiveDialogDriver() { m_thread.join(); }

private:
    std::thread m_thread;
};
