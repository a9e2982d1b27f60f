/*
 * Creates the shown windows that control tests use as parents, notes each command's notification
 * code before the base class handles it, and registers a copy of the dialog class.
 */
#include "TestWindows.h"

#include "GuiTestSupport.h"

namespace mlt::test {

BOOL CNotifiedWindow::CreateWindow()
{
    return CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
}

BOOL CNotifiedWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    notifications.push_back(HIWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
}

void NotifiedWindowTest::SetUp()
{
    ASSERT_TRUE(parent.CreateWindow());
    ASSERT_TRUE(ActivateWindow(parent));
}

void RegisterTestDialogClass()
{
    WNDCLASS dialogClass{};
    // A repeated call finds the copy already registered and returns.
    if (!GetClassInfo(nullptr, u"#32770", &dialogClass) || GetClassInfo(nullptr, u"mlt test bar", &dialogClass))
        return;
    dialogClass.lpszClassName = u"mlt test bar";
    AfxRegisterClass(&dialogClass);
}

} // namespace mlt::test
