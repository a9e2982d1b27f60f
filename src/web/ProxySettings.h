#pragma once
// The program's proxy settings. The login panel's proxy section fills them; every XML-RPC client copies them
// when it is constructed. Process-wide, without a lock: they change only on the user-interface thread before
// the workers that read them are started.

#include <string>
#include <string_view>

// Non-zero: connect through the proxy and send g_proxyAuthHeader with every request.
extern int g_proxyUse;
extern char g_proxyServer[128];
extern int g_proxyPort;
// The proxy's account and password, as the header was built from them.
extern char g_proxyUser[128];
extern char g_proxyPassword[128];
// Header text added to every request through the proxy; when not empty it ends with "\r\n".
extern std::string g_proxyAuthHeader;

// The settings as one connection uses them, copied on the thread that sets up the connection (a worker's are
// copied before it starts: the settings have no lock).
struct ProxySettingsCopy {
    bool use = false;
    std::string server;
    int port = 0;
    std::string authHeader;
};
ProxySettingsCopy CopyProxySettings();

// "Proxy-Authorization: Basic " + Base64 of account, ":" and password + "\r\n", on one line however long the
// credentials are.
std::string ProxyAuthorizationHeader(std::string_view account, std::string_view password);
