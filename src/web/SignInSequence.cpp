#include "SignInSequence.h"

#include "ProfileFile.h"
#include "SignInState.h"
#include "TransferRecords.h"
#include "WebServiceClient.h"

#include <vector>

CString g_configIniPath;
std::atomic<int> g_gidScopeTo{0};

namespace {

constexpr std::int32_t kGidRangeAsked = 2000;
constexpr int kGidRangeLow = 1000;

int ScopeFailure(int result)
{
    return result == kCallFailed ? 1000 : 1001;
}

void WriteProfileInt(const char16_t* section, const char16_t* key, int value, const CString& path)
{
    CString text;
    text.Format(u"%d", value);
    WritePrivateProfileString(section, key, text, path);
}

// The first upload server the service names, when it names one.
void QueryUploadServer()
{
    g_uploadAvailable = 0;
    CWebServiceClient client(false);
    std::vector<UploadServerInfo> servers;
    if (client.GetUploadServers(servers) != kCallDone || servers.empty())
        return;
    g_uploadServerHost = servers.front().address;
    g_uploadAvailable = g_uploadServerHost.empty() ? 0 : 1;
    g_uploadServerPort = servers.front().port;
}

} // namespace

int LoadServiceScope(const CString& configPath)
{
    g_configIniPath = configPath;
    std::int32_t from = GetPrivateProfileInt(u"GID_SCOPE", u"FROM", 0, configPath);
    std::int32_t to = GetPrivateProfileInt(u"GID_SCOPE", u"TO", 0, configPath);
    std::int32_t training = GetPrivateProfileInt(u"TRAIN", u"ISTRAIN", 0, configPath);
    CWebServiceClient client(true);
    // A range read from the file may be anything: one below zero was never granted.
    const bool newRange = from < 0 || std::int64_t{to} - from < kGidRangeLow;
    if (newRange) {
        if (const int result = client.GetGidScope(kGidRangeAsked, from, to); result != kCallDone)
            return ScopeFailure(result);
    }
    if (training == 0) {
        if (const int result = client.IsTraining(training); result != kCallDone)
            return ScopeFailure(result);
    }
    g_trainFlag = training != 0 ? 1 : 0;
    // The catalogue advances FROM as it numbers pictures, also while the service is asked: the range read
    // before the call is written back only when the service replaced it, so no id is handed out twice.
    if (newRange) {
        const CProfileFileLock lock(configPath);
        WriteProfileInt(u"GID_SCOPE", u"FROM", from, configPath);
        WriteProfileInt(u"GID_SCOPE", u"TO", to, configPath);
    }
    WriteProfileInt(u"TRAIN", u"ISTRAIN", training, configPath);
    g_gidScopeTo = to;
    return 0;
}

SignInOutcome RunSignIn(const CString& userName, const CString& password, const CString& configPath)
{
    SignInOutcome outcome = SignInOutcome::SignedIn;
    {
        CWebServiceClient client(true);
        switch (client.LoginWithPassword(userName, password)) {
        case kCallDone:
            if (LoadServiceScope(configPath) != 0)
                outcome = SignInOutcome::ScopeFailed;
            break;
        case kCallFailed:
            outcome = SignInOutcome::NoAnswer;
            break;
        default:
            outcome = SignInOutcome::Refused;
            break;
        }
    }
    QueryUploadServer();
    return outcome;
}
