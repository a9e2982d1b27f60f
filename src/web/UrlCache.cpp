#include "UrlCache.h"

#include "FileSystem.h"
#include "Md5.h"
#include "ProxySettings.h"
#include "Unicode.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kMaxExtensionLength = 5;
constexpr std::size_t kDigestLength = 32;

// The lower-cased extension of the address's path (query and fragment cut away), when it is one to five letters
// or digits; empty otherwise.
std::string AddressExtension(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    const std::size_t slash = url.rfind('/');
    const std::size_t dot = url.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string extension(url.substr(dot + 1));
    if (extension.empty() || extension.size() > kMaxExtensionLength
        || !std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c); }))
        return {};
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// A name the cache gives its copies: the digest, then perhaps a dot and an extension. Temporary files of a
// download under way and anything else in the folder are not the cache's to remove.
bool IsCopyName(std::string_view name)
{
    if (name.size() < kDigestLength
        || name.substr(0, kDigestLength).find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return false;
    const std::string_view rest = name.substr(kDigestLength);
    return rest.empty()
        || (rest.size() >= 2 && rest.size() <= kMaxExtensionLength + 1 && rest.front() == '.'
            && std::all_of(rest.begin() + 1, rest.end(), [](unsigned char c) { return std::isalnum(c); }));
}

void CloseDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// The file opened and held in use, when the path still names the file that was locked: a copy that another
// process removed or replaced in between is not the one asked for.
std::optional<CCachedFile> HoldFile(const CString& path)
{
    const std::string native = WideToUtf8(path);
    int descriptor = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat opened {};
    struct stat named {};
    if (::flock(descriptor, LOCK_SH | LOCK_NB) != 0 || ::fstat(descriptor, &opened) != 0
        || ::stat(native.c_str(), &named) != 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        CloseDescriptor(descriptor);
        return std::nullopt;
    }
    return CCachedFile(path, descriptor);
}

// Writes the bytes under a temporary name beside the file, holds the new file in use and renames it over the
// file: a reader finds the old copy or the new one, whole, and no trim can take the new one before its user has it.
std::optional<CCachedFile> WriteHeldFile(const CString& path, const std::string& bytes)
{
    const std::string target = WideToUtf8(path);
    std::string temporary = target + ".XXXXXX";
    // Created readable and writable by the user alone.
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    bool written = ::flock(descriptor, LOCK_SH) == 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        done += written ? static_cast<std::size_t>(count) : 0;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0)
        return CCachedFile(path, descriptor);
    ::unlink(temporary.c_str());
    CloseDescriptor(descriptor);
    return std::nullopt;
}

struct CopyEntry {
    std::string name;
    std::size_t bytes;
    struct timespec used;
};

std::vector<CopyEntry> ListCopies(const std::string& folder)
{
    std::vector<CopyEntry> copies;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return copies;
    while (const dirent* entry = ::readdir(directory)) {
        struct stat status {};
        if (IsCopyName(entry->d_name) && ::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode))
            copies.push_back({entry->d_name, static_cast<std::size_t>(status.st_size), status.st_mtim});
    }
    ::closedir(directory);
    return copies;
}

bool UsedEarlier(const CopyEntry& a, const CopyEntry& b)
{
    return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec : a.used.tv_nsec < b.used.tv_nsec;
}

// Removes the copy unless someone holds it in use: the exclusive lock is granted only to a file nobody holds.
bool RemoveUnlessInUse(const std::string& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    const bool removed = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
    CloseDescriptor(descriptor);
    return removed;
}

// The bytes of the folder's copies, kept in an extended attribute of the folder by every process that writes to
// the cache, so that a download need not look at every copy to know whether the cache is over its size. The
// total is read and changed under an exclusive lock of the folder; a folder without it (or on a file system
// without extended attributes) has its copies counted again.
constexpr const char* kTotalAttribute = "user.mirelto.cache-bytes";
constexpr std::size_t kTotalDigits = 18;

