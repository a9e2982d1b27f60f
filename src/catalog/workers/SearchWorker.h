#pragma once
// CPictureSearchWorker: runs the keyword search or the advanced search of the catalogue on a thread of its own,
// so that neither the queries nor the disk walk hold up the window. One instance, g_pictureSearchWorker, lives
// for the whole run; the advanced search view sets a request, starts it and may stop it.
//
// A new start never waits for the search still running, which may itself be waiting for the catalogue or a
// slow disk: it supersedes that search (SearchRun.h), which ends on its own at its next look at the stop and
// whose results no longer reach the pending view lists, and starts at once.

#include "CString.h"
#include "SearchRequest.h"
#include "WorkerThread.h"

class CPictureSearchWorker {
public:
    static constexpr int kKeywordSearch = 1;
    static constexpr int kCriteriaSearch = 2;

    CPictureSearchWorker() = default;
    CPictureSearchWorker(const CPictureSearchWorker&) = delete;
    CPictureSearchWorker& operator=(const CPictureSearchWorker&) = delete;
    // Stops the running search and waits a little for its end.
    ~CPictureSearchWorker();

    // The thread takes a copy when it starts, so a request set later never changes a running search.
    void SetRequest(const CString& keywords, const SearchRequest& request, int mode);
    // Supersedes a running search, empties the pending view lists, clears the stop flag and starts the search of
    // the request: 1, or 0 when the thread could not be created.
    int Start();
    // Raises the stop flag; the search ends at its next poll. Does not wait.
    static void Stop();
    // The words of the text separated by single blanks.
    static CString JoinKeywords(const CString& text);

private:
    static void Run(unsigned searchNumber, const CString& keywords, SearchRequest request, int mode);

    CString m_keywords;
    SearchRequest m_request;
    int m_mode = 0;
    CWorkerThread m_thread;
};

extern CPictureSearchWorker g_pictureSearchWorker;
