#pragma once
// The batch rename dialog: every selected picture gets a new file name from one template, shown beside its
// current name before anything happens. The start button checks every new path (clash, invalid or too long a
// name, a file already there) and closes the dialog with IDOK only when all pass; the entries to rename are then
// the dialog's Entries(). Cancel, Esc and Enter close it without renaming.

#include "BatchRenameNames.h"
#include "CaptionDlg.h"
#include "CatalogRecords.h"
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "HoverButton.h"
#include "ListCtrl.h"

#include <map>
#include <vector>

class CBatchRenameDlg : public CCaptionDlg {
public:
    explicit CBatchRenameDlg(CWnd* parent = nullptr);

    // The pictures whose names change, in ascending id; filled by the start button.
    const std::vector<BatchRenameEntry>& Entries() const { return m_entries; }

    void UpdatePreview();
    // Runs the checks and, when they pass, closes the dialog with IDOK; otherwise tells the problem and stays.
    void OnStartRename();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter closes the dialog as Cancel does: only the start button renames.
    void OnOK() override;
    void OnDigitCounter();
    void OnLetterCounter();
    void OnTemplateChanged();
    void OnTemplateFocus();
    void OnStartChanged();
    void OnCaseChanged();
    void OnHelp();
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    void FillList();
    void PlaceButtons();
    void SetCounterKind(int kind);

    CFileNameComboBox m_templateBox;
    CCharFilterEdit m_startEdit;
    CFlatStyleComboBox m_caseList;
    CListCtrl m_previewList;
    CHoverButton m_startButton;
    CHoverButton m_cancelButton;
    CHoverButton m_helpButton;
    int m_counterKind = kCounterDigits;
    int m_caseMode = kCaseKept;
    CString m_startText;
    int m_itemCount = 0;
    // Picture id → row of the preview; walked in ascending id.
    std::map<int, int> m_rowOfPicture;
    std::vector<BatchRenameEntry> m_entries;
    CBrush m_staticBrush;
};
