#pragma once
// The choices made before pictures are queued for a web album: the category, who may view them, the size sent
// and a tag to append. A box makes the choices the default, so that the dialog is not asked again in this run.

#include "Button.h"
#include "CaptionDlg.h"
#include "FlatStyleComboBox.h"
#include "HoverButton.h"

#include <cstddef>
#include <vector>

// The upload options, set at start-up and not saved between runs; the transfer manager reads them after the
// dialog closed with OK. User-interface thread.
// 1: ask with the dialog before queueing uploads.
extern int g_showUploadOptions;
// Index into the categories, in the category combo box's order.
extern int g_uploadCategoryIndex;
// 0 full size, 1 at most 1024 pixels.
extern int g_uploadSizeIndex;
// Who may view the pictures: 1 only the user, 6 friends, 8 everyone.
extern int g_uploadPermission;
// The tag appended to the uploaded pictures, at most kMaxUploadTagLength characters.
extern CString g_uploadTag;
constexpr int kMaxUploadTagLength = 59;

class CUploadOptionsDlg : public CCaptionDlg {
public:
    // The recent tags at most, oldest first; an appended tag that is new drops the oldest.
    static constexpr std::size_t kMaxRecentTags = 20;

    explicit CUploadOptionsDlg(CWnd* parent = nullptr);

    // Proposes the folder's name as the tag when every picture is catalogued, untagged and in that one folder;
    // otherwise proposes nothing.
    void SuggestTagFromFolders(const std::vector<int>& pictureIds);
    const CString& GetSuggestedTag() const { return m_suggestedTag; }

    // Set by the caller: 1 shows the append-tag box and the tag combo, ticked.
    int m_offerTag = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    void OnAppendTagClicked();
    void OnTagEditUpdate();

    DECLARE_MESSAGE_MAP()

private:
    void FillChoices();
    void FillTags();
    // Appends a tag not yet known to the recent tags and the combo box.
    void RememberTag(const CString& tag);

    CFlatStyleComboBox m_tagCombo;
    CButton m_appendTagCheck;
    CHoverButton m_cancelButton;
    CHoverButton m_okButton;
    CFlatStyleComboBox m_permissionCombo;
    CFlatStyleComboBox m_sizeCombo;
    CFlatStyleComboBox m_categoryCombo;
    CButton m_defaultCheck;
    CBrush m_brush;
    CString m_suggestedTag;
};
