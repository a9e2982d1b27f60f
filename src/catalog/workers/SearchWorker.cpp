#include "SearchWorker.h"

#include "CatalogStopFlags.h"
#include "PictureCatalog.h"
#include "SearchRun.h"

#include <system_error>

CPictureSearchWorker g_pictureSearchWorker;

namespace {

// How long the end of the program waits for a search to stop, and the code of one given up on.
constexpr DWORD kSearchStopWait = 2000;
constexpr DWORD kSearchGivenUp = 1;

} // namespace

CPictureSearchWorker::~CPictureSearchWorker()
{
    // The superseded searches too, which touch the caches until they end.
    Stop();
    if (!WaitForSearchesToEnd(kSearchStopWait))
        m_thread.Abandon(kSearchGivenUp);
}

void CPictureSearchWorker::SetRequest(const CString& keywords, const SearchRequest& request, int mode)
{
    m_keywords = keywords;
    m_request = request;
    m_mode = mode;
}

int CPictureSearchWorker::Start()
{
    const unsigned searchNumber = BeginNewSearch();
    // The superseded search ends by itself; nothing it does reaches the new search's lists.
    if (m_thread.IsRunning())
        m_thread.Abandon(kSearchGivenUp);
    try {
        m_thread.Start([searchNumber, keywords = m_keywords, request = m_request, mode = m_mode] {
            Run(searchNumber, keywords, request, mode);
            return DWORD{0};
        });
        return 1;
    } catch (const std::system_error&) {
        return 0;
    }
}

void CPictureSearchWorker::Stop()
{
    g_searchStop = 1;
}

CString CPictureSearchWorker::JoinKeywords(const CString& text)
{
    CString joined;
    int start = 0;
    const int length = text.GetLength();
    while (start < length) {
        while (start < length && text[start] == u' ')
            ++start;
        int end = start;
        while (end < length && text[end] != u' ')
            ++end;
        if (end > start) {
            if (!joined.IsEmpty())
                joined += u' ';
            joined += text.Mid(start, end - start);
        }
        start = end;
    }
    return joined;
}

void CPictureSearchWorker::Run(unsigned searchNumber, const CString& keywords, SearchRequest request, int mode)
{
    const CSearchOnThread search(searchNumber);
    if (mode == kKeywordSearch) {
        CPictureCatalog().SearchByKeywords(JoinKeywords(keywords));
    } else if (mode == kCriteriaSearch) {
        request.fileNamePattern = JoinKeywords(request.fileNamePattern);
        request.personNames = JoinKeywords(request.personNames);
        request.words = JoinKeywords(request.words);
        CPictureCatalog().SearchByCriteria(request);
    }
}
