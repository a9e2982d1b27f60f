#pragma once
// Where the face search is sent and what it may cost, as settings of the user's in the registry stand-in under
// HKEY_CURRENT_USER\Software\Mirelto\MltFace; a missing or empty value gives the default.
//
//     Scheme             how the service is reached: "http" (the default) or "https"
//     RpcHost            the host of the service's face search ("rpc.mirelto.com"), RpcPort (80, 443 with https)
//     CallTimeLimit      the seconds one search request may take at most (600)
//     DownloadCacheSize  the MiB the download cache may hold at most (256)

#include <cstddef>
#include <string>

inline constexpr const char16_t* kFaceSearchSettingsKey = u"Software\\Mirelto\\MltFace";

struct FaceSearchEndpoint {
    std::string scheme;
    std::string host;
    int port = 0;
    double callTimeLimitSeconds = 0;
};

FaceSearchEndpoint GetFaceSearchEndpoint();
std::size_t GetDownloadCacheBytes();
