/*
 * Builds the panel's child windows and switches them between the signed-out and the signed-in
 * state, while transfers, sign-in and the ads task run on workers. The atomic signed-in flag is
 * the gate: queueing, restarting and stopping transfers by message do nothing while it is false.
 * Workers reach the pages by posted messages or calls carried to the window's thread, and uploaded
 * pictures wait in a locked list until their message arrives. At the end the workers must stop
 * before the pages and the global pointer go.
 */
#include "LeftPanelDlg.h"

#include "AdsTask.h"
#include "ConfigSettings.h"
#include "DC.h"
#include "FileSystem.h"
#include "FriendListCtrl.h"
#include "MessageMap.h"
#include "OutBarAlbumDlg.h"
#include "OutBarSpaceDlg.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "ServiceAddress.h"
#include "Unicode.h"
#include "WebServiceEndpoints.h"
#include "WebSignInForm.h"

#include <algorithm>
#include <random>
#include <string>

// Set in OnInitDialog and cleared in OnDestroy or the destructor, so callers test it for null on
// each use.
CLeftPanelDlg* g_leftPanel = nullptr;

namespace {

constexpr DWORD kLeftPanelBarFlags = 0x1FC;
constexpr COLORREF kLeftPanelBarBack = RGB(234, 237, 244);
constexpr UINT kLeftPanelBandBitmap = 144;
constexpr UINT kLeftPanelBusyGif = 675;
constexpr int kLeftPanelFriendColumns = 6;
// Outlook bar folders whose click does more than show the folder's page.
constexpr LPARAM kLeftPanelInfoClicked = 0;
// The clicked numbers are positions in the outlook bar and must agree with the Folder enum: 0 for
// the information page, 2 for the albums.
constexpr LPARAM kLeftPanelAlbumClicked = 2;
// The upload worker handed over pictures for the space page.
constexpr UINT WM_LEFT_PANEL_UPLOADED = WM_USER + 515;
// The toolkit's outlook-bar notification: may the bar change (TRUE: always).
constexpr UINT kLeftPanelBarNotify = 3542;

// Whether the user lets the program send its usage report: config.ini [WEB] "UsageReport", 1 unless set to 0.
bool LeftPanelUsageReportAllowed()
{
    return GetPrivateProfileInt(u"WEB", u"UsageReport", 1, ConfigIniPath()) != 0;
}

// "/cl_index.mlt?<random number>" on the service's web host: a fresh address, so that no cached page answers.
CString LeftPanelWebIndexAddress()
{
    // Seeded once and then kept, so later calls go on in the same sequence. The remainder keeps
    // the number between 0 and 999999: 1234567 would give 234567.
    static std::minstd_rand numbers{std::random_device{}()};
    const std::string address = ServiceScheme(g_serviceScheme) + "://" + g_serviceWebHost + "/cl_index.mlt?"
        + std::to_string(numbers() % 1000000);
    return Utf8ToCString(address);
}

// The web strip's page, kept up to date by the ads task; a blank page until the task has brought one, rather than
// the browser's error page. It came from the network: it is shown as a page of its folder, never as a local file
// that could read the user's others.
CString LeftPanelAdsPageAddress()
{
    constexpr const char16_t* kAdsPage = u"cl_ads.html";
    const CString folder = CAdsTask::AdsFolder();
    // The file is looked for on each call, so a strip that began blank gets the real page at the
    // first ReloadWebStrip after the file has appeared.
    return PathExists(PathJoin(folder, kAdsPage)) ? CHtmlView::ServeFolderPage(u"ads", folder, kAdsPage)
                                                  : CString(u"about:blank");
}

// Views delete themselves with their windows, also when their creation fails half-way; creation fails only when
// the window system can make no windows, and the program then ends.
template <typename View>
View* CreateLeftPanelView(View* view, DWORD style, CWnd& parent, UINT id)
{
    // The empty rectangle is enough here, as OnSize or the outlook bar places the window later.
    if (view->Create(nullptr, nullptr, style, CRect(), &parent, id)) {
        // A page may keep its own update protected: every view answers it as a view.
        static_cast<CView*>(view)->OnInitialUpdate();
        return view;
    }
    return nullptr;
}

void RedrawLeftPanelChild(CWnd& window)
{
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

} // namespace

template <int Kind>
LRESULT CLeftPanelDlg::OnStartKind(WPARAM, LPARAM)
{
    // A restart message may still be in the queue when the user signs out; the flag is tested on
    // arrival, so such a late message starts nothing.
    if (m_signedIn)
        m_transferManager.Start(Kind);
    return 0;
}

BEGIN_MESSAGE_MAP(CLeftPanelDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_WEB_CONNECTION_LOST, &CLeftPanelDlg::OnConnectionLost)
ON_MESSAGE(WM_RESTART_FACE_VECTORS, &CLeftPanelDlg::OnStartKind<KindFaceVectors>)
ON_MESSAGE(WM_RESTART_FACE_IMAGES, &CLeftPanelDlg::OnStartKind<KindFaceImages>)
ON_MESSAGE(WM_RESTART_TRAINING, &CLeftPanelDlg::OnStartKind<KindTraining>)
ON_MESSAGE(WM_FETCH_RECOGNITION_RESULTS, &CLeftPanelDlg::OnStartKind<KindRecognition>)
ON_MESSAGE(WM_RESTART_UPLOADS, &CLeftPanelDlg::OnStartKind<KindUpload>)
ON_MESSAGE(WM_RESTART_DOWNLOADS, &CLeftPanelDlg::OnStartKind<KindDownload>)
ON_MESSAGE(WM_RESTART_TRAINING_VECTORS, &CLeftPanelDlg::OnStartKind<KindTrainingVectors>)
ON_MESSAGE(WM_RESTART_RECOGNITION, &CLeftPanelDlg::OnStartKind<KindRecognitionContinue>)
ON_MESSAGE(WM_RELOAD_WEB_ALBUMS, &CLeftPanelDlg::OnReloadWebAlbums)
ON_MESSAGE(WM_STOP_UPLOADS, &CLeftPanelDlg::OnStopUploads)
ON_MESSAGE(WM_STOP_DOWNLOADS, &CLeftPanelDlg::OnStopDownloads)
ON_MESSAGE(CMLTOutlookBar::kFolderClickedMessage, &CLeftPanelDlg::OnOutlookBarClicked)
ON_MESSAGE(kLeftPanelBarNotify, &CLeftPanelDlg::OnOutlookBarNotify)
ON_MESSAGE(WM_LEFT_PANEL_UPLOADED, &CLeftPanelDlg::OnUploadedPictures)
END_MESSAGE_MAP()

CLeftPanelDlg::CLeftPanelDlg(CWnd* mainWindow, ISecretStore& secrets)
    : CDialog(IDD, mainWindow),
      m_mainWindow(mainWindow),
      m_loginPanel(*this, secrets)
{}

CLeftPanelDlg::~CLeftPanelDlg()
{
    // A panel destroyed without its window's end (a failed creation) still stops its workers first.
    m_adsTask.reset();
    // After a normal OnDestroy this is the second round of the same stops, so both calls must bear
    // being repeated.
    m_loginPanel.ShutdownWeb();
    m_transferManager.StopAll();
    // Only the panel that holds the global pointer clears it; one that failed before OnInitDialog
    // leaves another panel's pointer alone.
    if (g_leftPanel == this)
        g_leftPanel = nullptr;
}

BOOL CLeftPanelDlg::PreCreateWindow(CREATESTRUCT& cs)
{
    // For a child window the menu field carries the control id, which is what a search by id among
    // the parent's children compares.
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(IDD));
    return CDialog::PreCreateWindow(cs);
}

