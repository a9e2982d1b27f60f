/*
 * Shows a folder's name, type, place and creation time at once and leaves the totals to a worker
 * thread. ShowFolder stops the previous count, fills the page and starts a walk with a Count of
 * its own; the worker builds the texts there and posts WM_SIZE_DONE. OnSizeDone takes them over on
 * the page's thread if the fill number is still the current one.
 */
#include "FolderPropertiesPage.h"

#include "CaptionDlg.h"
#include "FileSystem.h"
#include "PropertyTexts.h"
#include "StringTable.h"

namespace {

constexpr UINT kContentsText = 42363;
// Returned by a stopped and by a finished count alike, so it does not tell them apart.
constexpr DWORD kSizeThreadExitCode = 96;

CString GroupedNumber(int count)
{
    CString text;
    text.Format(u"%d", count);
    return FormatThousands(text);
}

} // namespace

CString PropertyContentsText(const FolderTally& tally)
{
    CString text;
    text.Format(LoadStringResource(kContentsText), GroupedNumber(tally.files), GroupedNumber(tally.folders));
    return text;
}

BEGIN_MESSAGE_MAP(CFolderPropertiesPage, CPropertiesPage)
ON_MESSAGE(WM_SIZE_DONE, &CFolderPropertiesPage::OnSizeDone)
END_MESSAGE_MAP()

CFolderPropertiesPage::CFolderPropertiesPage()
    : CPropertiesPage(kTemplate, {{42, kRightEnd}}, {{kNameId, kTypeId}, {kContentsId, kCreatedId}})
{}

CFolderPropertiesPage::~CFolderPropertiesPage()
{
    StopCount();
}

void CFolderPropertiesPage::DoDataExchange(CDataExchange* dx)
{
    CPropertiesPage::DoDataExchange(dx);
    DDX_Text(dx, kNameId, m_name);
    DDX_Text(dx, kTypeId, m_type);
    DDX_Text(dx, kLocationId, m_location);
    DDX_Text(dx, kSizeId, m_size);
    DDX_Text(dx, kSizeOnDiskId, m_sizeOnDisk);
    DDX_Text(dx, kContentsId, m_contents);
    DDX_Text(dx, kCreatedId, m_created);
}

void CFolderPropertiesPage::StopCount()
{
    // The flag must be raised before the wait, or the wait would last for the whole walk.
    if (m_count)
        m_count->stop = true;
    // The walk looks at its stop flag between entries, so the wait is short.
    m_sizeThread.Wait(INFINITE);
    m_count.reset();
}

void CFolderPropertiesPage::ShowFolder(const CString& path, std::time_t now)
{
    m_folder = path;
    FileTimes times;
    // Returns ahead of StopCount, so with a path that is gone an earlier count runs on and can
    // still deliver its totals.
    if (!IsFolder(path) || !GetFileTimes(path, times))
        return;
    m_name = PathFileName(path);
    m_type = kFolderTypeText;
    m_location = PathFolder(path);
    StopCount();
    m_created = PropertyDateText(times.creation, true, now);
    if (GetSafeHwnd())
        UpdateData(FALSE);

    auto count = std::make_shared<Count>();
    count->folder = path;
    count->clusterSize = ClusterSizeOfVolume(path);
    m_count = count;
    // Numbers the fills: a message from fill 1 that arrives once fill 2 has begun carries 1,
    // differs from m_fill and is dropped.
    const LPARAM fill = ++m_fill;
    const HWND page = GetSafeHwnd();
    // The thread captures copies and a share of the Count, not the page object, so what it works
    // on lives as long as it does.
    m_sizeThread.Start([count, fill, page]() -> DWORD {
        FolderTally tally;
        TallyFolder(count->folder, count->clusterSize, tally, &count->stop);
        // A stopped walk leaves a partial tally, which must not be shown.
        if (count->stop)
            return kSizeThreadExitCode;
        count->size = PropertySizeText(tally.size, SizeUnits::UpToGigabytes);
        count->sizeOnDisk = PropertySizeText(tally.sizeOnDisk, SizeUnits::UpToGigabytes);
        count->contents = PropertyContentsText(tally);
        ::PostMessage(page, WM_SIZE_DONE, 0, fill);
        return kSizeThreadExitCode;
    });
}

LRESULT CFolderPropertiesPage::OnSizeDone(WPARAM, LPARAM fill)
{
    // A count stopped for a later fill may have posted before it saw its stop.
    if (fill != m_fill || !m_count)
        return 0;
    // The thread posts just before it returns, so this wait is short; after it the texts are no
    // longer being written.
    m_sizeThread.Wait(INFINITE);
    m_size = m_count->size;
    m_sizeOnDisk = m_count->sizeOnDisk;
    m_contents = m_count->contents;
    UpdateData(FALSE);
    return 0;
}
