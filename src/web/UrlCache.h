#pragma once
// The program's own cache of files fetched from web addresses, in place of the browser's: a folder under the
// user's cache folder where each address has one file, named after the MD5 digest of the address (and its
// extension, when the address ends with a short alphanumeric one), so that no address can name a file outside
// the folder. Only http addresses are fetched; an answer other than 200 (a redirect included) is not followed.

#include "CString.h"
#include "UrlDownload.h"

#include <optional>
#include <string>

class CSocketInterrupt;

class CUrlCache {
public:
    // The cache in $XDG_CACHE_HOME/mirelto/downloads.
    CUrlCache();
    explicit CUrlCache(CString folder);

    const CString& Folder() const { return m_folder; }
    // The file that holds the address's copy, whether or not it is there yet.
    CString FileFor(const std::string& url) const;

    // The cached copy of the address; none when the cache has none.
    std::optional<CString> Lookup(const std::string& url) const;
    // Fetches the address into the cache (replacing an older copy) and returns the copy's file; none when the
    // download failed, in which case the cache is as it was. A copy is never seen half-written.
    std::optional<CString> DownloadToCacheFile(
        const std::string& url, const UrlDownloadLimits& limits, const CSocketInterrupt* stop = nullptr) const;

private:
    CString m_folder;
};