int CLeftPanelDlg::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CDialog::OnCreate(createStruct) == -1)
        return -1;
    // Without the login panel the window still stands, but the bar, the strip and the pages are
    // not made. Their pointers stay null, so later code has to test them.
    if (!m_loginPanel.Create(CLoginPanelDlg::IDD, this))
        return 0;
    // Made without WS_VISIBLE: the bar stays hidden until SetSignedIn(true) shows it.
    m_outlookBar.Create(WS_CHILD | WS_CLIPCHILDREN, CRect(), this, kOutlookBarId, kLeftPanelBarFlags);
    m_outlookBar.LoadFolderBitmaps();

    m_webStrip
        = CreateLeftPanelView(new CWebView(LeftPanelAdsPageAddress()), WS_CHILD | WS_VISIBLE, *this, kInfoViewId);
    if (!m_webStrip)
        return -1;
    // The same id as the web strip's does not clash, because this view is a child of the bar and
    // the strip a child of the panel.
    m_infoView = CreateLeftPanelView(new CWebView(), WS_CHILD, m_outlookBar, kInfoViewId);
    if (!m_infoView)
        return -1;
    CreateOutlookBarPages();
    return 0;
}

bool CLeftPanelDlg::CreateOutlookBarPages()
{
    // Each page must exist before it becomes a folder, so a failure returns before the first
    // AddFolderBar and the bar is left without folders.
    m_friendList = std::make_unique<CFriendListCtrl>(0, kLeftPanelFriendColumns, 0, 0);
    if (!m_friendList->Create(CRect(), &m_outlookBar, kFriendListId, WS_CHILD | WS_CLIPCHILDREN))
        return false;
    m_friendList->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    m_friendList->ModifyStyle(WS_HSCROLL, 0);
    m_spacePage = CreateLeftPanelView(new COutBarSpaceDlg(), WS_CHILD, m_outlookBar, kSpacePageId);
    m_albumPage = CreateLeftPanelView(new COutBarAlbumDlg(), WS_CHILD, m_outlookBar, kAlbumPageId);
    if (!m_spacePage || !m_albumPage)
        return false;
    m_outlookBar.SetBackColor(kLeftPanelBarBack);
    if (!m_friendList->SetupGrid())
        return false;
    // The order of these four calls gives the folder numbers 0 to 3 that the Folder enum and
    // OnOutlookBarClicked rely on; a new folder in between would shift them.
    m_outlookBar.AddFolderBar(u"infomation", m_infoView);
    m_outlookBar.AddFolderBar(u"friend", m_friendList.get());
    m_outlookBar.AddFolderBar(u"album", m_albumPage);
    m_outlookBar.AddFolderBar(u"space", m_spacePage);
    m_outlookBar.SetSelFolder(kInfoFolder);
    // Targets set before the pages existed were only kept in m_dropTargets; here the pages get
    // them.
    GiveDropTargetsToPages();
    return true;
}

