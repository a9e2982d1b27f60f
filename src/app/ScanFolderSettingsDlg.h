#pragma once
// The picture scan's folder settings: folder by folder, the user chooses whether the scanner looks through it
// once, leaves it alone, or keeps it in step with the disk. The folder tree shows each folder's choice as its
// state picture (a folder no choice names shows its parent's); the folders kept in sync are listed on the right.
// The dialog starts from the scan settings list (g_scanFolderRecords) and writes its choices into it only on OK,
// each choice replacing the settings of the folders below it.

#include "CaptionDlg.h"
#include "CheckFolderTreeCtrl.h"
#include "HoverButton.h"
#include "ImageList.h"
#include "ListCtrl.h"
#include "ScanFolderRecords.h"

#include <memory>
#include <vector>

// The scan modes of a folder, as the settings list stores them and the radio group counts them.
enum ScanFolderMode : int { kScanOnePass = 0, kScanStopped = 1, kScanKeptInSync = 2 };

class CScanFolderSettingsDlg : public CCaptionDlg {
public:
    explicit CScanFolderSettingsDlg(CWnd* parent = nullptr, std::shared_ptr<IFolderSource> source = DiskFolderSource());

    // The choices made so far in this run, in order; each has replaced those under its folder.
    const std::vector<ScanFolderRecord>& PendingChoices() const { return m_pendingChoices; }
    CCheckFolderTreeCtrl& Tree() { return m_folderTree; }
    CListCtrl& SyncList() { return m_syncList; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Writes the choices into the scan settings list.
    void OnOK() override;
    void OnOnePass();
    void OnStopScanning();
    void OnKeepInSync();
    void OnFolderSelChanged(NMHDR* header, LRESULT* result);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    void LoadSettingsList();
    void AddToSyncList(const CString& path);
    void ChooseMode(int mode);

    CHoverButton m_cancelButton;
    CHoverButton m_okButton;
    CListCtrl m_syncList;
    CCheckFolderTreeCtrl m_folderTree;
    CImageList m_imageList;
    CImageList m_stateImageList;
    int m_mode = kScanStopped;
    std::vector<ScanFolderRecord> m_pendingChoices;
    CBrush m_staticBrush;
};
