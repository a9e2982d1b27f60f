/*
 * Cuts the text at each semicolon and returns what follows the key in the first match: "a=1;
 * uuid=7" with " uuid=" gives "7".
 */
#include "PageCookies.h"

std::string CookieValue(std::string_view cookieText, std::string_view key)
{
    std::string_view rest(cookieText);
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        const std::string_view token = rest.substr(0, end);
        if (!token.empty() && token.starts_with(key))
            return std::string(token.substr(key.size()));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return {};
}
