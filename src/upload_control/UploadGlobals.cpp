#include "UploadGlobals.h"

std::string g_userId;
std::string g_authString;
HWND g_activePanel = nullptr;
