#pragma once
// The upload settings, asked when the user starts an upload: the target web album (one may be made here), the
// category, tags, who may view the pictures and their size. OK hands the upload list's pictures to the panel's
// queue with these settings.

#include "Button.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "Edit.h"
#include "HoverButton.h"
#include "UploadRecords.h"

#include <vector>

class CUploadPanelDlg;

class CUploadSettingsDlg : public CDialog {
public:
    enum { IDD = 221 };
    // The controls of its template.
    enum ControlId {
        kAlbumComboId = 223,
        kCreateAlbumId = 226,
        kCategoryComboId = 1000,
        kTagsEditId = 229,
        kPublicId = 233,
        kFriendsId = 237,
        kPrivateId = 239,
        kOriginalSizeId = 257,
        kSize1024Id = 255,
    };

    explicit CUploadSettingsDlg(CUploadPanelDlg& panel);

    // 1 private, 6 friends, 8 public, by the view permission checked.
    int GetShareMode() const;
    // 1 when the pictures are sent at most 1024 pixels long, 0 at their original size.
    int IsSize1024() const;
    const std::vector<UploadAlbumRecord>& Albums() const { return m_albums; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCreateAlbum();

    DECLARE_MESSAGE_MAP()

private:
    // The user's web albums from the service; none when it cannot tell.
    void FetchAlbums();

    CUploadPanelDlg& m_panel;
    CComboBox m_categoryCombo;
    CComboBox m_albumCombo;
    CEdit m_tagsEdit;
    CHoverButton m_okButton;
    CHoverButton m_cancelButton;
    std::vector<UploadAlbumRecord> m_albums;
    CString m_chosenAlbumId;
};
