#include "DiskFileSearch.h"

#include "CatalogStopFlags.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "PictureFile.h"
#include "PictureScanner.h"
#include "SearchRun.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

CDiskFileSearch::CDiskFileSearch(const SearchRequest& request) : m_request(request) {}

CDiskFileSearch::~CDiskFileSearch() = default;

void CDiskFileSearch::Walk(const CString& folder)
{
    WalkLevel(PathWithoutTrailingSeparator(folder), 0);
}

bool CDiskFileSearch::EnterOnce(const CString& folder)
{
    struct stat status {};
    if (::stat(ToFsPath(folder).c_str(), &status) != 0)
        return false;
    return m_enteredFolders.emplace(status.st_dev, status.st_ino).second;
}

void CDiskFileSearch::WalkLevel(const CString& folder, int depth)
{
    if (depth > kMaxSearchDepth || !EnterOnce(folder))
        return;
    // The listing's own entry kinds spare a look at each file; only links are looked through.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(ToFsPath(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        ++m_entriesSeen;
        const CString path = FromFsPath(entry->path());
        if (IsHiddenName(PathFileName(path)))
            continue;
        std::error_code kindError;
        if (entry->is_directory(kindError))
            WalkLevel(path, depth + 1);
        else if (!kindError)
            OfferFile(path);
        if (IsSearchStopped())
            return;
    }
}

void CDiskFileSearch::OfferFile(const CString& path)
{
    // The file's times are read only when the request or the import needs them.
    CString creationDate = m_request.dateFilter == 1 ? CPictureCatalog::GetFileDate(path) : CString();
    if (!g_pictureScanner.MatchesSearchRequest(path, creationDate, m_request))
        return;
    if (creationDate.IsEmpty())
        creationDate = CPictureCatalog::GetFileDate(path);
    if (!m_catalog)
        m_catalog = std::make_unique<CPictureCatalog>();
    // The import decides whether the file is new, and announces it when it is.
    m_catalog->ImportPictureFiles({path, creationDate, CPictureCatalog::GetFileModifyTimeText(path)}, TRUE, TRUE);
}

// --- The scanner's part: the folders of a request and the filters of one file.

void CPictureScanner::SearchDiskFolders(const SearchRequest& request)
{
    CString text = request.folderText;
    const int open = text.Find(u'(');
    text = text.Mid(open + 1);
    const int close = text.Find(u')');
    text = close < 0 ? CString() : text.Left(close);
    if (text.IsEmpty())
        return;
    while (!text.IsEmpty() && !IsSearchStopped()) {
        const int separator = text.Find(u';');
        if (separator < 0) {
            SearchDiskFolder(text, request);
            return;
        }
        SearchDiskFolder(text.Left(separator), request);
        text = text.Mid(separator + 1);
    }
}

void CPictureScanner::SearchDiskFolder(const CString& folder, const SearchRequest& request)
{
    // Person names and words are catalogue data: without a file criterion nothing on disk can match.
    const bool catalogueOnly = request.personsFilter != 0 || request.wordsFilter != 0;
    if (catalogueOnly && request.nameFilter == 0 && request.sizeFilter == 0 && request.dateFilter == 0)
        return;
    CDiskFileSearch(request).Walk(folder);
}

BOOL CPictureScanner::MatchesSearchRequest(
    const CString& path, const CString& creationDate, const SearchRequest& request)
{
    if (request.dateFilter == 1 && !IsDateInRange(creationDate, request.firstDate, request.lastDate))
        return FALSE;
    const auto isSwitch = [](int value) { return value == 0 || value == 1; };
    if (!isSwitch(request.typeFilter) || !isSwitch(request.nameFilter) || !isSwitch(request.sizeFilter))
        return FALSE;
    // The size test reads the file, so it comes last.
    if (request.typeFilter == 1 && !MatchesTypeFilter(path, request.pictureTypeText))
        return FALSE;
    if (request.nameFilter == 1 && !MatchesNamePattern(path, request.fileNamePattern))
        return FALSE;
    if (request.sizeFilter == 1 && !MeetsMinimumSize(path, request.minHeight, request.minWidth))
        return FALSE;
    return TRUE;
}

BOOL CPictureScanner::MeetsMinimumSize(const CString& path, int minHeight, int minWidth)
{
    // The walk's own reader: the scanner's other readers belong to other threads.
    CPictureFile reader(FALSE);
    reader.SetPath(path);
    int width = 0;
    int height = 0;
    reader.LoadThumbnail(&width, &height, TRUE);
    return width > 0 && height > 0 && height >= minHeight && width >= minWidth;
}

BOOL CPictureScanner::IsDateInRange(const CString& date, const CString& first, const CString& last)
{
    const auto dayOf = [](const CString& text) {
        int year = 0;
        int month = 0;
        int day = 0;
        ParseDateText(text, &year, &month, &day);
        return (year * 100 + month) * 100 + day;
    };
    const int dayNumber = dayOf(date);
    return dayOf(first) <= dayNumber && dayNumber <= dayOf(last);
}

void CPictureScanner::ParseDateText(const CString& text, int* year, int* month, int* day)
{
    if (text.GetLength() < 10)
        return;
    // The leading digits, as the C library reads a number; 0 without any.
    const auto numberOf = [](const CString& digits) {
        int number = 0;
        for (int i = 0; i < digits.GetLength() && digits[i] >= u'0' && digits[i] <= u'9'; ++i)
            number = number * 10 + (digits[i] - u'0');
        return number;
    };
    *year = numberOf(text.Left(4));
    *month = numberOf(text.Mid(5, 2));
    *day = numberOf(text.Right(2));
}
