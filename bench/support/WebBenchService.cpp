/*
 * Points the client's process-wide settings at a service double on loopback: the log sink, the
 * cache folder's environment variable, the sign-in token and both endpoints. An object must
 * therefore exist before the views that it serves make their downloaders.
 */
#include "WebBenchService.h"

#include "CameraPictures.h"
#include "SignInState.h"
#include "WebServiceEndpoints.h"
#include "XmlRpcLog.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

class CWebBenchDiscardedLog : public XmlRpc::XmlRpcLogSink {
public:
    void write(int, const char*) override {}
};

std::filesystem::path CacheHome(const std::string& folder)
{
    return std::filesystem::path(folder) / "cache";
}

} // namespace

CWebBenchService::CWebBenchService(const char* folderName) : m_folder(folderName)
{
    // Static because the library keeps the pointer after this object is gone.
    static CWebBenchDiscardedLog discarded;
    XmlRpc::XmlRpcSetLogSink(&discarded);
    // The downloaders made from now on keep their cache here.
    ::setenv("XDG_CACHE_HOME", CacheHome(m_folder.Path()).c_str(), 1);
    m_double.RecordRequests(false);
    m_double.Service("add_account", std::string("{'name': '") + kAccount + "', 'password': 'pw'}");
    const std::string token = m_double.Service("sign_in", std::string("{'name': '") + kAccount + "'}");
    // The answer comes as a quoted literal, so its first and last characters are cut off: 'abc'
    // becomes abc.
    g_authString = token.substr(1, token.size() - 2);
    g_rpcEndpoint = {"127.0.0.1", m_double.Port()};
    g_servicePictureHost = "127.0.0.1:" + std::to_string(m_double.Port());
}

CWebBenchService::~CWebBenchService()
{
    ::unsetenv("XDG_CACHE_HOME");
}

void CWebBenchService::EmptyDownloadCache() const
{
    // The folder stays: only the cached files go.
    std::error_code ignored;
    // A cache folder that does not exist yet gives an empty walk instead of an exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CacheHome(m_folder.Path()), ignored)) {
        if (entry.is_regular_file(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

std::string SmallJpegBody(int width, int height)
{
    const std::vector<BYTE> jpeg = EncodedJpeg(CameraLikePicture(width, height));
    return {jpeg.begin(), jpeg.end()};
}