void CLeftPanelDlg::SetDropTargets(IWebDropTargets* targets)
{
    m_dropTargets = targets;
    GiveDropTargetsToPages();
}

void CLeftPanelDlg::GiveDropTargetsToPages()
{
    // Null is passed on as well, so that the pages let go of targets that were taken away.
    if (m_friendList)
        m_friendList->SetDropTargets(m_dropTargets);
    if (m_albumPage)
        m_albumPage->SetDropTargets(m_dropTargets);
    if (m_spacePage)
        m_spacePage->SetDropTargets(m_dropTargets);
}

BOOL CLeftPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The manager needs the window handle for its messages, so this comes before a transfer can be
    // started.
    m_transferManager.SetOwner(GetSafeHwnd());
    if (m_mainWindow)
        m_transferManager.SetMainWindow(m_mainWindow->GetSafeHwnd());
    g_leftPanel = this;
    // Logout requests of the web views come to this panel from here on; OnDestroy takes the
    // registration back.
    SetSignOut(this);
    // The callback looks the panel up at each call instead of capturing this, so a download asked
    // for after the panel's end is dropped.
    COutBarSpaceDlg::SetDownloadQueue([](std::vector<DownloadJob> jobs) {
        if (g_leftPanel)
            g_leftPanel->QueueDownloads(std::move(jobs), false);
    });
    m_busyAnimation.LoadGif(kLeftPanelBusyGif);
    // The permission is handed over as a function, not as a value read here.
    m_adsTask = std::make_unique<CAdsTask>(
        m_mainWindow ? m_mainWindow->GetSafeHwnd() : nullptr, CAdsTask::DefaultSettings(LeftPanelUsageReportAllowed));
    SetTimer(kAdsStartTimer, CAdsTask::kFirstRunMilliseconds);
    SetTimer(kAdsRepeatTimer, CAdsTask::kRepeatMilliseconds);
    return TRUE;
}

