#pragma once
// The addresses of the service's own hosts. They keep the service's plain "http" unless the configured scheme
// is "https": a client then reaches the host over TLS (XmlRpcClient follows the scheme of its request target).

#include <string>
#include <string_view>

// "https" when the configured text says so (in any letter case), else "http".
std::string ServiceScheme(std::string_view configured);
// The port of the scheme: 443 for https, 80 for http.
int DefaultServicePort(std::string_view scheme);
// The request target of ordinary calls: "<scheme>://<host>/".
std::string ServiceRootUri(std::string_view scheme, std::string_view host);
// The request target of calls to a host on a port of its own: "<scheme>://<host>:<port>".
std::string ServiceHostUri(std::string_view scheme, std::string_view host, int port);
