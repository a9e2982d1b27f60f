#pragma once
// The file page of the properties window: one picture's (or folder's) name, type and icon, folder, size, size on
// its volume and its three times.

#include "PropertiesPage.h"
#include "Static.h"

#include <ctime>

class CFilePropertiesPage : public CPropertiesPage {
public:
    static constexpr UINT kTemplate = 96;
    static constexpr int kNameId = 1567;
    static constexpr int kTypeId = 1568;
    static constexpr int kSizeId = 1570;
    static constexpr int kSizeOnDiskId = 1571;
    static constexpr int kCreatedId = 1572;
    static constexpr int kModifiedId = 1573;
    static constexpr int kAccessedId = 1574;
    static constexpr int kIconId = 1575;
    static constexpr int kLocationId = 1579;

    CFilePropertiesPage();
    ~CFilePropertiesPage() override;

    // Fills the page; a path that is gone leaves it as it was. `now` decides which date reads "today".
    void ShowFile(const CString& path, std::time_t now = std::time(nullptr));

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CStatic m_icon;
    HICON m_shownIcon = nullptr;
    CString m_name;
    CString m_type;
    CString m_location;
    CString m_size;
    CString m_sizeOnDisk;
    CString m_created;
    CString m_modified;
    CString m_accessed;
};