void CLeftPanelDlg::ReloadWebStrip()
{
    if (m_webStrip)
        m_webStrip->NavigateTo(LeftPanelAdsPageAddress());
}

void CLeftPanelDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // The strip and the band keep their heights and the page gets the rest: a height of 600 leaves
    // 600 - 218 - 67 = 315, while 250 would give -35 and is held at 0.
    const int pageHeight = std::max(0, cy - kWebStripHeight - kBottomBandHeight);
    if (m_webStrip && m_webStrip->GetSafeHwnd())
        m_webStrip->MoveWindow(0, 0, cx, kWebStripHeight);
    if (m_outlookBar.GetSafeHwnd())
        m_outlookBar.MoveWindow(0, kWebStripHeight, cx, pageHeight);
    // The login panel and the bar share one rectangle, as SetSignedIn shows the bar in the panel's
    // place. Sizes can arrive before the children exist, hence the handle tests.
    if (m_loginPanel.GetSafeHwnd()) {
        m_loginPanel.MoveWindow(0, kWebStripHeight, cx, pageHeight);
        RedrawLeftPanelChild(m_loginPanel);
    }
}

void CLeftPanelDlg::OnPaint()
{
    // Made before the early returns: its constructor validates the window, and without that
    // WM_PAINT would come again and again.
    CPaintDC dc(this);
    CBitmap band;
    if (!band.LoadBitmap(kLeftPanelBandBitmap))
        return;
    BITMAP size{};
    band.GetBitmap(&size);
    CDC source;
    if (!source.CreateCompatibleDC(&dc))
        return;
    CBitmap* const previous = source.SelectObject(&band);
    CRect client;
    GetClientRect(&client);
    // The bitmap sits on the lower edge at its own height, whatever the window's height is.
    const int top = client.bottom - size.bmHeight;
    dc.BitBlt(0, top, size.bmWidth, size.bmHeight, &source, 0, 0, SRCCOPY);
    // A wider window is filled by stretching the bitmap's leftmost column: with a bitmap 200 wide
    // and a client area of 500, the remaining 300 pixels repeat column 0.
    if (client.right > size.bmWidth)
        dc.StretchBlt(
            size.bmWidth, top, client.right - size.bmWidth, size.bmHeight, &source, 0, 0, 1, size.bmHeight, SRCCOPY);
    // The first bitmap goes back before the objects are destroyed, since GDI does not delete a
    // bitmap that is still selected into a device context.
    source.SelectObject(previous);
}

void CLeftPanelDlg::OnTimer(UINT_PTR id)
{
    // Windows timers repeat, so the start timer is ended at its first tick and works as a single
    // shot. Both timers then go on to the same start below.
    if (id == kAdsStartTimer)
        KillTimer(kAdsStartTimer);
    else if (id != kAdsRepeatTimer)
        return;
    // A run still under way goes on: two runs would write the same files.
    if (m_adsTask)
        m_adsTask->Start();
}

void CLeftPanelDlg::OnDestroy()
{
    KillTimer(kAdsStartTimer);
    KillTimer(kAdsRepeatTimer);
    // Cleared before the workers are stopped, so that no message or queue call starts a new
    // transfer during the shutdown.
    m_signedIn = false;
    SetSignOut(nullptr);
    // Every worker ends before the pages it may reach go with their windows.
    m_adsTask.reset();
    m_loginPanel.ShutdownWeb();
    StopPages();
    m_transferManager.StopAll();
    g_leftPanel = nullptr;
    // Unlike the views, the friend list belongs to a unique_ptr and does not delete itself: its
    // window goes first, then the object.
    if (m_friendList && m_friendList->GetSafeHwnd())
        m_friendList->DestroyWindow();
    m_friendList.reset();
    CDialog::OnDestroy();
}

void CLeftPanelDlg::StopPages()
{
    // Each page's worker stops before the page is emptied; the other way round, a worker could
    // still fill a page that was just cleared.
    if (m_albumPage)
        m_albumPage->StopWorkers();
    if (m_spacePage)
        m_spacePage->StopWorkers();
    if (m_friendList) {
        m_friendList->StopWorker();
        m_friendList->Clear();
    }
    if (m_albumPage)
        m_albumPage->Clear();
    if (m_spacePage)
        m_spacePage->Clear();
}

