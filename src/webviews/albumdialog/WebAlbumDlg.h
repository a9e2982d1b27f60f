#pragma once
// The small captioned dialog in which the user creates a web album, renames or redescribes one, or picks one by
// name (creating it when the typed name is new). The dialog makes the change on the service itself, on a worker
// so that the window never waits for the network, and closes with OK only once the service accepted it; after a
// fault or a failed connection it stays open with the message, and nothing has changed. The caller updates its
// own list of albums only after OK, from GetAlbum() and ChangedOnService().

#include "CaptionDlg.h"
#include "ConnectionLostMessage.h"
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "HoverButton.h"
#include "WebAlbumRecords.h"
#include "WorkerThread.h"

#include <memory>
#include <vector>

class CWebAlbumDlg : public CCaptionDlg {
public:
    static constexpr UINT IDD = 1090;
    static constexpr int kNameEditId = 1126;
    static constexpr int kDescriptionEditId = 1143;
    static constexpr int kAlbumChooserId = 1606;
    // What the dialog does with the name.
    enum Mode : int { kNoMode = 0, kNewAlbum = 1, kEditAlbum = 2, kChooseAlbum = 3 };
    static constexpr int kNameLimit = 20;

    explicit CWebAlbumDlg(CWnd* parent = nullptr);
    // Gives up the service call still running, if any.
    ~CWebAlbumDlg() override;

    // Modes 1 to 3 only; others are ignored. Choosing (mode 3) offers the albums of the list except the one left
    // out (compared by id; null for none); the list must outlive the dialog.
    void SetMode(int mode, const std::vector<WebAlbumInfo>* albums = nullptr, const WebAlbumInfo* leftOut = nullptr);
    // The album to edit (mode 2): its id, name and description.
    void SetAlbum(const WebAlbumInfo& album);
    // The name to preselect or propose in mode 3; its first 20 characters.
    void SetDefaultName(const CString& name);
    // Where a call that did not reach the service is reported (WM_WEB_CONNECTION_LOST); none by default.
    void SetLeftPanel(HWND leftPanel) { m_leftPanel = leftPanel; }

    int GetMode() const { return m_mode; }
    // After OK: the album as created, edited or chosen; its id is the service's (a new album's new id).
    const WebAlbumInfo& GetAlbum() const { return m_album; }
    // After OK: true when the dialog changed an album (mode 2) or created one while choosing (mode 3), so that
    // the caller's list of albums is out of date. A new album of mode 1 leaves it false: the caller adds it.
    bool ChangedOnService() const { return m_changed; }
    // True while the service call runs.
    bool IsCalling() const { return m_call != nullptr; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnNameEditChange();
    LRESULT OnServiceCallEnded(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    struct ServiceCall;

    void FillChooser();
    // The name the user gave: the chooser's text when choosing from a list, else the name edit's.
    CString TypedName() const;
    // The id of the listed album named exactly so, the one left out included; null when none is.
    const WebAlbumInfo* ListedAlbumNamed(const CString& name) const;
    void StartServiceCall(Mode call);
    void EnableInput(bool enable);

    WebAlbumInfo m_album;
    bool m_changed = false;
    const std::vector<WebAlbumInfo>* m_albums = nullptr;
    const WebAlbumInfo* m_leftOut = nullptr;
    int m_mode = kNoMode;
    CString m_defaultName;
    HWND m_leftPanel = nullptr;

    CFlatStyleEdit m_nameEdit;
    CFlatStyleEdit m_descriptionEdit;
    CFlatStyleComboBox m_albumChooser;
    CHoverButton m_okButton;
    CHoverButton m_cancelButton;
    CBrush m_labelBrush;

    std::shared_ptr<ServiceCall> m_call;
    CWorkerThread m_callThread;
};
