/*
 * Reads the search service's endpoint and the download cache's size from the user's settings,
 * handing in a default with each value name.
 */
#include "FaceSearchSettings.h"

#include "ServiceAddress.h"
#include "UrlCache.h"
#include "UserSettings.h"
#include "XmlRpcClient.h"

FaceSearchEndpoint GetFaceSearchEndpoint()
{
    // Read first, because the default port below depends on the scheme.
    const std::string scheme = ServiceScheme(ReadUserSettingText(kFaceSearchSettingsKey, u"Scheme", "http"));
    return {scheme, ReadUserSettingText(kFaceSearchSettingsKey, u"RpcHost", "rpc.mirelto.com"),
        ReadUserSettingPort(kFaceSearchSettingsKey, u"RpcPort", DefaultServicePort(scheme)),
        static_cast<double>(ReadUserSettingCount(kFaceSearchSettingsKey, u"CallTimeLimit",
            static_cast<unsigned>(XmlRpc::XmlRpcClient::kDefaultCallTimeLimitSeconds)))};
}

std::size_t GetDownloadCacheBytes()
{
    constexpr unsigned kMiB = 1u << 20;
    // Widened before the multiplication, so with a 64-bit size_t a setting of 4096 does not wrap
    // to 0.
    return std::size_t{ReadUserSettingCount(
               kFaceSearchSettingsKey, u"DownloadCacheSize", static_cast<unsigned>(CUrlCache::kDefaultMaxBytes / kMiB))}
    * kMiB;
}
