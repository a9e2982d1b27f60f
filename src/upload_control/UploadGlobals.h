#pragma once
// The process-wide state of the control. The texts are UTF-8. They are written on the page's thread before the
// upload panel starts its workers, which only read them while the panel runs.

#include "WinTypes.h"

#include <string>

// The signed-in user's id, the value of the page's " uuid=" cookie; empty when nobody is signed in.
extern std::string g_userId;
// The authentication text that every service call carries as "authstring". Never logged or written anywhere.
extern std::string g_authString;
// The window of the upload panel that ShowUI runs; null while none runs. Service faults and the queue's boxes
// are sent to it (message 1559).
extern HWND g_activePanel;

// The control's version, sent with the start and stop notices too.
inline constexpr const char* kControlVersion = "1.0.1.2";
