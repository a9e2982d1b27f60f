#include "WebServiceEndpoints.h"

#include "XmlRpcClient.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

WebServiceEndpoint g_rpcEndpoint{"rpc.mirelto.com", 80};
WebServiceEndpoint g_uploadEndpoint{"upload.mirelto.com", 4190};
std::string g_serviceWebHost = "www.mirelto.com";
std::string g_servicePictureHost = "pic.mirelto.com";
std::string g_starSearchHost = "star.mirelto.com";
std::string g_uploadServerDomain = "mirelto.com";
std::string g_serviceScheme = "http";
double g_callTimeLimitSeconds = XmlRpc::XmlRpcClient::kDefaultCallTimeLimitSeconds;

namespace {

std::optional<WebServiceEndpoint> TestServiceAddress(const char* variable)
{
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    const std::string_view address(value);
    const std::size_t colon = address.rfind(':');
    int port = 0;
    if (colon != std::string_view::npos && colon > 0) {
        const char* const portEnd = address.data() + address.size();
        const auto [end, error] = std::from_chars(address.data() + colon + 1, portEnd, port);
        if (error == std::errc{} && end == portEnd && port > 0 && port <= 65535)
            return WebServiceEndpoint{std::string(address.substr(0, colon)), port};
    }
    std::fprintf(stderr, "%s is not host:port: %s\n", variable, value);
    return std::nullopt;
}

} // namespace

void AimAtTestServiceIfAsked()
{
    if (const std::optional<WebServiceEndpoint> service = TestServiceAddress("MIRELTO_TEST_SERVICE")) {
        g_rpcEndpoint = *service;
        g_serviceWebHost = service->host + ":" + std::to_string(service->port);
        g_servicePictureHost = g_serviceWebHost;
    }
    if (const std::optional<WebServiceEndpoint> upload = TestServiceAddress("MIRELTO_TEST_UPLOAD_SERVICE")) {
        g_uploadEndpoint = *upload;
        g_uploadServerDomain = upload->host;
    }
}
