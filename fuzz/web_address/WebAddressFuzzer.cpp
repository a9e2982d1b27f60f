// The host of a web address decides which site a page belongs to, and so what it may reach: the address comes
// from pages and from the service's replies. The input's first line is a site's domain, the rest an address.

#include "WebAddress.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(
        lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string WithoutTrailingDots(std::string text)
{
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

void Expect(bool holds)
{
    if (!holds)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view domain = input.substr(0, lineEnd);
    const std::string_view address = lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1);

    // A host is one plain lower-case name: nothing that ends the authority or names a user is left in it.
    const std::string host = WebAddressHost(address);
    if (!host.empty()) {
        const std::string scheme = Lower(address.substr(0, 8));
        Expect(scheme.starts_with("http://") || scheme.starts_with("https://"));
        Expect(host.find_first_of("/\\?#@") == std::string::npos);
        Expect(host == Lower(host) && host.back() != '.');
    }

    // Under a domain means the domain itself or a name that ends with "." and the domain, whatever the case.
    const std::string site = WithoutTrailingDots(Lower(domain));
    const bool under = IsAddressUnderHost(address, domain);
    if (under)
        Expect(host == site || (host.size() > site.size() && host.ends_with("." + site)));
    Expect(under == IsHostUnderDomain(host, domain));
    Expect(IsHostUnderDomain(Lower(domain), domain) == !site.empty());
    return 0;
}
