#pragma once
// Where the picture service is, as settings of the user's in the registry stand-in under
// HKEY_CURRENT_USER\Software\Mirelto\MltWebUpload; a missing or empty value gives the default.
//
//     Scheme         how the service's hosts are reached: "http" (the default) or "https"
//     ServiceHost    the host whose pages may drive the control ("mirelto.com", its subdomains included)
//     RpcHost        the host of ordinary service calls ("rpc.mirelto.com"), RpcPort (80, 443 with https)
//     UploadHost     the binary upload host that names the upload servers ("upload.mirelto.com"), UploadPort (4190)
//     UploadDomain   the domain every upload server the service names must lie under ("mirelto.com")
//     CallTimeLimit  the seconds one service call may take at most (600)

#include <string>

inline constexpr const char16_t* kUploadSettingsKey = u"Software\\Mirelto\\MltWebUpload";

struct ServiceEndpoint {
    std::string host;
    int port = 0;
};

std::string GetServiceScheme();
std::string GetServiceHost();
ServiceEndpoint GetRpcEndpoint();
ServiceEndpoint GetUploadEndpoint();
std::string GetUploadDomain();
double GetCallTimeLimit();
