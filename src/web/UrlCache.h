#pragma once
// The program's own cache of files fetched from web addresses, in place of the browser's: a folder under the
// user's cache folder where each address has one file, named after the MD5 digest of the address (and its
// extension, when the address ends with a short alphanumeric one), so that no address can name a file outside
// the folder. The folder and its files are the user's alone. The cache keeps to a total size: after each
// download that takes it over that size the least recently used files go, but never one that is in use, by this
// process or another.

#include "CString.h"
#include "UrlDownload.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class CSocketInterrupt;

// A cached file held in use: while it lives the cache does not remove the file.
class CCachedFile {
public:
    CCachedFile(CString path, int descriptor) : m_path(std::move(path)), m_descriptor(descriptor) {}
    CCachedFile(CCachedFile&& other) noexcept;
    CCachedFile& operator=(CCachedFile&& other) noexcept;
    CCachedFile(const CCachedFile&) = delete;
    CCachedFile& operator=(const CCachedFile&) = delete;
    ~CCachedFile();

    const CString& Path() const { return m_path; }

private:
    CString m_path;
    int m_descriptor = -1;
};

class CUrlCache {
public:
    static constexpr std::size_t kDefaultMaxBytes = std::size_t{256} << 20;

    // The cache in $XDG_CACHE_HOME/mirelto/downloads.
    explicit CUrlCache(std::size_t maxBytes = kDefaultMaxBytes);
    explicit CUrlCache(CString folder, std::size_t maxBytes = kDefaultMaxBytes);

    const CString& Folder() const { return m_folder; }
    // The file that holds the address's copy, whether or not it is there yet.
    CString FileFor(const std::string& url) const;

    // The cached copy of the address, in use from now on; none when the cache has none.
    std::optional<CCachedFile> Lookup(const std::string& url) const;
    // Fetches the address into the cache (replacing an older copy) and returns the copy, in use; none when the
    // download failed, in which case the cache is as it was. A copy is never seen half-written.
    std::optional<CCachedFile> DownloadToCacheFile(
        const std::string& url, const UrlDownloadLimits& limits, const CSocketInterrupt* stop = nullptr) const;
    // The same over the session's kept connection.
    std::optional<CCachedFile> DownloadToCacheFile(CUrlDownloadSession& session, const std::string& url,
        const UrlDownloadLimits& limits, const CSocketInterrupt* stop) const;

private:
    bool MakeFolder() const;
    // The downloaded body as the address's copy.
    std::optional<CCachedFile> Store(const std::string& url, const std::optional<std::string>& body) const;
    // Counts the bytes a download added to the cache and trims it when they take it over its size.
    void KeepToSize(std::int64_t addedBytes) const;
    // Lets the least recently used files go until the cache holds no more than its size; files in use stay.
    // Returns the bytes the copies take now.
    std::size_t Trim() const;

    CString m_folder;
    std::size_t m_maxBytes;
};
