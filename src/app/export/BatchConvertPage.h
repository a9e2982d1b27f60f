#pragma once
// The options page of the export frame: whether pictures change their file type and to which, whether they are
// scaled by a percentage or set to a width and height (with the aspect kept on request), and the folder they go
// into. In convert-only mode (the batch convert) there is no folder: the files stay beside their sources. The page
// checks nothing; the frame refuses what cannot be exported. In convert-only mode the page says, before anything is
// converted, that the originals go to the trash.

#include "Dialog.h"
#include "FlatStyleEdit.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "ImageList.h"
#include "ListCtrl.h"
#include "SpinButtonCtrl.h"

// The folder the page shows when it opens; the frame keeps there each folder an export went to.
extern CString g_lastExportFolder;

// "640 像素", or empty for -1.
CString PixelSizeText(int pixels);
// The number at the head of a size text, 0 for an empty one.
int PixelsOfSizeText(const CString& text);

class CBatchConvertPage : public CDialog {
public:
    static constexpr UINT kTemplateId = 727;
    static constexpr int kConvertFormatRadio = 1762;
    static constexpr int kKeepFormatRadio = 1307;
    static constexpr int kTypeList = 1637;
    static constexpr int kByPercentRadio = 1584;
    static constexpr int kBySizeRadio = 1625;
    static constexpr int kPercentEdit = 1627;
    static constexpr int kPercentSpin = 1628;
    static constexpr int kNewWidthText = 1674;
    static constexpr int kNewHeightText = 1675;
    static constexpr int kWidthEdit = 1317;
    static constexpr int kHeightEdit = 1323;
    static constexpr int kLockAspectBox = 1629;
    static constexpr int kSourceWidthText = 1311;
    static constexpr int kSourceHeightText = 1312;
    static constexpr int kFolderEdit = 1758;
    static constexpr int kFolderLabel = 1115;
    static constexpr int kBrowseButton = 1554;
    // Convert-only mode: the originals go to the trash.
    static constexpr int kTrashNotice = 1763;

    CBatchConvertPage() : CDialog(kTemplateId) {}

    void SetConvertOnly(int convertOnly) { m_convertOnly = convertOnly; }
    int IsConvertOnly() const { return m_convertOnly; }
    // The picture's width and height, -1 where unknown: the source and the new size texts.
    void SetSourceSize(int width, int height);
    // The chosen row of the type list, -1 when none.
    int SelectedTypeRow() const { return m_typeList.GetNextItem(-1, LVNI_SELECTED); }

    CString m_sourceWidth;
    CString m_sourceHeight;
    CString m_newWidth;
    CString m_newHeight;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Esc in the page act as the frame's OK and Cancel.
    void OnOK() override;
    void OnCancel() override;
    void OnConvertFormat();
    void OnKeepFormat();
    void OnByPercent();
    void OnBySize();
    void OnPercentChanged();
    void OnWidthChanged();
    void OnHeightChanged();
    void OnBrowse();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    void FillTypeList();
    void EnableItem(int id, BOOL enable);
    void ShowLockBoxIfSizeKnown();
    // With the aspect locked, the other edit follows the typed one in the source's proportion.
    void FollowAspect(
        int typedEdit, int otherEdit, const CString& typedSource, const CString& otherSource, int& writingOther);
    CString ItemText(int id) const;

    CListCtrl m_typeList;
    CImageList m_typeIcons;
    CSpinButtonCtrl m_percentSpin;
    CFlatStyleEdit m_folderEdit;
    CHoverButton m_browseButton;
    CBrush m_background;
    int m_convertOnly = 0;
    // Set while one of the width and height handlers writes the other edit.
    int m_writingHeight = 0;
    int m_writingWidth = 0;
};
