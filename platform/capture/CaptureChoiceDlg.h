#pragma once
// The driver's own dialog for its picture formats or its sources: one drop-down list of the choices, OK and
// Cancel. The dialog is made here, not taken from the program's resources, as a driver brings its own.

#include "CaptureSource.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "ResourceModule.h"

#include <array>

class CCaptureChoiceDlg : public CDialog {
public:
    static constexpr int kChoiceListId = 1000;

    CCaptureChoiceDlg(LPCTSTR title, CaptureChoices choices, CWnd* parent);

    // The choice made with OK.
    int GetChoice() const { return m_choice; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CaptureChoices m_choices;
    int m_choice = -1;
    CComboBox m_list;
    CString m_title;
    std::array<DialogItemTemplate, 3> m_items;
    DialogTemplate m_template;
};
