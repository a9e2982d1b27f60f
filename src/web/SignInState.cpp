/*
 * Holds the process-wide sign-in results, which start empty or zero.
 */
#include "SignInState.h"

std::string g_authString;
CString g_loginUserName;
std::string g_uploadServerHost;
std::int32_t g_uploadServerPort = 0;
BYTE g_trainFlag = 0;
std::atomic<int> g_uploadAvailable{0};
