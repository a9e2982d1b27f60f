#pragma once
// The picture information page of the properties window: the picture's Exif values, one row each, in a list of
// two columns (what, and its value).

#include "ExifInfo.h"
#include "ImageList.h"
#include "ListCtrl.h"
#include "PropertiesPage.h"
#include "TestControlItems.h"

#include <array>
#include <optional>

class CPictureInfoPage : public CPropertiesPage, public ITestControlItems {
public:
    static constexpr UINT kTemplate = 97;
    static constexpr int kListId = 1632;
    static constexpr int kRowCount = 13;

    CPictureInfoPage();

    // The second column from the record; empty for none (a picture without Exif data).
    void ShowExif(const ExifInfo* exif);

    // The values of the thirteen rows, as the list shows them.
    static std::array<CString, kRowCount> ExifValues(const ExifInfo* exif);

    // The rows as "what<TAB>value", for the end-to-end tests.
    std::vector<TestControlItem> GetTestControlItems(bool selectedOnly) const override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    CListCtrl m_list;
    CImageList m_images;
};

// The picture's Exif record as the Exif reader reads it from the file; none when the file cannot be read or holds
// no Exif block.
std::optional<ExifInfo> ReadPictureExif(const CString& path);
