#pragma once
// The dialog that downloads more picture frames: the service's frame groups in a list, the previews of the
// chosen group, a download list the user fills from them, and the download of the listed frames into the frame
// folder. Two workers do the network work: one for the groups and the previews, one for the downloads. They
// never touch the dialog: each hands what it got to the dialog's thread by a posted call, and a raised stop
// ends a running transfer at once. Closing stops and waits for both.

#include "CaptionDlg.h"
#include "FlatStyleComboBox.h"
#include "FrameRecords.h"
#include "HoverButton.h"
#include "ImageList.h"
#include "ListCtrl.h"
#include "SocketWait.h"
#include "Static.h"
#include "WorkerThread.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CWebServiceClient;
class CxImage;

class CFrameDownloadDlg : public CCaptionDlg {
public:
    static constexpr UINT IDD = 849;

    // The network test is the program's; tests give their own.
    explicit CFrameDownloadDlg(CWnd* parent = nullptr, std::function<bool()> networkAvailable = nullptr);
    ~CFrameDownloadDlg() override;

    BOOL IsDownloading() const { return m_downloadWorker.thread.IsRunning(); }

    void OnCaptionClose() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { OnCaptionClose(); }
    void OnGroupSelChange();
    // The list opened on its prompt offers the first group; closed without another choice, it takes that group.
    void OnGroupDropDown();
    void OnGroupListClosed();
    void OnAddSelected();
    void OnAddAll();
    void OnRemoveSelected();
    void OnClearList();
    void OnDownload();
    void OnStop();
    void OnPreviewDblClk(NMHDR* header, LRESULT* result);
    void OnDownloadDblClk(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    // A stop flag that a worker's transfers watch, and the service client whose call a stop interrupts; new
    // ones for each run.
    struct WorkerRun {
        CWorkerThread thread;
        std::shared_ptr<CSocketInterrupt> stop;
        std::shared_ptr<CWebServiceClient> client;
    };
    using GroupWork = std::function<void(const CSocketInterrupt& stop, CWebServiceClient& client, int generation)>;

    void SetStatus(UINT text);
    void StopAndWait(WorkerRun& run);
    void StartGroupWorker(GroupWork work);
    // What the workers hand over, on the dialog's thread; a hand-over from a group run that was replaced is
    // dropped.
    void ShowGroups(int result, std::vector<FrameGroupRecord> groups);
    void ShowGroupFrames(int generation, int result, std::vector<FramePhotoRecord> frames);
    void ShowPreview(int generation, double frameId, const CxImage& preview);
    void ShowDownloadProgress(int done, int total, bool finished);

    // The picture shrunk to a preview (white for none) added to the image list; its index, -1 on failure.
    int AddPreviewImage(const CxImage* preview);
    // Whether the preview item shows its loaded preview (image 0 is the placeholder).
    bool HasPreview(int item) const;
    // Adds the preview item's frame to the download list; false when it is there already or has no preview.
    bool AddToDownloads(int item);
    void RemoveDownload(int item);
    void ShowDownloadButton(bool download);

    std::function<bool()> m_networkAvailable;
    CFlatStyleComboBox m_groupList;
    CListCtrl m_previewList;
    CListCtrl m_downloadList;
    CHoverButton m_addSelectedButton;
    CHoverButton m_addAllButton;
    CHoverButton m_removeButton;
    CHoverButton m_clearButton;
    CHoverButton m_downloadButton;
    CHoverButton m_stopButton;
    CHoverButton m_closeButton;
    CStatic m_status;
    CImageList m_images;
    // The frames of the shown group, and those listed for download, by frame id.
    std::map<double, FramePhotoRecord> m_groupFrames;
    std::map<double, FramePhotoRecord> m_downloads;
    std::map<CString, double> m_groups;
    bool m_firstGroupOffered = false;
    // Counts the group runs; a run's hand-overs carry its number.
    int m_groupGeneration = 0;
    WorkerRun m_groupWorker;
    WorkerRun m_downloadWorker;
};
