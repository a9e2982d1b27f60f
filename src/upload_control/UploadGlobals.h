#pragma once
// The process-wide state of the control. The texts are UTF-8. They are written on the page's thread before the
// upload panel starts its workers, which only read them while the panel runs.

#include "UploadRecords.h"
#include "WinTypes.h"

#include <atomic>
#include <string>
#include <vector>

// The signed-in user's id, the value of the page's " uuid=" cookie; empty when nobody is signed in.
extern std::string g_userId;
// The authentication text that every service call carries as "authstring". Never logged or written anywhere.
extern std::string g_authString;
// The window of the upload panel that ShowUI runs; null while none runs. Service faults and the queue's boxes
// are sent to it (message 1559).
extern HWND g_activePanel;

// The upload server of the visit, fixed when the visit opens, before any worker starts.
extern char g_uploadServerHost[260];
extern int g_uploadServerPort;
// 1 when the visit has an upload server.
extern std::atomic<int> g_uploadAvailable;
// Every answer of getuploadservers of the process; the first one is used.
extern std::vector<UploadServerRecord> g_uploadServers;
// The remaining upload capacity in bytes, as last asked.
extern std::atomic<int> g_uploadCapacity;

// The longest web album id the control keeps; the service's ids are shorter.
inline constexpr int kAlbumIdLength = 20;

// The control's version, sent with the start and stop notices too.
inline constexpr const char* kControlVersion = "1.0.1.2";
