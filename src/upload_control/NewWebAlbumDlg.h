#pragma once
// Makes a web album on the service, from the upload settings: its name, a description and (hidden, never sent)
// a password. OK with a name asks the service; the new album's record goes to the caller's when it was made.

#include "Dialog.h"
#include "Edit.h"
#include "HoverButton.h"
#include "UploadRecords.h"

class CUploadPanelDlg;

class CNewWebAlbumDlg : public CDialog {
public:
    enum { IDD = 243 };
    // The controls of its template.
    enum ControlId {
        kNameEditId = 1004,
        kDescriptionEditId = 1005,
        kPasswordEditId = 1008,
    };

    // album: the caller's record, filled when the service made the album. The panel shows the dialog's boxes.
    CNewWebAlbumDlg(UploadAlbumRecord& album, const CUploadPanelDlg& panel, CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CEdit m_nameEdit;
    CEdit m_descriptionEdit;
    CEdit m_passwordEdit;
    CHoverButton m_okButton;
    CHoverButton m_cancelButton;
    CString m_description;
    CString m_password;
    CString m_name;
    UploadAlbumRecord& m_album;
    const CUploadPanelDlg& m_panel;
};
