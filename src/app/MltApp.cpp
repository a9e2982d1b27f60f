#include "MltApp.h"

#include "AboutDlg.h"
#include "AppState.h"
#include "BarDialogClass.h"
#include "BrowseState.h"
#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "CatalogUpgrade.h"
#include "ConfigSettings.h"
#include "DownloadWatermark.h"
#include "DownloadedPictures.h"
#include "DrawingGlobals.h"
#include "EditHistory.h"
#include "FaceGraphModel.h"
#include "FaceSearchState.h"
#include "FileSystem.h"
#include "FirstRunDlg.h"
#include "Log.h"
#include "MainFrame.h"
#include "MainWindowLinks.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "OutBarSpaceDlg.h"
#include "PaneTabCtrl.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "Presentation.h"
#include "ProgramCommandIds.h"
#include "ProgramFolder.h"
#include "ResourceModule.h"
#include "StatusSettings.h"
#include "StringTable.h"
#include "Sync.h"
#include "TestServiceHook.h"
#include "ThumbDecorations.h"
#include "ThumbnailPanel.h"
#include "TipsDlg.h"
#include "UiFont.h"
#include "Unicode.h"
#include "UpdateDlg.h"
#include "UsageTimeLog.h"
#include "UserPictureFolder.h"
#include "WebMessageBoxDisplay.h"
#include "WindowSystem.h"

#include <cstdlib>

CMltApp theApp;
CFolderMonitor g_folderMonitor;

namespace {

constexpr const char* kInstanceMutexName = "Mirelto Client";
// How long a later copy waits for the first to take its arguments.
constexpr int kHandOverWait = 5000;
constexpr UINT kMainFrameResource = 125;
constexpr UINT kAppTitle = 57344;
// The log of warnings and errors (and of the trace when asked for), beside the catalogue.
constexpr const char16_t* kLogFileName = u"Mirelto.log";

enum StartupMessage : UINT {
    kUpgradeFailedMessage = 61237,
    kCatalogueInUseMessage = 61238,
    kBackupFailedMessage = 61236,
    kCatalogueDamagedMessage = 30138,
    kDataFolderReadOnlyMessage = 30139,
    kNoDrawingMessage = 41204,
    kNoFaceModelMessage = 41209,
};

// Test-only hooks: benchmarks and tests that start the program learn how far it has come from files it writes
// once, each named by an environment variable read once.
class CProgressMark {
public:
    explicit CProgressMark(const char* variable)
    {
        if (const char* path = std::getenv(variable); path && *path)
            m_path = Utf8ToCString(path);
    }

    bool IsPending() const { return !m_path.IsEmpty(); }

    void Write()
    {
        if (!IsPending())
            return;
        CFile report;
        if (report.Open(m_path, CFile::modeCreate | CFile::modeWrite))
            report.Write("reached\n", 8);
        m_path.Empty();
    }

private:
    CString m_path;
};

// MIRELTO_FIRST_PAINT_FILE: the main window is on the screen with every pane of it painted.
CProgressMark& FirstPaintMark()
{
    static CProgressMark mark("MIRELTO_FIRST_PAINT_FILE");
    return mark;
}

// MIRELTO_THUMBNAILS_PAINT_FILE: the grid has painted its first full page of real thumbnails.
CProgressMark& ThumbnailPageMark()
{
    static CProgressMark mark("MIRELTO_THUMBNAILS_PAINT_FILE");
    return mark;
}

void ShowStartupMessage(UINT text)
{
    ShowMessageBox(LoadStringResource(text), 0, false);
}

// A message of the string table that names a file or folder.
void ShowStartupMessage(UINT text, const CString& path)
{
    CString message;
    message.Format(LoadStringResource(text), path);
    ShowMessageBox(message, 0, false);
}

// Shut-down asks the workers of other subsystems to stop through their flags and gives each this long.
void RaiseAndWait(std::initializer_list<std::atomic<int>*> flags, DWORD milliseconds)
{
    for (std::atomic<int>* flag : flags)
        *flag = 1;
    Sleep(milliseconds);
}

} // namespace

BEGIN_MESSAGE_MAP(CMltApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &CMltApp::OnAppAbout)
ON_COMMAND(command_ids::kApplicationTipsCommand, &CMltApp::OnTips)
END_MESSAGE_MAP()

void CMltApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CMltApp::OnTips()
{
    CTipsDlg tips;
    tips.DoModal();
}

BOOL CMltApp::InitInstance()
{
    m_instanceMutex = std::make_unique<CInstanceMutex>(kInstanceMutexName);
    if (m_instanceMutex->AlreadyExisted())
        return HandOverToFirstCopy();
    m_started = TRUE;
    // The only copy of the program running: the editor's temporary files still there are a crashed run's.
    CEditHistory::RemoveLeftovers(CEditHistory::DefaultFolder());
    m_testControl = CTestControlServer::StartIfAsked();
    AimAtTestServiceIfAsked();
    m_closeRequests = std::make_unique<CTerminationSignals>([] {
        if (const HWND mainWindow = g_mainWindow)
            ::PostMessage(mainWindow, WM_CLOSE, 0, 0);
    });

    RecomputeProgramFolder();
    OpenLogFile(ProgramFile(kLogFileName));
    AfxSetResourceHandle(&ProgramResourceModule());
    // The caption of every message box, the catalogue check's among them.
    g_appTitle = LoadStringResource(kAppTitle);
    CreateUiFont();
    // The service's faults (a wrong password, say) reach the user in the program's message box.
    static CWebMessageBoxDisplay webMessages;
    SetWebMessageDisplay(&webMessages);
    LoadThumbDecorations();
    LoadDownloadWatermark();
    LoadTabBitmaps();
    // Every data file lives there: a folder that cannot be written would fail each of them in its own way.
    if (!IsFolderWritable(g_programFolder)) {
        ShowStartupMessage(kDataFolderReadOnlyMessage, g_programFolder);
        return FALSE;
    }
    // A download into a local album names no folder and goes to the user's picture folder.
    FindUserPictureFolder();
    g_downloadSettings = {g_userPictureFolder, ConfigIniPath()};
    CreateMainCatalog();
    if (!CheckCatalogue())
        return FALSE;

    // Up before the long steps below keep this thread from its loop; closed once the main window shows.
    g_noticePopup.ShowBeforeLongStep();
    g_drawDibHandle = DrawDibOpen();
    if (!g_drawDibHandle) {
        g_noticePopup.RequestClose();
        ShowStartupMessage(kNoDrawingMessage);
        return FALSE;
    }
    RegisterBarDialogClass();
    LoadStatusSettings();
    m_settingsLoaded = true;
    AppendUsageTimeMark(u"i");
    m_startMarked = true;

    // Nothing loads a picture list before the main window has chosen what it shows.
    g_sortDirection = 1;
    if (!CreateMainWindow()) {
        g_noticePopup.RequestClose();
        return FALSE;
    }
    // From here on the grid and the trees follow what the catalogue and the folder monitor see.
    MainWindowLinks().SetFolderWatcher([] { g_folderMonitor.WatchCataloguedFolders(); });
    MainWindowLinks().Install(static_cast<CMainFrame*>(m_pMainWnd));
    SetCatalogThumbnailPanel(&g_thumbnailPanel.CatalogPanel());
    g_folderMonitor.StartMonitoring();
    g_thumbnailPanel.Init();
    LoadFaceModel();
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    mlt::gui::WatchPresentation(m_pMainWnd->GetSafeHwnd(), [] { FirstPaintMark().Write(); });
    g_noticePopup.RequestClose();

    // The web pictures page's download command stores there too.
    COutBarSpaceDlg::SetDefaultDownloadFolder(g_userPictureFolder, g_userPictureFolderMissing != 0);
    OfferUpdateAtStartup(m_pMainWnd);
    RunFirstRunCheck();
    g_pictureScanner.StartIdleThread();
    return TRUE;
}

BOOL CMltApp::HandOverToFirstCopy()
{
    std::vector<std::string> arguments;
    for (const CString& argument : m_arguments)
        arguments.push_back(WideToUtf8(argument));
    // Whether or not the first copy had a window to show, this one has nothing to do: without a main window the
    // framework ends it at once.
    m_instanceMutex->HandOver(arguments, kHandOverWait);
    return FALSE;
}

