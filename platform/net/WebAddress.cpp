/*
 * Cuts the host out of a web address and decides whether a host belongs to a domain. Names are
 * compared in lower case and without trailing dots, and an address that yields no host gives an
 * empty name, which lies under no domain.
 */
#include "WebAddress.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower;
}

// The prefix must already be lower case, as only the text is converted.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

} // namespace

std::string WebAddressHost(std::string_view address)
{
    std::string_view rest;
    if (StartsWithNoCase(address, "http://"))
        rest = address.substr(7);
    else if (StartsWithNoCase(address, "https://"))
        rest = address.substr(8);
    else
        return {};
    // A backslash ends the authority too: browsers read "http://a.com\@b.com" as a page of a.com.
    std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos)
            return {};
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    while (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    return Lower(host);
}

bool IsAddressUnderHost(std::string_view address, std::string_view siteHost)
{
    return IsHostUnderDomain(WebAddressHost(address), siteHost);
}

bool IsHostUnderDomain(std::string_view hostName, std::string_view domain)
{
    std::string host = Lower(hostName);
    std::string site = Lower(domain);
    for (std::string* name : {&host, &site})
        while (!name->empty() && name->back() == '.')
            name->pop_back();
    if (host.empty() || site.empty())
        return false;
    if (host == site)
        return true;
    return host.size() > site.size() && host.ends_with(site) && host[host.size() - site.size() - 1] == '.';
}
