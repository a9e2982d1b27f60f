/*
 * Lists at most kMostDrivers driver descriptions and, on OK, keeps the index of the selected row.
 */
#include "CaptureDeviceDlg.h"

#include "CaptureSource.h"

CCaptureDeviceDlg::CCaptureDeviceDlg(CWnd* parent) : CDialog(kTemplateId, parent) {}

void CCaptureDeviceDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kDriverListId, m_driverCombo);
}

BOOL CCaptureDeviceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const std::vector<CString> drivers = GetCaptureDriverDescriptions();
    for (size_t i = 0; i < drivers.size() && i < kMostDrivers; ++i)
        m_driverCombo.AddString(drivers[i]);
    return TRUE;
}

void CCaptureDeviceDlg::OnOK()
{
    // GetCurSel gives -1 without a selection, and that value stays in the member after a refused
    // OK, so read it only after IDOK.
    m_selectedDriver = m_driverCombo.GetCurSel();
    if (m_selectedDriver == -1)
        return;
    CDialog::OnOK();
}
