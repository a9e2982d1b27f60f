/*
 * Reduces a configured scheme to one of two fixed spellings and joins it with host and port into
 * request targets.
 */
#include "ServiceAddress.h"

#include "XmlRpcText.h"

namespace {

constexpr std::string_view kSecureScheme = "https";

} // namespace

std::string ServiceScheme(std::string_view configured)
{
    // The size test rules out longer text that merely begins with the scheme: "https2" gives
    // "http".
    const bool secure
        = configured.size() == kSecureScheme.size() && XmlRpc::XmlRpcStartsWithNoCase(configured, kSecureScheme);
    return secure ? std::string(kSecureScheme) : std::string("http");
}

int DefaultServicePort(std::string_view scheme)
{
    // The comparison is case-sensitive, so pass what ServiceScheme returned.
    return scheme == kSecureScheme ? 443 : 80;
}

std::string ServiceRootUri(std::string_view scheme, std::string_view host)
{
    std::string uri(scheme);
    uri += "://";
    uri += host;
    uri += '/';
    return uri;
}

std::string ServiceHostUri(std::string_view scheme, std::string_view host, int port)
{
    std::string uri(scheme);
    uri += "://";
    uri += host;
    uri += ':';
    uri += std::to_string(port);
    return uri;
}
