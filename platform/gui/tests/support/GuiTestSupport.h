#pragma once
// Helpers for window tests: the window system (made once for the test program, on its main thread, with the
// program's resources), running the waiting messages, input as the toolkit would deliver it, and pictures.

#include "WinUser.h"

#include <functional>

namespace mlt::test {

// Runs the waiting messages on this (the user-interface) thread until done() holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000);
void PumpFor(int milliseconds);

enum class Mouse { Move, LeftDown, LeftUp, Leave };
// The toolkit's mouse event at a point of the window's client area.
void SendMouse(HWND window, Mouse action, POINT client);
// The toolkit's key press and release on the window.
void SendKey(HWND window, UINT virtualKey);

// With MLT_SCREENSHOT_DIR set, writes a picture of the window to <dir>/<name>.png, so a person can look at it.
void SaveScreenshot(HWND window, const char* name);

} // namespace mlt::test
