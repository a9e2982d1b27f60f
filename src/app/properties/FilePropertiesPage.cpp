/*
 * Gathers what the file system and the desktop tell of one file or folder into text members, which
 * DoDataExchange carries to the controls. The icon takes another way: ShowFile hands it straight
 * to its control, and the page keeps the handle to destroy it later.
 */
#include "FilePropertiesPage.h"

#include "DesktopIcons.h"
#include "FileSystem.h"
#include "PropertyTexts.h"

namespace {

// The desktop's large icons.
constexpr int kIconSize = 32;

} // namespace

CFilePropertiesPage::CFilePropertiesPage()
    : CPropertiesPage(kTemplate, {{42, kRightEnd}}, {{kTypeId, kLocationId}, {kSizeOnDiskId, kCreatedId}})
{}

CFilePropertiesPage::~CFilePropertiesPage()
{
    if (m_shownIcon)
        DestroyIcon(m_shownIcon);
}

void CFilePropertiesPage::DoDataExchange(CDataExchange* dx)
{
    CPropertiesPage::DoDataExchange(dx);
    DDX_Control(dx, kIconId, m_icon);
    DDX_Text(dx, kNameId, m_name);
    DDX_Text(dx, kTypeId, m_type);
    DDX_Text(dx, kLocationId, m_location);
    DDX_Text(dx, kSizeId, m_size);
    DDX_Text(dx, kSizeOnDiskId, m_sizeOnDisk);
    DDX_Text(dx, kCreatedId, m_created);
    DDX_Text(dx, kModifiedId, m_modified);
    DDX_Text(dx, kAccessedId, m_accessed);
}

void CFilePropertiesPage::ShowFile(const CString& path, std::time_t now)
{
    FileTimes times;
    // Reading the times doubles as the test that the path exists, so it comes before any member is
    // changed.
    if (!GetFileTimes(path, times))
        return;
    const bool folder = IsFolder(path);
    m_name = PathFileName(path);
    m_type = DesktopFileTypeName(path, folder);
    if (m_icon.GetSafeHwnd()) {
        const HICON icon = LoadDesktopFileTypeIcon(path, folder, kIconSize);
        // The control gets the new icon before the old one is destroyed, so it is not left holding
        // a dead handle.
        m_icon.SetIcon(icon);
        if (m_shownIcon)
            DestroyIcon(m_shownIcon);
        m_shownIcon = icon;
    }
    m_location = PathFolder(path);
    // The whole size: a picture of 4 GB or more is not told as its remainder.
    const std::int64_t size = folder ? 0 : GetFileSize(path);
    // A negative size would turn into a huge number as unsigned, so it counts as 0.
    const auto bytes = static_cast<std::uint64_t>(size > 0 ? size : 0);
    m_size = PropertySizeText(bytes, SizeUnits::UpToMegabytes);
    // With clusters of 4096 bytes, a file of 5000 bytes takes 8192.
    m_sizeOnDisk = PropertySizeText(RoundUpToClusters(bytes, ClusterSizeOfVolume(path)), SizeUnits::UpToMegabytes);
    m_created = PropertyDateText(times.creation, true, now);
    m_modified = PropertyDateText(times.lastWrite, true, now);
    m_accessed = PropertyDateText(times.lastAccess, false, now);
    // Without a window there are no controls to fill; the texts then stay in the members.
    if (GetSafeHwnd())
        UpdateData(FALSE);
}