BOOL CMltApp::CheckCatalogue()
{
    SetUpgradeProgress(&m_upgradeProgress);
    const int result = g_mainCatalog->CheckAndUpgrade();
    SetUpgradeProgress(nullptr);
    switch (result) {
    case kUpgradeConversionFailed:
        ShowStartupMessage(kUpgradeFailedMessage);
        return TRUE;
    case kUpgradeRestored:
    case kUpgradeCatalogueBusy:
        ShowStartupMessage(kCatalogueInUseMessage);
        return FALSE;
    case kUpgradeVersionUnreadable:
        ShowStartupMessage(kCatalogueDamagedMessage, ProgramFile(u"MltTb.db"));
        return FALSE;
    case kUpgradeBackupFailed:
        ShowStartupMessage(kBackupFailedMessage);
        return FALSE;
    default:
        return TRUE;
    }
}

BOOL CMltApp::CreateMainWindow()
{
    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    frame->LoadFrame(kMainFrameResource, WS_OVERLAPPEDWINDOW);
    if (!frame->GetSafeHwnd()) {
        // A frame whose window failed has deleted itself.
        m_pMainWnd = nullptr;
        return FALSE;
    }
    g_mainWindow = frame->GetSafeHwnd();
    // The framework's disabling of commands without a handler stays on: a command whose window is not built yet
    // is greyed in the menu and on the buttons rather than doing nothing (the "nothing" commands have handlers).
    if (ThumbnailPageMark().IsPending())
        frame->SetThumbnailPageReport([] { ThumbnailPageMark().Write(); });
    frame->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(g_uiFont)), 1);
    m_instanceMutex->Listen(
        [](const std::vector<std::string>&) { mlt::gui::PostToUiThread([] { theApp.BringMainWindowUp(); }); });
    return TRUE;
}

void CMltApp::BringMainWindowUp()
{
    if (!m_pMainWnd)
        return;
    if (m_pMainWnd->IsIconic())
        m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->SetForegroundWindow();
}

void CMltApp::LoadFaceModel()
{
    // The model ships with the program, beside the executable, whichever folder holds the user's data.
    const std::string filterPath = WideToUtf8(PathJoin(GetExecutableFolder(), u"w.raw"));
    const std::string modelPath = WideToUtf8(PathJoin(GetExecutableFolder(), u"m.txt"));
    if (LoadFaceGraphModel(
            &g_faceGraphModel, &g_faceGraphTemplate, &g_gaborFilterBank, filterPath.c_str(), modelPath.c_str())
        != 0) {
        ShowStartupMessage(kNoFaceModelMessage);
        g_faceModelLoaded = 0;
        return;
    }
    g_faceModelLoaded = 1;
}

void CMltApp::RunFirstRunCheck()
{
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    if (!commandLine.m_bShowSplash || ReadFirstRunFlag() != 0)
        return;
    CFirstRunDlg dialog(m_pMainWnd);
    dialog.DoModal();
    WriteFirstRunFlag(1);
}

int CMltApp::ExitInstance()
{
    if (!m_started)
        return CWinApp::ExitInstance();
    RaiseAndWait({&g_sortDirection}, 10);
    MainWindowLinks().Install(nullptr);
    SetCatalogThumbnailPanel(nullptr);
    g_folderMonitor.StopMonitoring();
    RaiseAndWait({&g_faceQueueStopPictures}, 100);
    RaiseAndWait({&g_faceQueueStopFolders, &g_faceViewLoadStop}, 100);
    g_uiFont.DeleteObject();
    g_pictureScanner.StopIdleThread();
    g_pictureScanner.Stop();
    g_pictureScanner.StopFaceSearch();
    g_thumbnailPanel.Shutdown();

    g_selectedItems.clear();
    g_mosaicPickedItems.clear();
    if (g_drawDibHandle) {
        DrawDibClose(g_drawDibHandle);
        g_drawDibHandle = nullptr;
    }
    EmptyCatalogCaches();
    if (g_faceModelLoaded) {
        FreeFaceGraphModel(&g_faceGraphModel, &g_faceGraphTemplate, &g_gaborFilterBank);
        g_faceModelLoaded = 0;
    }
    if (m_settingsLoaded)
        SaveStatusSettings();
    FreeTabBitmaps();
    DestroyMainCatalog();
    m_instanceMutex->Release();
    if (m_startMarked)
        AppendUsageTimeMark(u"o");
    g_mainWindow = nullptr;
    m_closeRequests.reset();
    m_testControl.reset();
    return CWinApp::ExitInstance();
}
