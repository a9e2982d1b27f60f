#pragma once
// Windows that several of the window layer's tests use.

#include "Wnd.h"

#include <gtest/gtest.h>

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

// Tests of a control made in a shown, active CNotifiedWindow (parent), so that the keyboard can reach it.
struct NotifiedWindowTest : ::testing::Test {
    void SetUp() override;
    CNotifiedWindow parent;
};

// The class "mlt test bar" that the tests' dialog template 710 names: a copy of the dialog class.
void RegisterTestDialogClass();

} // namespace mlt::test