class CLockedFolderTotal {
public:
    explicit CLockedFolderTotal(const std::string& folder)
        : m_descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX) != 0)
            CloseDescriptor(m_descriptor);
    }
    CLockedFolderTotal(const CLockedFolderTotal&) = delete;
    CLockedFolderTotal& operator=(const CLockedFolderTotal&) = delete;
    ~CLockedFolderTotal() { CloseDescriptor(m_descriptor); }

    std::optional<std::int64_t> Read() const
    {
        // Digits only, and few enough that no total overflows; anything else is counted again.
        char text[kTotalDigits + 1] = {};
        const ssize_t length = m_descriptor < 0 ? -1 : ::fgetxattr(m_descriptor, kTotalAttribute, text, sizeof text);
        if (length <= 0 || length > static_cast<ssize_t>(kTotalDigits))
            return std::nullopt;
        std::int64_t total = 0;
        for (const char digit : std::string_view(text, static_cast<std::size_t>(length))) {
            if (digit < '0' || digit > '9')
                return std::nullopt;
            total = total * 10 + (digit - '0');
        }
        return total;
    }
    void Write(std::int64_t total) const
    {
        const std::string text = std::to_string(total);
        if (m_descriptor >= 0)
            ::fsetxattr(m_descriptor, kTotalAttribute, text.data(), text.size(), 0);
    }

private:
    int m_descriptor;
};

} // namespace

CCachedFile::CCachedFile(CCachedFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_descriptor(std::exchange(other.m_descriptor, -1))
{}

CCachedFile& CCachedFile::operator=(CCachedFile&& other) noexcept
{
    if (this != &other) {
        CloseDescriptor(m_descriptor);
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

CCachedFile::~CCachedFile()
{
    CloseDescriptor(m_descriptor);
}

CUrlCache::CUrlCache(std::size_t maxBytes) : CUrlCache(PathJoin(GetUserCacheFolder(), u"downloads"), maxBytes) {}

CUrlCache::CUrlCache(CString folder, std::size_t maxBytes) : m_folder(std::move(folder)), m_maxBytes(maxBytes) {}

CString CUrlCache::FileFor(const std::string& url) const
{
    std::string name = Md5Digest().hexDigest(reinterpret_cast<const unsigned char*>(url.data()), url.size());
    if (const std::string extension = AddressExtension(url); !extension.empty())
        name += "." + extension;
    return PathJoin(m_folder, Utf8ToCString(name));
}

std::optional<CCachedFile> CUrlCache::Lookup(const std::string& url) const
{
    std::optional<CCachedFile> file = HoldFile(FileFor(url));
    // Used now: the last of the copies to go.
    if (file)
        ::utimensat(AT_FDCWD, WideToUtf8(file->Path()).c_str(), nullptr, 0);
    return file;
}

std::optional<CCachedFile> CUrlCache::DownloadToCacheFile(
    const std::string& url, const UrlDownloadLimits& limits, const CSocketInterrupt* stop) const
{
    if (!MakeFolder())
        return std::nullopt;
    return Store(url, DownloadUrlBody(url, CopyProxySettings(), stop, limits));
}

std::optional<CCachedFile> CUrlCache::DownloadToCacheFile(CUrlDownloadSession& session, const std::string& url,
    const UrlDownloadLimits& limits, const CSocketInterrupt* stop) const
{
    if (!MakeFolder())
        return std::nullopt;
    return Store(url, session.DownloadBody(url, stop, limits));
}

bool CUrlCache::MakeFolder() const
{
    if (!CreateFolderTree(m_folder))
        return false;
    ::chmod(WideToUtf8(m_folder).c_str(), 0700);
    return true;
}

std::optional<CCachedFile> CUrlCache::Store(const std::string& url, const std::optional<std::string>& body) const
{
    if (!body)
        return std::nullopt;
    const CString path = FileFor(url);
    const std::int64_t replacedBytes = std::max<std::int64_t>(GetRegularFileSize(path), 0);
    std::optional<CCachedFile> file = WriteHeldFile(path, *body);
    if (file)
        KeepToSize(static_cast<std::int64_t>(body->size()) - replacedBytes);
    return file;
}

void CUrlCache::KeepToSize(std::int64_t addedBytes) const
{
    const CLockedFolderTotal folderTotal(WideToUtf8(m_folder));
    std::optional<std::int64_t> total = folderTotal.Read();
    if (total)
        *total += addedBytes;
    if (!total || *total < 0 || static_cast<std::uint64_t>(*total) > m_maxBytes)
        total = static_cast<std::int64_t>(Trim());
    folderTotal.Write(*total);
}

std::size_t CUrlCache::Trim() const
{
    const std::string folder = WideToUtf8(m_folder);
    std::vector<CopyEntry> copies = ListCopies(folder);
    std::size_t total = 0;
    for (const CopyEntry& copy : copies)
        total += copy.bytes;
    std::sort(copies.begin(), copies.end(), UsedEarlier);
    for (auto copy = copies.begin(); total > m_maxBytes && copy != copies.end(); ++copy) {
        if (RemoveUnlessInUse(folder + "/" + copy->name))
            total -= copy->bytes;
    }
    return total;
}
