#pragma once
// The application object: one per program, derived from CWinApp and defined as a global. AfxWinMain makes the
// window system, runs InitInstance, the message loop while it returned TRUE and there is a main window, and
// ExitInstance in every case. The main window's end ends the loop. Commands that no window handles reach the
// application's own message map (the about command, the framework's exit).

#include "CString.h"
#include "CmdTarget.h"

#include <vector>

class CWindowSystem;
class CWnd;

// The framework's standard command ids that the application object knows.
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;

// What ParseCommandLine finds: the framework's switches "Embedding" and "Automation" (after "/" or "-") clear
// m_bShowSplash; the first other parameter is the file name.
class CCommandLineInfo {
public:
    virtual ~CCommandLineInfo() = default;
    // One parameter without its switch character; flag when it had one.
    virtual void ParseParam(const char16_t* param, BOOL flag, BOOL last);

    BOOL m_bShowSplash = TRUE;
    CString m_strFileName;
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

public:
    CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    ~CWinApp() override;

    // TRUE to run the message loop.
    virtual BOOL InitInstance();
    // The program's exit code: the loop's (0 when it did not run).
    virtual int ExitInstance();
    // The message loop while there is a main window; then ExitInstance.
    virtual int Run();

    void ParseCommandLine(CCommandLineInfo& info) const;

    // The command line without the program's name, as the program was started.
    std::vector<CString> m_arguments;
    // The main window; the loop ends when it is destroyed.
    CWnd* m_pMainWnd = nullptr;

protected:
    // Closes the main window as its own close command would.
    void OnAppExit();

    DECLARE_MESSAGE_MAP()

private:
    friend int AfxWinMain(int argc, char** argv);

    CWindowSystem* m_windowSystem = nullptr;
    int m_loopExitCode = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// The program's entry: runs the one application object over a window system made from the command line.
int AfxWinMain(int argc, char** argv);
