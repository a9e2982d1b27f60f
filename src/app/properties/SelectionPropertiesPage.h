#pragma once
// The multiple-selection page of the properties window: the common type, the place and the totals of several
// selected pictures or folders and everything below the folders, added up when the page is filled.

#include "FolderTally.h"
#include "PropertiesPage.h"

#include <vector>

class CSelectionPropertiesPage : public CPropertiesPage {
public:
    static constexpr UINT kTemplate = 750;
    static constexpr int kSizeOnDiskId = 1672;
    static constexpr int kSizeId = 1673;
    static constexpr int kLocationId = 1679;
    static constexpr int kTypeId = 1680;
    static constexpr int kContentsId = 1681;

    CSelectionPropertiesPage();

    // Fills the page from the thumbnail panel's selection, on the calling thread.
    void ShowSelection();
    // The same for the items' paths, in the selection's order.
    void ShowItems(const std::vector<CString>& paths);

    // "文件夹", the desktop's name of a file's type, or "未知类型" when nothing is at the path.
    static CString GetTypeName(const CString& path);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CString m_location;
    FolderTally m_tally;
};
