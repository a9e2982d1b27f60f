#include "FaceSearchSettings.h"

#include "UserSettings.h"

FaceSearchEndpoint GetFaceSearchEndpoint()
{
    return {ReadUserSettingText(kFaceSearchSettingsKey, u"RpcHost", "rpc.mirelto.com"),
        ReadUserSettingPort(kFaceSearchSettingsKey, u"RpcPort", 80)};
}
