#include "UrlCache.h"

#include "FileSystem.h"
#include "Md5.h"
#include "ProxySettings.h"
#include "Unicode.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

constexpr std::size_t kMaxExtensionLength = 5;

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

} // namespace

CUrlCache::CUrlCache() : CUrlCache(PathJoin(GetUserCacheFolder(), u"downloads")) {}

CUrlCache::CUrlCache(CString folder) : m_folder(std::move(folder)) {}

CString CUrlCache::FileFor(const std::string& url) const
{
    std::string name = Md5Digest().hexDigest(reinterpret_cast<const unsigned char*>(url.data()), url.size());
    if (const std::string extension = AddressExtension(url); !extension.empty())
        name += "." + extension;
    return PathJoin(m_folder, Utf8ToCString(name));
}

std::optional<CString> CUrlCache::Lookup(const std::string& url) const
{
    CString file = FileFor(url);
    if (!IsRegularFile(file))
        return std::nullopt;
    return file;
}

std::optional<CString> CUrlCache::DownloadToCacheFile(
    const std::string& url, const UrlDownloadLimits& limits, const CSocketInterrupt* stop) const
{
    if (!CreateFolderTree(m_folder))
        return std::nullopt;
    // Written through a temporary file and a rename, which replaces an older copy at once: a reader finds the old
    // file or the new one, whole.
    const std::optional<std::string> body = DownloadUrlBody(url, CopyProxySettings(), stop, limits);
    CString file = FileFor(url);
    if (!body || !WriteWholeFileAtomically(file, *body))
        return std::nullopt;
    return file;
}
