#include "UploadSettings.h"

#include "Registry.h"
#include "Unicode.h"

namespace {

std::string ReadText(const char16_t* name, const char* fallback)
{
    CRegKey key;
    CString value;
    if (key.Open(HKEY_CURRENT_USER, kUploadSettingsKey, KEY_READ) != ERROR_SUCCESS
        || key.QueryStringValue(name, value) != ERROR_SUCCESS || value.IsEmpty())
        return fallback;
    return WideToUtf8(value);
}

int ReadNumber(const char16_t* name, int fallback)
{
    CRegKey key;
    DWORD value = 0;
    if (key.Open(HKEY_CURRENT_USER, kUploadSettingsKey, KEY_READ) != ERROR_SUCCESS
        || key.QueryDWORDValue(name, value) != ERROR_SUCCESS || value == 0 || value > 65535)
        return fallback;
    return static_cast<int>(value);
}

} // namespace

std::string GetServiceHost()
{
    return ReadText(u"ServiceHost", "mirelto.com");
}

ServiceEndpoint GetRpcEndpoint()
{
    return {ReadText(u"RpcHost", "rpc.mirelto.com"), ReadNumber(u"RpcPort", 80)};
}

ServiceEndpoint GetUploadEndpoint()
{
    return {ReadText(u"UploadHost", "upload.mirelto.com"), ReadNumber(u"UploadPort", 4190)};
}
