#pragma once
// The small dialog in which the signed-in user writes one message, a title and a text, to one or more friends.
// The message goes out on a worker, so the window keeps painting and answering while the service is slow; the
// dialog closes once the service has answered (or not).

#include "CaptionDlg.h"
#include "FlatStyleEdit.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "WorkerThread.h"

#include <cstdint>
#include <memory>
#include <vector>

class CWebServiceClient;

class CSendMessageDlg : public CCaptionDlg {
public:
    explicit CSendMessageDlg(CWnd* parent);
    ~CSendMessageDlg() override;

    // The friends the message goes to, and their names as the dialog shows them. Before the dialog runs.
    void SetRecipients(const std::vector<std::int32_t>& friendIds, const CString& names);
    // The window told (WM_WEB_CONNECTION_LOST, wParam 0, lParam -1) when the service did not answer.
    void ReportLostConnectionTo(HWND window) { m_connectionLostWindow = window; }

    bool IsSending() const { return m_sender.IsRunning(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    // Back on the dialog's thread with the service's answer.
    void OnSent(int result);
    void StopSending();

    CFlatStyleEdit m_titleEdit;
    CFlatStyleEdit m_recipientsEdit;
    CFlatStyleEdit m_textEdit;
    CHoverButton m_okButton;
    CHoverButton m_cancelButton;
    CString m_recipientNames;
    CBrush m_labelBrush;
    std::vector<std::int32_t> m_recipientIds;
    HWND m_connectionLostWindow = nullptr;
    std::shared_ptr<CWebServiceClient> m_client; // shared with the sender, which may outlive a wait for it
    CWorkerThread m_sender;
};
