#pragma once
// The application object: start-up (one copy per user, the shared resources, the catalogue and its upgrade, the
// start-up notice, the main window, the start-up checks) and shut-down (every worker stopped in order, the
// caches emptied, the settings and the usage log written).

#include "FolderMonitor.h"
#include "InstanceMutex.h"
#include "TerminationSignals.h"
#include "TestControlServer.h"
#include "UpgradeProgressPopup.h"
#include "WinApp.h"

#include <memory>

class CMltApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()
    // The about box (the framework's about command) and the tip of the day, both modal.
    void OnAppAbout();
    void OnTips();

private:
    // A later copy: brings the first copy's window up with this copy's arguments. Always FALSE: this copy ends.
    BOOL HandOverToFirstCopy();
    // The catalogue check; FALSE when start-up must end.
    BOOL CheckCatalogue();
    BOOL CreateMainWindow();
    // The first copy's answer to a later one: its window restored and in front.
    void BringMainWindowUp();
    void LoadFaceModel();
    void RunFirstRunCheck();

    std::unique_ptr<CInstanceMutex> m_instanceMutex;
    // Set once this copy knows it is the first; ExitInstance does its own work only then.
    BOOL m_started = FALSE;
    // Which start-up steps ran, so that a start-up ended early writes no settings it never read and no end
    // mark without a start mark.
    bool m_settingsLoaded = false;
    bool m_startMarked = false;
    CUpgradeProgressPopup m_upgradeProgress;
    // The desktop's requests to end the program close the main window; alive until shut-down has ended, so that
    // a second request meanwhile finds nothing left to close.
    std::unique_ptr<CTerminationSignals> m_closeRequests;
    // End-to-end tests' questions about the windows, answered only when a test asks for it at start-up.
    std::unique_ptr<CTestControlServer> m_testControl;
};

extern CMltApp theApp;
// The drive monitor: started once the main window exists, stopped at shut-down.
extern CFolderMonitor g_folderMonitor;
