#pragma once
// The web side of the main window: the uploads of the grid's selection, the information bar's mosaic and the left
// page's node to the web space, the transfer window that follows the transfer manager, the places web pictures
// dragged out of the web panel land on, the sign-in and sign-out, and the service's pages and help files.

#include "CmdTarget.h"
#include "WebCommandsHost.h"
#include "WebDropSites.h"
#include "WebTransfers.h"
#include "WebUploads.h"

#include <memory>

class CCmdUI;
class CSideSplitter;

class CWebCommands : public CCmdTarget {
public:
    // The right splitter borders the web pane, which only a signed-in user may widen.
    CWebCommands(IWebCommandsHost& host, CSideSplitter& rightSplitter)
        : m_host(host),
          m_rightSplitter(rightSplitter),
          m_dropSites(host),
          m_transfers(host)
    {}

    // Where a selection upload goes: without an album, into the web album under the pointer (else one chosen),
    // or into an album chosen in the album chooser.
    enum class UploadTarget { WithoutAlbum, ToHoverAlbum, ToChosenAlbum };
    // The grid's selection uploaded; a folder cell stands for every catalogued picture of its folder. The drag of
    // the selected cells onto the web panel's pages calls it as well.
    void UploadSelection(UploadTarget target);
    // The mosaic's pictures into an album chosen without a proposal.
    void UploadMosaicToWebSpace();
    // The web panel's side of the uploads: the stand-in when one is set, else the panel's own.
    IWebUploads& WebUploads();
    void UseWebUploads(IWebUploads* standIn) { m_webUploads = standIn; }

    // The places the web panel's pages drop web albums and pictures on.
    IWebDropTargets& DropSites() { return m_dropSites; }
    // The transfer window, made with the main window and forgotten before it goes.
    CWebTransfers& Transfers() { return m_transfers; }

    // The web panel's sign-in changed: the right splitter is freed, or the web pane goes back to its own width.
    void FollowSignIn(bool signedIn);
    // While signed in, the left panel's face data job tells the service that the person of this web id is gone.
    void ForgetPersonOnService(int personWebId);

protected:
    void OnUploadSelectionNoAlbum();
    void OnUploadSelection();
    void OnUploadNodeNoAlbum();
    void OnUploadNode();
    // The menus' upload commands wait for a sign-in, as the context menus' do.
    void OnUpdateUpload(CCmdUI* ui);
    void OnShowTransferWindow();
    LRESULT OnDownloadsQueued(WPARAM, LPARAM jobs);
    LRESULT OnUploadsQueued(WPARAM, LPARAM jobs);
    // The transfer manager's notices go on to the transfer window unchanged.
    LRESULT OnTransferProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnTransferState(WPARAM wParam, LPARAM lParam);
    LRESULT OnTransferJobNotice(WPARAM wParam, LPARAM lParam);
    void OnLogout();
    void OnUpdateLogout(CCmdUI* ui);
    // The ads task refreshed the web strip's files: the strip shows its page again.
    LRESULT OnShowAds(WPARAM, LPARAM);
    void OnRegister();
    void OnLostPassword();
    void OnVisitWebSite();
    void OnOnlineHelp();
    void OnWebHelp();
    void OnRecognitionHelp();
    void OnUploadSettings();

    DECLARE_MESSAGE_MAP()

private:
    // The name the album chooser proposes for the selected node: the folder's or the album's or person's name.
    CString ProposedNodeAlbumName();
    // The pictures of the node selected in the left page; with an album each job names it.
    void UploadNodePictures(const CString& album);

    IWebCommandsHost& m_host;
    CSideSplitter& m_rightSplitter;
    CWebDropSites m_dropSites;
    CWebTransfers m_transfers;
    IWebUploads* m_webUploads = nullptr;
    std::unique_ptr<IWebUploads> m_panelUploads;
};
