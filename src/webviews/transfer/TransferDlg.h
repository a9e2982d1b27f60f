#pragma once
// The transfer window: one row per queued upload and download with its state, the counts and rates of both
// directions, warnings when the upload capacity or the download points run out, and buttons to stop, try
// again, buy traffic or read how to earn points. It has a full form with both lists and a compact strip that
// shows only the two rates and gives the counts in a tooltip. The main window owns it, keeps it hidden until
// there is something to show and relays the transfer manager's progress messages to it.

#include "CaptionDlg.h"
#include "ColorListCtrl.h"
#include "HoverButton.h"
#include "ToolTipCtrl.h"
#include "TransferJobs.h"

#include <map>
#include <vector>

class ITransferPanel;

class CTransferDlg : public CCaptionDlg {
public:
    static constexpr UINT kTemplateId = 726;
    static constexpr int kFullPage = 1;
    static constexpr int kCompactPage = 2;
    static constexpr UINT_PTR kRateTimer = 1;
    static constexpr UINT kRateTimerMilliseconds = 1000;
    static constexpr int kUploadListId = 1219;
    static constexpr int kDownloadListId = 1692;
    static constexpr int kStopUploadId = 1726;
    static constexpr int kStopDownloadId = 1727;
    static constexpr int kBuyTrafficId = 1693;
    static constexpr int kEarnPointsId = 1694;
    static constexpr int kToCompactId = 1717;
    static constexpr int kToFullId = 1719;
    static constexpr int kHideId = 1733;
    static constexpr int kCapacityWarningId = 1691;
    static constexpr int kPointsWarningId = 1615;
    static constexpr int kUploadBusyId = 1728;
    static constexpr int kUploadIdleId = 1730;
    static constexpr int kDownloadBusyId = 1729;
    static constexpr int kDownloadIdleId = 1731;
    static constexpr int kUploadTotalId = 1617;
    static constexpr int kUploadRemainingId = 1619;
    static constexpr int kDownloadTotalId = 1621;
    static constexpr int kDownloadRemainingId = 1623;
    static constexpr int kUploadRateId = 1715;
    static constexpr int kDownloadRateId = 1710;
    // The compact strip's size in pixels.
    static constexpr int kCompactWidth = 325;
    static constexpr int kCompactHeight = 26;

    CTransferDlg();

    // The window, hidden, with the main window as its parent.
    BOOL Create(CWnd* mainFrame);
    // The panel whose transfer manager the window follows (null: none); the caller keeps it alive.
    void SetPanel(ITransferPanel* panel) { m_panel = panel; }

    // Rows for the jobs, waiting; always 0.
    int AddUploadItems(const std::vector<UploadJob>& jobs);
    int AddDownloadItems(const std::vector<DownloadJob>& jobs);
    void ShowPage(int page);
    int GetPage() const { return m_page; }

    // The compact strip's two texts and the tooltip's text, as shown.
    const CString& GetUploadStripText() const { return m_uploadStripText; }
    const CString& GetDownloadStripText() const { return m_downloadStripText; }
    CString GetToolTipText() const;
    CColorListCtrl& GetUploadList() { return m_uploadList; }
    CColorListCtrl& GetDownloadList() { return m_downloadList; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCaptionClose() override;
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    LRESULT OnUploadProgress(WPARAM total, LPARAM remaining);
    LRESULT OnDownloadProgress(WPARAM total, LPARAM remaining);
    LRESULT OnTransferStopped(WPARAM which, LPARAM reason);
    void OnTimer(UINT_PTR id);
    void OnStopUpload();
    void OnStopDownload();
    void OnTogglePage();
    void OnHide();
    void OnBuyTraffic();
    void OnEarnPoints();
    void OnUploadListRightClick(NMHDR* header, LRESULT* result);
    void OnDownloadListRightClick(NMHDR* header, LRESULT* result);
    void OnUploadListDblClick(NMHDR* header, LRESULT* result);
    void OnUploadListClick(NMHDR* header, LRESULT* result);
    void OnRetry();
    void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // One direction's rows: the records behind them, by the key of their column 0.
    template <typename Status>
    struct RowSet {
        std::vector<Status> records;
        std::multimap<CString, size_t> index;
    };

    void SetUpList(CColorListCtrl& list, UINT nameHeading, UINT stateHeading);
    void LoadButtons();
    void PlaceCaptionButtons(int shownSwitchId, int hiddenSwitchId);
    void SetRoundRegion(int width, int height);
    void UpdateUploadRows();
    void UpdateDownloadRows();
    template <typename Status>
    void UpdateRows(CColorListCtrl& list, RowSet<Status>& rows, UINT statesText, bool colourFailed);
    void UpdateToolTipText();
    void PaintCompactStrip(CDC& dc);
    void PaintPaneFrames(CDC& dc);
    void OnListRightClick(NMHDR* header, int whichList);
    // Marks the waiting rows cancelled, records and texts.
    template <typename Status>
    void CancelWaitingRows(CColorListCtrl& list, RowSet<Status>& rows, UINT statesText);
    // The selected rows that failed or were cancelled wait again; their jobs.
    template <typename Status>
    static auto RetrySelectedRows(CColorListCtrl& list, RowSet<Status>& rows) -> std::vector<decltype(Status::job)>;
    void ShowControl(int id, bool show);
    void EnableControl(int id, bool enable);
    void SetNumber(int id, int value);
    void SetControlText(int id, const CString& text);

    ITransferPanel* m_panel = nullptr;
    CColorListCtrl m_uploadList;
    CColorListCtrl m_downloadList;
    CHoverButton m_stopUploadButton;
    CHoverButton m_stopDownloadButton;
    CHoverButton m_buyTrafficButton;
    CHoverButton m_earnPointsButton;
    CHoverButton m_toCompactButton;
    CHoverButton m_toFullButton;
    CHoverButton m_hideButton;
    CBrush m_darkBrush;
    CBrush m_backgroundBrush;
    CString m_uploadStripText;
    CString m_downloadStripText;
    RowSet<UploadStatus> m_uploadRows;
    RowSet<DownloadStatus> m_downloadRows;
    int m_page = kCompactPage;
    int m_uploadTotal = 0;
    int m_uploadRemaining = 0;
    int m_downloadTotal = 0;
    int m_downloadRemaining = 0;
    bool m_capacityExhausted = false;
    bool m_pointsExhausted = false;
    double m_uploadRate = 0;
    double m_downloadRate = 0;
    double m_uploadPercent = 0;
    double m_downloadPercent = 0;
    int m_lastMenuList = 0;
    CRect m_initialClient;
    CRect m_compactRect{-1, -1, -1, -1};
    bool m_transfersActive = false;
    CToolTipCtrl m_toolTip;
};
