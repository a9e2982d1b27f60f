#pragma once
// The search form in the upper part of the picture search pane (dialog 143): part of a picture name, keywords
// matched against tags and descriptions, where to search, and further options for the file type, a least
// width and height, persons and a range of shooting dates. Starting a search turns the form into one request
// for the catalogue's search worker, clears the previous results, switches the main window to the result view
// and starts the worker; the results reach the main window and the pane while the worker runs.

#include "ClientToolTip.h"
#include "DateTimeCtrl.h"
#include "Dialog.h"
#include "FlatStyleComboBox.h"
#include "FlatStyleEdit.h"
#include "GifAnimStatic.h"
#include "HoverButton.h"
#include "TransparentStatic.h"

class CSearchPane;

// Puts the text at the top of a box's list unless the list holds it already, dropping the entry before the last
// one first when the list is full (the last entry, the all-drives entry, always stays); selects the text's entry.
void PutFolderInLocationBox(CComboBox& box, const CString& folder);

class CSuperSearchView : public CDialog {
public:
    static constexpr UINT IDD = 143;
    // "所有类型": no type chosen; "本地磁盘": the entry that searches every fixed drive.
    static constexpr UINT kAllTypesText = 42334;
    static constexpr UINT kAllDrivesText = 42337;

    CSuperSearchView() = default;

    // Set by the pane right after it made the form.
    void SetPane(CSearchPane* pane) { m_pane = pane; }

    // The search of the form's fields (button "开始搜索", Enter anywhere in the form); nothing while a search
    // runs, since the worker holds one request.
    void OnSearch();
    // Stops the running search: the worker's stop flag is raised and the form is ready for the next.
    void OnStopSearch();
    // Back to the fields of a new form; the keyword, person and location texts stay.
    void ResetForm();
    // Whether a search runs ("停止搜索" enabled).
    BOOL IsSearching() const;

    // The lists the pane fills and the keyword field a toolbar search sets.
    CComboBox& GetTypeBox() { return m_typeBox; }
    CComboBox& GetLocationBox() { return m_locationBox; }
    void SetKeywordText(const CString& text) { m_keywordBox.SetWindowText(text); }
    // The folder last chosen with "浏览..." or given by the pane.
    void SetSearchPath(const CString& path) { m_searchPath = path; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter starts the search; Escape stops it, or closes the pane when none runs.
    BOOL PreTranslateMessage(MSG* msg) override;
    // A form inside the pane has nothing to confirm or cancel.
    void OnOK() override {}
    void OnCancel() override {}

    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    LRESULT OnComboEnter(WPARAM, LPARAM);
    void OnMoreOptions();
    void OnSizeCheck();
    void OnPersonCheck();
    void OnDateCheck();
    void OnBrowse();
    void OnNameEditUpdate();
    void OnKeywordEditUpdate();
    void OnPersonEditUpdate();

    DECLARE_MESSAGE_MAP()

private:
    // The state of a new form shared by the set-up and ResetForm.
    void ShowNewFormState();
    void ShowMoreOptions(BOOL show);
    // Shares the width of the form among the boxes that stretch to its right edge.
    void StretchToRightEdge(int formWidth);

    CSearchPane* m_pane = nullptr;
    CGifAnimStatic m_busyAnimation;
    CFlatStyleComboBox m_nameBox;
    CTransparentStatic m_keywordLabel;
    CFlatStyleComboBox m_keywordBox;
    CFlatStyleComboBox m_locationBox;
    CHoverButton m_browseButton;
    CHoverButton m_startButton;
    CHoverButton m_stopButton;
    CHoverButton m_moreOptionsButton;
    CFlatStyleComboBox m_typeBox;
    CButton m_sizeCheck;
    CFlatStyleEdit m_widthEdit;
    CFlatStyleEdit m_heightEdit;
    CButton m_personCheck;
    CFlatStyleComboBox m_personBox;
    CButton m_dateCheck;
    CDateTimeCtrl m_firstDate;
    CDateTimeCtrl m_lastDate;
    CClientToolTip m_personTip{m_personBox};
    CBrush m_whiteBrush;

    BOOL m_useType = FALSE;
    BOOL m_useSize = FALSE;
    BOOL m_usePerson = FALSE;
    BOOL m_useDate = FALSE;
    BOOL m_moreOptions = FALSE;
    BOOL m_useName = FALSE;
    BOOL m_useKeyword = FALSE;
    CString m_searchPath;
};
