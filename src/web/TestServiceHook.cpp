/*
 * Reads two environment variables as host:port and overwrites the endpoint globals for each one
 * that parses. The two are independent, so either may be set alone.
 */
#include "TestServiceHook.h"
#include "Log.h"
#include "WebServiceEndpoints.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

std::optional<WebServiceEndpoint> TestServiceAddress(const char* variable)
{
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    const std::string_view address(value);
    // Splitting at the last colon keeps colons in the host: "::1:8080" gives host "::1" and port
    // 8080.
    const std::size_t colon = address.rfind(':');
    int port = 0;
    if (colon != std::string_view::npos && colon > 0) {
        const char* const portEnd = address.data() + address.size();
        const auto [end, error] = std::from_chars(address.data() + colon + 1, portEnd, port);
        // from_chars stops at the first character that is no digit, so the end test is what
        // refuses "host:80x"; an empty port comes back as an error.
        if (error == std::errc{} && end == portEnd && port > 0 && port <= 65535)
            return WebServiceEndpoint{std::string(address.substr(0, colon)), port};
    }
    LogWarning("%s is not host:port: %s", variable, value);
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
