#include "BrowserProxy.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

std::optional<std::string> QueryBrowserProxyText()
{
    const char* setting = std::getenv("http_proxy");
    if (!setting || !*setting)
        setting = std::getenv("HTTP_PROXY");
    if (!setting || !*setting)
        return std::nullopt;
    // "http://user:password@host:port/" names the same proxy as "host:port".
    std::string_view text(setting);
    if (const size_t scheme = text.find("://"); scheme != std::string_view::npos)
        text.remove_prefix(scheme + 3);
    text = text.substr(0, text.find('/'));
    if (const size_t at = text.rfind('@'); at != std::string_view::npos)
        text.remove_prefix(at + 1);
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::optional<ProxyAddress> ParseBrowserProxyText(std::string_view text)
{
    std::string proxy(text);
    std::transform(proxy.begin(), proxy.end(), proxy.begin(),
        [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (const size_t http = proxy.find("http="); http != std::string::npos) {
        proxy.erase(0, http + 5);
        proxy = proxy.substr(0, proxy.find(' '));
    }
    const size_t colon = proxy.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    constexpr size_t kMaxHost = 127;
    return ProxyAddress{proxy.substr(0, std::min(colon, kMaxHost)), std::atoi(proxy.c_str() + colon + 1)};
}