int CLeftPanelDlg::QueueUploads(std::vector<UploadJob> jobs, bool quiet)
{
    if (!m_signedIn)
        return 0;
    // An empty list still gives 1 while the user is signed in, but starts nothing.
    if (!jobs.empty()) {
        m_transferManager.QueueUploads(std::move(jobs), quiet);
        m_transferManager.Start(KindUpload);
    }
    return 1;
}

int CLeftPanelDlg::QueueUploadsToAlbum(std::vector<UploadJob> jobs, const CString&)
{
    return QueueUploads(std::move(jobs), false);
}

int CLeftPanelDlg::QueueDownloads(std::vector<DownloadJob> jobs, bool quiet)
{
    if (!m_signedIn)
        return 0;
    if (!jobs.empty()) {
        m_transferManager.QueueDownloads(std::move(jobs), quiet);
        m_transferManager.Start(KindDownload);
    }
    return 1;
}

void CLeftPanelDlg::AddUploadedPictures(const std::vector<WebPictureInfo>& pictures, bool hasAlbum)
{
    if (pictures.empty())
        return;
    {
        // The lock covers only the append. The message is posted after it, when the batch is
        // already in the list for the handler to find.
        const std::lock_guard lock(m_uploadedLock);
        m_uploaded.push_back({pictures, hasAlbum});
    }
    PostMessage(WM_LEFT_PANEL_UPLOADED);
}

LRESULT CLeftPanelDlg::OnUploadedPictures(WPARAM, LPARAM)
{
    std::vector<UploadedPictures> uploaded;
    {
        const std::lock_guard lock(m_uploadedLock);
        // Swapping takes all waiting batches at once and frees the lock before the slower page
        // work. If two batches were posted and the first message took both, the second finds an
        // empty list and does nothing.
        uploaded.swap(m_uploaded);
    }
    for (const UploadedPictures& batch : uploaded) {
        if (m_spacePage) {
            m_spacePage->AddDownloadedPictures(batch.pictures);
            m_spacePage->Refresh();
        }
        // Batches without an album change no album, so the reload is left out for them.
        if (batch.hasAlbum && m_albumPage)
            m_albumPage->RefreshAlbums();
    }
    return 0;
}

std::optional<CString> CLeftPanelDlg::FindWebPictureByGid(std::int32_t gid) const
{
    // Without a space page the answer is the same as for a picture that is not found.
    return m_spacePage ? m_spacePage->FindItemById(gid) : std::nullopt;
}

std::optional<std::int32_t> CLeftPanelDlg::FindWebPictureByWebId(const CString& webId) const
{
    return m_spacePage ? m_spacePage->FindItemByName(webId) : std::nullopt;
}

void CLeftPanelDlg::StopBusyAnimation()
{
    if (m_busyAnimation.IsPlaying())
        m_busyAnimation.Stop();
}

void CLeftPanelDlg::SignInWebIndex()
{
    if (!m_infoView)
        return;
    // The form is built anew for each call, so it goes with the sign-in data valid at that moment.
    std::vector<BYTE> form;
    BuildWebSignInForm(form);
    m_infoView->NavigateWithForm(LeftPanelWebIndexAddress(), form);
}

LRESULT CLeftPanelDlg::OnConnectionLost(WPARAM, LPARAM)
{
    // The login panel deals with the loss; posting lets this handler return before that begins.
    if (m_loginPanel.GetSafeHwnd())
        m_loginPanel.PostMessage(WM_WEB_NETWORK_ERROR);
    return 0;
}

LRESULT CLeftPanelDlg::OnReloadWebAlbums(WPARAM, LPARAM)
{
    if (m_albumPage)
        m_albumPage->RefreshAlbums();
    return 0;
}

LRESULT CLeftPanelDlg::OnStopUploads(WPARAM, LPARAM)
{
    if (m_signedIn)
        m_transferManager.StopUploads();
    return 0;
}

