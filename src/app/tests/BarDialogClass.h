#pragma once
// The dialog class "mirelto bar" that the program registers at start-up, for tests that build the main window's
// bars without the application object.

#include "WinUser.h"

#include <gtest/gtest.h>

inline void RegisterBarDialogClass()
{
    WNDCLASS barClass{};
    if (GetClassInfo(AfxGetResourceHandle(), u"mirelto bar", &barClass))
        return;
    ASSERT_TRUE(GetClassInfo(AfxGetResourceHandle(), u"#32770", &barClass));
    barClass.lpszClassName = u"mirelto bar";
    ASSERT_TRUE(AfxRegisterClass(&barClass));
}
