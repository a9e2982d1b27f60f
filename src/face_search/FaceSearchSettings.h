#pragma once
// Where the face search is sent, as settings of the user's in the registry stand-in under
// HKEY_CURRENT_USER\Software\Mirelto\MltFace; a missing or empty value gives the default.
//
//     RpcHost  the host of the service's face search ("rpc.mirelto.com"), RpcPort (80)

#include <string>

inline constexpr const char16_t* kFaceSearchSettingsKey = u"Software\\Mirelto\\MltFace";

struct FaceSearchEndpoint {
    std::string host;
    int port = 0;
};

FaceSearchEndpoint GetFaceSearchEndpoint();
