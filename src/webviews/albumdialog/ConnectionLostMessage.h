#pragma once
// Posted to the left panel by every web window whose call did not reach the service (wParam 0, lParam -1): the
// user is signed out and told so.

#include "WinUser.h"

constexpr UINT WM_WEB_CONNECTION_LOST = WM_USER + 500;
