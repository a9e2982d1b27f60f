/*
 * Carries the program from its entry point to its exit code around one application object, which
 * registers itself when constructed. AfxWinMain finds that object, gives it the window system and
 * the arguments, and then calls InitInstance and Run. The message loop's exit code passes through
 * m_loopExitCode to ExitInstance.
 */
#include "WinApp.h"

#include "MessageMap.h"
#include "Unicode.h"
#include "WindowSystem.h"
#include "Wnd.h"

namespace {

CWinApp* g_application = nullptr;

bool IsSwitch(char16_t c)
{
    return c == u'/' || c == u'-';
}

} // namespace

void CCommandLineInfo::ParseParam(const char16_t* param, BOOL flag, BOOL)
{
    if (flag) {
        const CString name(param);
        if (name.CompareNoCase(u"Embedding") == 0 || name.CompareNoCase(u"Automation") == 0)
            m_bShowSplash = FALSE;
    } else if (m_strFileName.IsEmpty()) {
        // The first plain argument is the file name; later ones are ignored.
        m_strFileName = param;
    }
}

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp()
{
    g_application = this;
}

CWinApp::~CWinApp()
{
    // Leaves the pointer alone if another application object has registered since.
    if (g_application == this)
        g_application = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return m_loopExitCode;
}

int CWinApp::Run()
{
    // A start-up that made no main window has nothing to run.
    if (m_pMainWnd && m_windowSystem)
        m_loopExitCode = m_windowSystem->Run();
    return ExitInstance();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const
{
    for (size_t i = 0; i < m_arguments.size(); ++i) {
        const CString& argument = m_arguments[i];
        const bool last = i + 1 == m_arguments.size();
        if (!argument.IsEmpty() && IsSwitch(argument[0]))
            info.ParseParam(argument.GetString() + 1, TRUE, last);
        else
            info.ParseParam(argument, FALSE, last);
    }
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp()
{
    return g_application;
}

CWnd* AfxGetMainWnd()
{
    return g_application ? g_application->m_pMainWnd : nullptr;
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* application = AfxGetApp();
    // The object must be constructed before this runs, usually as a global.
    if (!application)
        return 1;
    CWindowSystem windows(argc, argv);
    application->m_windowSystem = &windows;
    for (int i = 1; i < argc; ++i)
        application->m_arguments.push_back(Utf8ToCString(argv[i]));
    // Run ends in ExitInstance itself, so clean-up happens once on either path.
    const int exitCode = application->InitInstance() ? application->Run() : application->ExitInstance();
    application->m_windowSystem = nullptr;
    return exitCode;
}
