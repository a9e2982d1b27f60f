/*
 * Looks up each setting anew whenever it is asked for and supplies its default, keeping no copy
 * here.
 */
#include "UploadSettings.h"

#include "ServiceAddress.h"
#include "UserSettings.h"
#include "XmlRpcClient.h"

std::string GetServiceScheme()
{
    return ServiceScheme(ReadUserSettingText(kUploadSettingsKey, u"Scheme", "http"));
}

std::string GetServiceHost()
{
    return ReadUserSettingText(kUploadSettingsKey, u"ServiceHost", "mirelto.com");
}

ServiceEndpoint GetRpcEndpoint()
{
    // The default port follows the scheme, so switching to https moves it from 80 to 443 unless
    // RpcPort is set.
    return {ReadUserSettingText(kUploadSettingsKey, u"RpcHost", "rpc.mirelto.com"),
        ReadUserSettingPort(kUploadSettingsKey, u"RpcPort", DefaultServicePort(GetServiceScheme()))};
}

ServiceEndpoint GetUploadEndpoint()
{
    // This default does not follow the scheme: 4190 stays with https too.
    return {ReadUserSettingText(kUploadSettingsKey, u"UploadHost", "upload.mirelto.com"),
        ReadUserSettingPort(kUploadSettingsKey, u"UploadPort", 4190)};
}

std::string GetUploadDomain()
{
    return ReadUserSettingText(kUploadSettingsKey, u"UploadDomain", "mirelto.com");
}

double GetCallTimeLimit()
{
    return ReadUserSettingCount(kUploadSettingsKey, u"CallTimeLimit",
        static_cast<unsigned>(XmlRpc::XmlRpcClient::kDefaultCallTimeLimitSeconds));
}
