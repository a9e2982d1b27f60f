#pragma once
// The properties window: what the thumbnail panel's selection is on disk. One modeless captioned window that the
// main window keeps for its whole life, hidden between uses; it holds four pages under two tabs ("常规" and
// "Exif") and shows the one that fits what is selected, as the page kind tells.

#include "CaptionDlg.h"
#include "ExifInfo.h"
#include "FilePropertiesPage.h"
#include "FolderPropertiesPage.h"
#include "HoverButton.h"
#include "PictureInfoPage.h"
#include "SelectionPropertiesPage.h"

class CPropertiesDlg : public CCaptionDlg {
public:
    static constexpr UINT kTemplate = 95;
    static constexpr int kGeneralTabId = 1558;
    static constexpr int kExifTabId = 1559;
    static constexpr int kWidth = 368;
    static constexpr int kHeight = 472;

    enum PageKind : int {
        kNoPage = 0,
        kFilePage = 1,
        kFolderPage = 2,
        kSeveralPictures = 3,
        kSeveralFolders = 4,
        kMixedSelection = 5,
    };

    CPropertiesDlg();

    // Made hidden, with the main window as its owner.
    BOOL Create(CWnd* owner);

    void SetPageKind(int kind) { m_pageKind = kind; }
    int GetPageKind() const { return m_pageKind; }
    void ShowFile(const CString& path) { m_filePage.ShowFile(path); }
    void ShowPictureInfo(const ExifInfo* exif) { m_pictureInfoPage.ShowExif(exif); }
    void ShowFolder(const CString& path) { m_folderPage.ShowFolder(path); }
    // Refills the multiple-selection page for several pictures, a mixture or several folders.
    void ShowSelection(int selectionKind);
    // The shown window follows the current item of the browse area (an existing file or folder): a picture
    // refills the file and picture information pages, a folder the folder page, and the page shown switches
    // between the folder page and the file page as the item's kind asks. The multiple-selection page stays.
    void FollowItem(const CString& path);

    // The "常规" tab: the page of the kind under it.
    void OnGeneralTab();
    void OnExifTab();
    // The multiple-selection page alone in the page area, the other pages and the "Exif" tab hidden.
    void ShowSelectionPage();
    void HideSelectionPage();
    void FocusGeneralTab() { m_generalTab.SetFocus(); }

    CFilePropertiesPage& FilePage() { return m_filePage; }
    CPictureInfoPage& PictureInfoPage() { return m_pictureInfoPage; }
    CFolderPropertiesPage& FolderPage() { return m_folderPage; }
    CSelectionPropertiesPage& SelectionPage() { return m_selectionPage; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* dx) override;
    int OnCreate(LPCREATESTRUCT createStruct);
    BOOL OnInitDialog() override;
    // OK, Cancel and the caption's close button hide the window; the next properties command shows it again.
    void OnOK() override;
    void OnCancel() override;

    DECLARE_MESSAGE_MAP()

private:
    // Places the page in the page area (its top-left corner at the "常规" tab's bottom-left corner) and shows it.
    void PlacePage(CPropertiesPage& page);
    void ShowExifTab(bool show);

    CFilePropertiesPage m_filePage;
    CPictureInfoPage m_pictureInfoPage;
    CFolderPropertiesPage m_folderPage;
    CSelectionPropertiesPage m_selectionPage;
    CHoverButton m_generalTab;
    CHoverButton m_exifTab;
    CHoverButton m_okButton;
    CHoverButton m_cancelButton;
    int m_pageKind = kNoPage;
};
