#pragma once
// Property sheets: a dialog whose pages (child dialogs, each from its own template) lie on a tab control, with
// OK, Cancel and Apply under them. A page hears when it is shown (OnSetActive) and left (OnKillActive, which may
// keep it), and when the user applies (OnApply), confirms (OnOK) or cancels (OnCancel).

#include "Dialog.h"
#include "ResourceModule.h"
#include "TabCtrl.h"

#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    // The tab shows the caption string, or the template's caption.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const DialogTemplate* dialog, UINT captionId = 0);

    // A changed page lets the sheet's Apply button work.
    void SetModified(BOOL changed = TRUE);
    virtual BOOL OnSetActive();
    // Takes the controls' values (UpdateData); FALSE keeps the page shown.
    virtual BOOL OnKillActive();
    // The user applied or confirmed: OnOK, then TRUE.
    virtual BOOL OnApply();
    // The user cancelled.
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    // The sheet, not the page, answers Enter and Escape.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // A page is a child of the sheet without a caption, placed by the sheet.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

private:
    friend class CPropertySheet;
    BOOL CreatePage(CPropertySheet* sheet);
    CString Title() const;

    UINT m_captionId;
    bool m_modified = false;
    CPropertySheet* m_sheet = nullptr;
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)

public:
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(LPCTSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);

    // The pages belong to the caller and must outlive the sheet's window.
    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(LPCTSTR title);
    CTabCtrl* GetTabControl() { return &m_tab; }

    INT_PTR DoModal() override;
    // A modeless sheet.
    BOOL Create(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnApplyNow();
    void OnTabChanging(NMHDR* header, LRESULT* result);
    void OnTabChanged(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    friend class CPropertyPage;
    void BuildTemplate(DWORD style);
    void Layout();
    void ShowPage(int index);
    void PageModified(bool modified);

    std::vector<CPropertyPage*> m_pages;
    CTabCtrl m_tab;
    int m_active;
    CString m_caption;
    std::vector<DialogItemTemplate> m_items;
    DialogTemplate m_template{};
};
