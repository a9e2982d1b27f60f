/*
 * Defines the control's process-wide state, which starts without user, panel or upload server.
 */
#include "UploadGlobals.h"

std::string g_userId;
std::string g_authString;
HWND g_activePanel = nullptr;

char g_uploadServerHost[260] = {};
int g_uploadServerPort = 0;
std::atomic<int> g_uploadAvailable{0};
std::vector<UploadServerRecord> g_uploadServers;
std::atomic<int> g_uploadCapacity{0};
