#include "FaceSearchSettings.h"

#include "Registry.h"
#include "Unicode.h"

namespace {

constexpr const char* kDefaultHost = "rpc.mirelto.com";
constexpr int kDefaultPort = 80;
constexpr DWORD kMaxPort = 65535;

} // namespace

FaceSearchEndpoint GetFaceSearchEndpoint()
{
    FaceSearchEndpoint endpoint{kDefaultHost, kDefaultPort};
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, kFaceSearchSettingsKey, KEY_READ) != ERROR_SUCCESS)
        return endpoint;
    CString host;
    if (key.QueryStringValue(u"RpcHost", host) == ERROR_SUCCESS && !host.IsEmpty())
        endpoint.host = WideToUtf8(host);
    DWORD port = 0;
    if (key.QueryDWORDValue(u"RpcPort", port) == ERROR_SUCCESS && port > 0 && port <= kMaxPort)
        endpoint.port = static_cast<int>(port);
    return endpoint;
}
