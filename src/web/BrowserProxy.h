#pragma once
// The browser's proxy, as the components read it: the desktop's http_proxy setting stands in for the browser's
// proxy information, whose text lists "host:port" or entries such as "http=host:port https=host:port".

#include <optional>
#include <string>
#include <string_view>

// The proxy text of the named proxy, or nothing when the browser connects directly.
std::optional<std::string> QueryBrowserProxyText();

struct ProxyAddress {
    std::string host; // at most 127 characters
    int port = 0;
};

// The entry after "http=" (up to the next blank) or else the whole lower-cased text, split at its first ":";
// nothing when it has no ":".
std::optional<ProxyAddress> ParseBrowserProxyText(std::string_view text);
