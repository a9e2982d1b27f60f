#pragma once
// The device import dialog: the user picks a source (a memory card, a camera, a disc or any folder) and a target
// folder on a fixed disk; OK collects every picture below the source and hands the list to the main window's
// import, which copies it. The pictures are collected on a worker while the dialog shows the count found so far
// and goes on answering; Cancel stops the walk. The dialog itself copies nothing and writes nothing to the
// catalogue. The last confirmed source and target are offered again for the rest of the run.

#include "CaptionDlg.h"
#include "DeviceImport.h"
#include "FlatStyleEdit.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "PictureCollection.h"

#include <cstddef>
#include <functional>
#include <vector>

// The last confirmed choice of this run (not saved).
extern CString g_lastImportSource;
extern CString g_lastImportTarget;

class CDeviceImportDlg : public CCaptionDlg, public IDeviceImportDialog {
public:
    // The main window's import: copies the pictures into the target folder behind its progress popup, and
    // returns once the popup has closed.
    using ImportStarter = std::function<void(const CString& target, const std::vector<CString>& pictures)>;
    // The mount points of the removable drives and discs, in the mount table's order.
    using DriveLister = std::function<std::vector<CString>()>;

    static constexpr int kSourceEdit = 1131;
    static constexpr int kSourceButton = 1059;
    static constexpr int kTargetEdit = 1215;
    static constexpr int kTargetButton = 1210;
    // The source menu's first drive item; the folder item follows the last drive.
    static constexpr UINT kFirstSourceItem = 1241;

    explicit CDeviceImportDlg(
        ImportStarter startImport, CWnd* parent = nullptr, DriveLister listDrives = ListRemovableDrives);

    // Appends every picture file below the folder, at any depth, hidden entries left out; how many the list
    // holds then.
    int CollectPictures(const CString& folder);
    void SetFoundPictures(const CString& root, std::vector<CString> pictures) override;
    INT_PTR DoModal() override { return CCaptionDlg::DoModal(); }

    const CString& GetSourcePath() const { return m_sourcePath; }
    const std::vector<CString>& GetPictureFiles() const { return m_pictureFiles; }
    // How OK walks the source; tests stand in a walk of their own.
    void SetPictureWalk(CPictureCollection::PictureWalk walk) { m_collection.SetPictureWalk(std::move(walk)); }

    // The documents folder's "我的Mirelto图片" when it exists, else the documents folder.
    static CString DefaultTarget();
    static std::vector<CString> ListRemovableDrives();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSourceMenu();
    void OnBrowseTarget();
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    // The string of the first check that refuses the choice, 0 when its pictures may be collected.
    UINT CheckChoice() const;
    bool IsOnRemovableDrive(const CString& path) const;
    // OK and the two choices wait while the pictures are collected; the caption shows the title again after.
    void ShowCollecting(bool collecting);
    void ShowFoundSoFar(std::size_t found);
    void ShowCaption(const CString& caption);
    // The end of OK once the source is walked: refused without pictures, else the import starts.
    void OnPicturesCollected(std::vector<CString> pictures);
    void AppendPictures(std::vector<CString> pictures);
    void ShowSource(const CString& path);

    CFlatStyleEdit m_targetEdit;
    CFlatStyleEdit m_sourceEdit;
    CHoverButton m_cancelButton;
    CHoverButton m_okButton;
    CHoverButton m_targetButton;
    CHoverButton m_sourceButton;
    CString m_sourcePath;
    std::vector<CString> m_pictureFiles;
    CString m_targetPath;
    CBrush m_labelBrush;
    ImportStarter m_startImport;
    DriveLister m_listDrives;
    CPictureCollection m_collection;
};
