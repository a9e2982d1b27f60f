/*
 * Holds the process-wide proxy settings, hands them out as an independent copy and builds the
 * Basic authorization header.
 */
#include "ProxySettings.h"

#include "Base64.h"

#include <cstdint>
#include <cstring>

int g_proxyUse = 0;
char g_proxyServer[128] = {};
int g_proxyPort = 0;
char g_proxyUser[128] = {};
char g_proxyPassword[128] = {};
std::string g_proxyAuthHeader;

ProxySettingsCopy CopyProxySettings()
{
    // strnlen keeps the read inside the 128 bytes even without a terminator.
    return {g_proxyUse != 0, std::string(g_proxyServer, strnlen(g_proxyServer, sizeof g_proxyServer)), g_proxyPort,
        g_proxyAuthHeader};
}

std::string ProxyAuthorizationHeader(std::string_view account, std::string_view password)
{
    // Account "a" and password "b" give "a:b", encoded as "YTpi".
    std::string credentials(account);
    credentials += ':';
    credentials += password;
    std::string header = "Proxy-Authorization: Basic ";
    AppendBase64(header, reinterpret_cast<const std::uint8_t*>(credentials.data()), credentials.size(),
        Base64Layout::SingleLine);
    header += "\r\n";
    return header;
}
