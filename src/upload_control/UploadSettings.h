#pragma once
// Where the picture service is, as settings of the user's in the registry stand-in under
// HKEY_CURRENT_USER\Software\Mirelto\MltWebUpload; a missing or empty value gives the default.
//
//     ServiceHost  the host whose pages may drive the control ("mirelto.com", its subdomains included)
//     RpcHost      the host of ordinary service calls ("rpc.mirelto.com"), RpcPort (80)
//     UploadHost   the binary upload host that names the upload servers ("upload.mirelto.com"), UploadPort (4190)

#include <string>

inline constexpr const char16_t* kUploadSettingsKey = u"Software\\Mirelto\\MltWebUpload";

struct ServiceEndpoint {
    std::string host;
    int port = 0;
};

std::string GetServiceHost();
ServiceEndpoint GetRpcEndpoint();
ServiceEndpoint GetUploadEndpoint();
