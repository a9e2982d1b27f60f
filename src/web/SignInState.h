#pragma once
// What the sign-in leaves for every later call. Process-wide and without a lock: only the login and the
// sign-in worker write it, before the sign-in starts the threads that read it.

#include "CString.h"
#include "WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

// The login's answer, sent back as "authstring" with every call. Empty until the first successful login; a
// sign-out leaves it until the next login replaces it.
extern std::string g_authString;
// The user name of the last login attempt.
extern CString g_loginUserName;
// The upload server the sign-in was given (at most 260 characters), and its port.
extern std::string g_uploadServerHost;
extern std::int32_t g_uploadServerPort;
// 1 when the service has said that it trains faces of this user.
extern BYTE g_trainFlag;
// 1 once the sign-in found an upload server; uploads are queued only then.
extern std::atomic<int> g_uploadAvailable;
