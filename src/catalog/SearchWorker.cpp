/*
 * Runs one catalogue search at a time on a thread of its own. SetRequest stores what to look for,
 * Start ends the search before it and launches Run with copies of the request, and Stop asks the
 * search to end through the shared g_searchStop flag. A later SetRequest therefore affects the
 * next Start, not the search in progress.
 */
#include "SearchWorker.h"

#include "CatalogStopFlags.h"
#include "PictureCatalog.h"
#include "WorkQueues.h"

#include <system_error>

CPictureSearchWorker g_pictureSearchWorker;

CPictureSearchWorker::~CPictureSearchWorker()
{
    EndRunningSearch();
}

void CPictureSearchWorker::SetRequest(const CString& keywords, const SearchRequest& request, int mode)
{
    m_keywords = keywords;
    m_request = request;
    m_mode = mode;
}

int CPictureSearchWorker::Start()
{
    // The old search must be joined before the queues are emptied and the flag is lowered;
    // otherwise it could still add its finds or miss its stop.
    EndRunningSearch();
    g_pendingViewPictureIds.RemoveAll();
    g_pendingViewNodeIds.RemoveAll();
    g_pendingViewNodeMap.RemoveAll();
    g_searchStop = 0;
    try {
        m_thread = std::thread(&CPictureSearchWorker::Run, m_keywords, m_request, m_mode);
        return 1;
    } catch (const std::system_error&) {
        return 0;
    }
}

void CPictureSearchWorker::Stop()
{
    g_searchStop = 1;
}

void CPictureSearchWorker::EndRunningSearch()
{
    // A search that has finished still counts as joinable. Destroying or overwriting a joinable
    // std::thread would terminate the program, so it is joined here, which blocks until Run
    // returns.
    if (!m_thread.joinable())
        return;
    Stop();
    m_thread.join();
}

CString CPictureSearchWorker::JoinKeywords(const CString& text)
{
    CString joined;
    int start = 0;
    const int length = text.GetLength();
    while (start < length) {
        while (start < length && text[start] == u' ')
            ++start;
        // Each pass takes one word: "  red   car " gives "red car", and blanks alone give empty
        // text.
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

void CPictureSearchWorker::Run(CString keywords, SearchRequest request, int mode)
{
    if (mode == kKeywordSearch) {
        CPictureCatalog().SearchByKeywords(JoinKeywords(keywords));
    } else if (mode == kCriteriaSearch) {
        request.fileNamePattern = JoinKeywords(request.fileNamePattern);
        request.personNames = JoinKeywords(request.personNames);
        request.words = JoinKeywords(request.words);
        CPictureCatalog().SearchByCriteria(request);
    }
}
