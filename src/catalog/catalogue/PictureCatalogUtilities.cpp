/*
 * Turns a path into its folder part, and a file's times and size into the text or number the
 * catalogue's callers get. A file whose times cannot be read gives an empty text.
 */
#include "CatalogPaths.h"
#include "DateText.h"
#include "FileSystem.h"
#include "PictureCatalog.h"

#include <algorithm>

CString CPictureCatalog::FolderOfPath(const CString& path)
{
    return PathFolder(path);
}

CString CPictureCatalog::GetFileDate(const CString& path)
{
    FileTimes times;
    if (!GetFileTimes(path, times))
        return {};
    return FormatDateText(CTime(times.creation));
}

CString CPictureCatalog::GetFileModifyTimeText(const CString& path)
{
    FileTimes times;
    if (!GetFileTimes(path, times))
        return {};
    return FormatModifyTimeText(CTime(times.lastWrite));
}

CString CPictureCatalog::FormatModifyTimeText(const CTime& time)
{
    CString text;
    // Nothing is padded: 5 March 2024, 09:07:02 becomes "2024-3-5 9:7:2", so these texts do not
    // sort by time.
    text.Format(u"%d-%d-%d %d:%d:%d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
        time.GetSecond());
    return text;
}

std::int64_t CPictureCatalog::GetFileLength(const CString& path)
{
    // A negative size becomes 0, which callers cannot tell from an empty file.
    return std::max<std::int64_t>(GetRegularFileSize(path), 0);
}
