#pragma once
// The choice of the capture device when the computer has several: their descriptions in a drop-down list.

#include "ComboBox.h"
#include "Dialog.h"

class CCaptureDeviceDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 1088;
    static constexpr int kDriverListId = 1089;
    // More drivers than this are not offered.
    static constexpr size_t kMostDrivers = 10;

    explicit CCaptureDeviceDlg(CWnd* parent = nullptr);

    // The index of the device chosen with OK.
    int m_selectedDriver = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Nothing chosen keeps the dialog open.
    void OnOK() override;

private:
    CComboBox m_driverCombo;
};
