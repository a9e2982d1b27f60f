#pragma once
// Lets a test set the program's proxy settings and puts them back to "no proxy" when it ends.

#include "ProxySettings.h"

namespace mlt::test {

class CProxySettingsScope {
public:
    CProxySettingsScope() = default;
    CProxySettingsScope(const CProxySettingsScope&) = delete;
    CProxySettingsScope& operator=(const CProxySettingsScope&) = delete;
    ~CProxySettingsScope()
    {
        g_proxyUse = 0;
        g_proxyServer[0] = '\0';
        g_proxyPort = 0;
        g_proxyUser[0] = '\0';
        g_proxyPassword[0] = '\0';
        g_proxyAuthHeader.clear();
    }
};

} // namespace mlt::test