LRESULT CLeftPanelDlg::OnStopDownloads(WPARAM, LPARAM)
{
    if (m_signedIn)
        m_transferManager.StopDownloads();
    return 0;
}

LRESULT CLeftPanelDlg::OnOutlookBarClicked(WPARAM, LPARAM folder)
{
    // The number comes from a message, so it is checked against the bar's folders before it is
    // used as one.
    if (folder < 0 || folder >= m_outlookBar.GetFolderCount())
        return 0;
    m_outlookBar.SetSelFolder(static_cast<int>(folder));
    if (folder == kLeftPanelInfoClicked) {
        // Each click on the information folder loads the page again with a fresh form, but only
        // while signed in.
        if (m_signedIn)
            SignInWebIndex();
    } else if (folder == kLeftPanelAlbumClicked) {
        // The album page lays itself out only when its size changes.
        CRect bar;
        // GetWindowRect gives screen coordinates, while MoveWindow on a child expects those of the
        // parent's client area.
        m_outlookBar.GetWindowRect(&bar);
        ScreenToClient(&bar);
        m_outlookBar.SetRedraw(FALSE);
        // One pixel narrower and back, for instance 300, 299, 300, makes two real size changes.
        // Redrawing is off meanwhile so that the step is not seen, and Invalidate afterwards
        // brings the painting that was held back.
        m_outlookBar.MoveWindow(bar.left, bar.top, bar.Width() - 1, bar.Height(), FALSE);
        m_outlookBar.MoveWindow(bar.left, bar.top, bar.Width(), bar.Height(), FALSE);
        m_outlookBar.SetRedraw(TRUE);
        m_outlookBar.Invalidate();
    }
    return 0;
}

LRESULT CLeftPanelDlg::OnOutlookBarNotify(WPARAM, LPARAM)
{
    return TRUE;
}

void CLeftPanelDlg::StartFaceSync()
{
    // On the sign-in worker, once the service took the login: from now on the jobs may run and restart.
    m_signedIn = true;
    // The flag is set before the loads, because downloads they lead to would otherwise be refused
    // by QueueDownloads.
    if (m_friendList)
        m_friendList->LoadFriends();
    m_transferManager.StartFaceSync();
    if (m_albumPage)
        m_albumPage->LoadAlbums();
    if (m_spacePage)
        m_spacePage->LoadWebPictures();
}

void CLeftPanelDlg::StopTransfers()
{
    // On the sign-out worker. The pages and their workers belong to the user-interface thread, which takes them
    // in turn, before the sign-out's end; a panel that goes first stops them itself.
    PostWindowCall(m_hWnd, [](CWnd& panel) { static_cast<CLeftPanelDlg&>(panel).StopPages(); });
    m_transferManager.StopAll();
    m_signedIn = false;
}

void CLeftPanelDlg::SetSignedIn(bool signedIn)
{
    if (signedIn) {
        // Set here too, although StartFaceSync sets it on the worker; the flag is atomic because
        // both threads write it.
        m_signedIn = true;
        m_loginPanel.ShowWindow(SW_HIDE);
        m_outlookBar.ShowWindow(SW_SHOW);
        if (m_albumPage)
            m_albumPage->SetLoginState(1);
        if (m_spacePage)
            m_spacePage->SetLoginState(1);
        // Comes last, when the bar is shown and the pages know the login state.
        SignInWebIndex();
    } else {
        m_signedIn = false;
        m_outlookBar.ShowWindow(SW_HIDE);
        if (m_albumPage)
            m_albumPage->SetLoginState(0);
        if (m_spacePage)
            m_spacePage->SetLoginState(0);
        // The blank page replaces the signed-in user's page, which would otherwise still be loaded
        // at the next sign-in.
        if (m_infoView)
            m_infoView->NavigateTo(u"about:blank");
    }
    // Told after the flag and the windows have changed, so a follower that asks IsSignedIn gets
    // the new state.
    if (m_signInFollower)
        m_signInFollower(signedIn);
}

void CLeftPanelDlg::Logout()
{
    // Only hands the request on; the login panel runs the sign-out and comes back through
    // StopTransfers and SetSignedIn(false).
    if (m_loginPanel.GetSafeHwnd())
        m_loginPanel.Logout();
}
