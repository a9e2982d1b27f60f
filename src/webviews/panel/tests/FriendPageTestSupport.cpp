#include "FriendPageTestSupport.h"

#include "ConnectionLostMessage.h"
#include "ProgramFolder.h"
#include "UiTestSupport.h"
#include "Unicode.h"
#include "WebServiceEndpoints.h"

#include <cstdlib>

namespace mlt::test {

namespace {}

BEGIN_MESSAGE_MAP(CStandInLeftPanel, CWnd)
ON_MESSAGE(WM_WEB_CONNECTION_LOST, &CStandInLeftPanel::OnConnectionLost)
END_MESSAGE_MAP()

LRESULT CStandInLeftPanel::OnConnectionLost(WPARAM, LPARAM lParam)
{
    connectionLost.push_back(lParam);
    return 0;
}

CFriendPageEnvironment::CFriendPageEnvironment(const CTempFolder& folder, int picturePort)
    : m_boxLog(WideToUtf8(folder.File(u"boxes.txt")))
{
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(folder.Path()).c_str(), 1);
    ::setenv("MLT_MESSAGE_BOX_LOG", m_boxLog.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", WideToUtf8(folder.File(u"cache")).c_str(), 1);
    // Must follow the setenv of MIRELTO_DATA_DIR: a program folder worked out before it would
    // point elsewhere.
    RecomputeProgramFolder();
    SetUpProgramLook();
    g_servicePictureHost = "127.0.0.1:" + std::to_string(picturePort);
}

CFriendPageEnvironment::~CFriendPageEnvironment()
{
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("MLT_MESSAGE_BOX_LOG");
    ::unsetenv("MIRELTO_DATA_DIR");
}

} // namespace mlt::test
