#pragma once
// The web side of the main window: the ads strip on top, below it the login panel while the user is signed out
// (or signing in or out) and the outlook bar with the information page, the friends, the web albums and the web
// pictures once signed in, and a painted band at the bottom. The panel owns the transfer manager: every upload,
// download and face data job is queued and started through it, and only while the user is signed in.

#include "ConnectionLostMessage.h"
#include "Dialog.h"
#include "Gdi.h"
#include "GifAnimStatic.h"
#include "LoginPanelDlg.h"
#include "LoginPanelHost.h"
#include "MLTOutlookBar.h"
#include "TransferManager.h"
#include "WebAlbumRecords.h"
#include "WebDropTargets.h"
#include "WebView.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CAdsTask;
class CFriendListCtrl;
class COutBarAlbumDlg;
class COutBarSpaceDlg;
class ISecretStore;

// Messages the panel takes besides the transfer manager's restarts (TransferManager.h).
// The main window asks for the recognition results.
constexpr UINT WM_FETCH_RECOGNITION_RESULTS = WM_USER + 506;
// The transfer window ends the uploads or the downloads.
constexpr UINT WM_STOP_UPLOADS = WM_USER + 513;
constexpr UINT WM_STOP_DOWNLOADS = WM_USER + 514;

class CLeftPanelDlg : public CDialog, public ILoginPanelHost, private ISignOut {
public:
    static constexpr UINT IDD = 141;
    static constexpr int kOutlookBarId = 1106;
    static constexpr int kInfoViewId = 0xE900;
    static constexpr int kSpacePageId = 0xE901;
    static constexpr int kAlbumPageId = 0xE902;
    static constexpr int kFriendListId = 428;
    static constexpr int kWebStripHeight = 218;
    static constexpr int kBottomBandHeight = 67;
    enum Folder { kInfoFolder = 0, kFriendFolder = 1, kAlbumFolder = 2, kSpaceFolder = 3 };
    // Timer 1 starts the ads task soon after start-up, timer 2 again every five minutes.
    static constexpr UINT_PTR kAdsStartTimer = 1;
    static constexpr UINT_PTR kAdsRepeatTimer = 2;

    // The main window holds the panel; the secret store keeps the login panel's passwords.
    CLeftPanelDlg(CWnd* mainWindow, ISecretStore& secrets);
    // The workers (transfers, sign-in, ads) are stopped and joined before the pages go.
    ~CLeftPanelDlg() override;

    // Queue the jobs and start their kind while the user is signed in: 1 then, 0 (nothing queued) otherwise.
    // Unless quiet, the transfer window shows the jobs' rows.
    int QueueUploads(std::vector<UploadJob> jobs, bool quiet);
    int QueueUploadsToAlbum(std::vector<UploadJob> jobs, const CString& albumName);
    int QueueDownloads(std::vector<DownloadJob> jobs, bool quiet);
    // The service accepted these uploaded pictures: the space page shows them; with an album, the albums
    // reload. Any thread: the page takes them on the user-interface thread.
    void AddUploadedPictures(const std::vector<WebPictureInfo>& pictures, bool hasAlbum);
    // The space page's look-ups, for the transfer workers.
    std::optional<CString> FindWebPictureByGid(std::int32_t gid) const;
    std::optional<std::int32_t> FindWebPictureByWebId(const CString& webId) const;
    // The main window's folders and albums that take the albums and pictures dragged out of the pages; every
    // page made now or later is given them. Null takes them away.
    void SetDropTargets(IWebDropTargets* targets);
    // The information page signs in to the service's pages with the sign-in's authentication string.
    void SignInWebIndex();
    void StopBusyAnimation();
    // The ads task refreshed the web strip's files: the strip shows its page again.
    void ReloadWebStrip();

    // The login panel's host: the pages load and the transfers start with a sign-in (on its worker), and stop
    // with a sign-out (on its worker); the outlook bar replaces the login panel while signed in.
    void StartFaceSync() override;
    void StopTransfers() override;
    void SetSignedIn(bool signedIn) override;
    bool IsSignedIn() const { return m_signedIn.load(); }
    // Told on the user-interface thread: true once the user is signed in, false when a sign-out begins.
    void SetSignInFollower(std::function<void(bool signedIn)> follower) { m_signInFollower = std::move(follower); }
    CTransferManager& GetTransferManager() { return m_transferManager; }
    CLoginPanelDlg& GetLoginPanel() { return m_loginPanel; }
    CMLTOutlookBar& GetOutlookBar() { return m_outlookBar; }
    CWebView* GetWebStrip() const { return m_webStrip; }
    CWebView* GetInfoView() const { return m_infoView; }
    CFriendListCtrl* GetFriendList() const { return m_friendList.get(); }
    COutBarAlbumDlg* GetAlbumPage() const { return m_albumPage; }
    COutBarSpaceDlg* GetSpacePage() const { return m_spacePage; }

protected:
    // The main window finds the panel by its template's id.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT OnConnectionLost(WPARAM, LPARAM);
    // Starts the transfer kind while the user is signed in.
    template <int Kind>
    LRESULT OnStartKind(WPARAM, LPARAM);
    LRESULT OnReloadWebAlbums(WPARAM, LPARAM);
    LRESULT OnStopUploads(WPARAM, LPARAM);
    LRESULT OnStopDownloads(WPARAM, LPARAM);
    LRESULT OnOutlookBarClicked(WPARAM, LPARAM folder);
    LRESULT OnOutlookBarNotify(WPARAM, LPARAM);
    LRESULT OnUploadedPictures(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    struct UploadedPictures {
        std::vector<WebPictureInfo> pictures;
        bool hasAlbum = false;
    };

    // ISignOut: a web view went to the service's logout page.
    void Logout() override;

    // Creates the outlook bar's pages and adds its folders; false when a page could not be made.
    bool CreateOutlookBarPages();
    // The pages' workers stop and the pages empty.
    void StopPages();
    void GiveDropTargetsToPages();

    CWnd* m_mainWindow;
    CGifAnimStatic m_busyAnimation;
    CTransferManager m_transferManager;
    CLoginPanelDlg m_loginPanel;
    CMLTOutlookBar m_outlookBar;
    // The views and pages delete themselves with their windows.
    CWebView* m_webStrip = nullptr;
    CWebView* m_infoView = nullptr;
    COutBarAlbumDlg* m_albumPage = nullptr;
    COutBarSpaceDlg* m_spacePage = nullptr;
    std::unique_ptr<CFriendListCtrl> m_friendList;
    std::unique_ptr<CAdsTask> m_adsTask;
    std::function<void(bool)> m_signInFollower;
    IWebDropTargets* m_dropTargets = nullptr;
    std::atomic<bool> m_signedIn{false};
    // Pictures the upload worker handed over, until the user-interface thread gives them to the space page.
    std::mutex m_uploadedLock;
    std::vector<UploadedPictures> m_uploaded;
};

// The one left panel, from its initialisation to its destruction; user-interface thread.
extern CLeftPanelDlg* g_leftPanel;
