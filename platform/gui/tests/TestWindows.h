#pragma once
// Windows that several of the window layer's tests use.

#include "Wnd.h"

#include <vector>

namespace mlt::test {

// A shown top-level window that keeps the notification codes its controls send it (WM_COMMAND).
class CNotifiedWindow : public CWnd {
public:
    BOOL CreateWindow();

    std::vector<WORD> notifications;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The class "mlt test bar" that the tests' dialog template 710 names: a copy of the dialog class.
void RegisterTestDialogClass();

} // namespace mlt::test
