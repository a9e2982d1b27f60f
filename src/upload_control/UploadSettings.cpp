#include "UploadSettings.h"

#include "UserSettings.h"

std::string GetServiceHost()
{
    return ReadUserSettingText(kUploadSettingsKey, u"ServiceHost", "mirelto.com");
}

ServiceEndpoint GetRpcEndpoint()
{
    return {ReadUserSettingText(kUploadSettingsKey, u"RpcHost", "rpc.mirelto.com"),
        ReadUserSettingPort(kUploadSettingsKey, u"RpcPort", 80)};
}

ServiceEndpoint GetUploadEndpoint()
{
    return {ReadUserSettingText(kUploadSettingsKey, u"UploadHost", "upload.mirelto.com"),
        ReadUserSettingPort(kUploadSettingsKey, u"UploadPort", 4190)};
}
