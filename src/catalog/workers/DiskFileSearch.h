#pragma once
// The advanced search's walk of disk folders: every picture file below a folder that passes the request's
// filters is catalogued on the spot and announced through the pending view lists, so that the results grow
// while the walk goes on. The walk runs on the search worker's thread and ends soon after g_searchStop is
// raised. It follows symbolic links to folders, but enters no folder twice and goes no deeper than
// kMaxSearchDepth, so that a link loop or a runaway tree cannot keep it going.

#include "CString.h"
#include "SearchRequest.h"

#include <memory>
#include <set>
#include <utility>

class CPictureCatalog;

class CDiskFileSearch {
public:
    static constexpr int kMaxSearchDepth = 64;

    explicit CDiskFileSearch(const SearchRequest& request);
    CDiskFileSearch(const CDiskFileSearch&) = delete;
    CDiskFileSearch& operator=(const CDiskFileSearch&) = delete;
    ~CDiskFileSearch();

    // Walks the folder and the folders below it; a folder that cannot be listed yields nothing.
    void Walk(const CString& folder);
    // The entries the walks have looked at.
    long long EntriesSeen() const { return m_entriesSeen; }

private:
    void WalkLevel(const CString& folder, int depth);
    void OfferFile(const CString& path);
    // False when the folder was entered before (a link led back to it) or cannot be looked at.
    bool EnterOnce(const CString& folder);

    const SearchRequest m_request;
    // Opened at the first matching file: a walk that finds nothing needs no connection.
    std::unique_ptr<CPictureCatalog> m_catalog;
    std::set<std::pair<unsigned long long, unsigned long long>> m_enteredFolders;
    long long m_entriesSeen = 0;
};
