#pragma once
// What the window tests need to know of the file dialog's chooser, which reads its folder in the background.

#include "WinUser.h"

namespace mlt::test {

// True once the chooser of the file dialog lists entries of the folder it shows (user-interface thread).
bool ChooserHasListed(HWND fileDialog);

} // namespace mlt::test
