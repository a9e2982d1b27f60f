#include "ProfileFile.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Every write of every profile file in this process goes through this lock (config.ini is written from
// several threads), and a read taken under it never sees a file between two writes of one writer. Recursive,
// so that a writer holding CProfileFileLock may write.
std::recursive_mutex& ProfileLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The folders whose flock this thread holds: flock excludes a second descriptor of the same process too, so
// an inner lock of the same folder must not take it again.
thread_local std::vector<std::string> t_lockedFolders;

std::string FolderOf(const CString& file)
{
    const std::filesystem::path folder = ToFsPath(file).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

std::vector<CString> SplitLines(const std::string& bytes)
{
    std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF"))
        view.remove_prefix(3);
    std::vector<CString> lines;
    size_t start = 0;
    while (start < view.size()) {
        size_t end = view.find('\n', start);
        if (end == std::string_view::npos)
            end = view.size();
        std::string_view line = view.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(Utf8ToCString(line));
        start = end + 1;
    }
    return lines;
}

std::optional<CString> SectionName(const CString& line)
{
    CString t = line;
    t.Trim();
    if (t.GetLength() < 2 || t[0] != u'[')
        return std::nullopt;
    const int close = t.Find(u']');
    if (close < 0)
        return std::nullopt;
    CString name = t.Mid(1, close - 1);
    name.Trim();
    return name;
}

bool IsComment(const CString& line)
{
    CString t = line;
    t.TrimLeft();
    return t.IsEmpty() || t[0] == u';';
}

// The key and value of a "key=value" line; nullopt for other lines.
std::optional<std::pair<CString, CString>> KeyValue(const CString& line)
{
    if (IsComment(line) || SectionName(line))
        return std::nullopt;
    const int eq = line.Find(u'=');
    if (eq < 0)
        return std::nullopt;
    CString key = line.Left(eq);
    CString value = line.Mid(eq + 1);
    key.Trim();
    value.Trim();
    return std::make_pair(key, value);
}

bool SameName(const CString& a, const char16_t* b)
{
    CString name(b);
    name.Trim();
    return a.CompareNoCase(name) == 0;
}

// Far above any settings file the program writes: a larger one is not ours, and reading it whole for each key
// (start-up reads a thousand keys of one file at most) would stall the program.
constexpr std::size_t kMaxProfileFileBytes = 1024 * 1024;

// The file's lines; none for a missing file; nullopt for one that is there but cannot be read as a settings file.
std::optional<std::vector<CString>> ReadLines(const CString& file)
{
    std::string bytes;
    if (!ReadSmallFile(file, kMaxProfileFileBytes, bytes))
        return errno == ENOENT ? std::optional<std::vector<CString>>(std::in_place) : std::nullopt;
    return SplitLines(bytes);
}

std::optional<CString> FindValue(const std::vector<CString>& lines, const char16_t* section, const char16_t* key)
{
    bool inSection = false;
    for (const CString& line : lines) {
        if (const auto name = SectionName(line)) {
            inSection = SameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = KeyValue(line); kv && SameName(kv->first, key))
            return kv->second;
    }
    return std::nullopt;
}

CString Unquote(CString value)
{
    const int n = value.GetLength();
    if (n >= 2 && ((value[0] == u'"' && value[n - 1] == u'"') || (value[0] == u'\'' && value[n - 1] == u'\'')))
        return value.Mid(1, n - 2);
    return value;
}

} // namespace

CString GetPrivateProfileString(
    const char16_t* section, const char16_t* key, const char16_t* defaultValue, const CString& file, int maxLength)
{
    std::vector<CString> lines;
    {
        std::lock_guard lock(ProfileLock());
        lines = ReadLines(file).value_or(std::vector<CString>());
    }
    std::optional<CString> value;
    if (section && key)
        value = FindValue(lines, section, key);
    CString result = value ? Unquote(*value) : CString(defaultValue);
    if (maxLength > 0 && result.GetLength() > maxLength - 1)
        result = result.Left(maxLength - 1);
    return result;
}

int GetPrivateProfileInt(const char16_t* section, const char16_t* key, int defaultValue, const CString& file)
{
    const CString text = GetPrivateProfileString(section, key, u"", file);
    if (text.IsEmpty())
        return defaultValue;
    int i = 0;
    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+')
        negative = text[i++] == u'-';
    unsigned base = 10;
    if (i + 1 < text.GetLength() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    unsigned value = 0;
    for (; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        unsigned digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = 10u + (c - u'a');
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = 10u + (c - u'A');
        else
            break;
        value = value * base + digit;
    }
    // Negated before the conversion, where it cannot overflow: "-2147483648" is the lowest int, a larger number
    // wraps around as it always has.
    return static_cast<int>(negative ? 0u - value : value);
}

bool WritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value, const CString& file)
{
    if (!section)
        return false;
    const CProfileFileLock lock(file);
    // The other keys of a file that cannot be read would be lost with it.
    std::optional<std::vector<CString>> read = ReadLines(file);
    if (!read)
        return false;
    std::vector<CString> lines = std::move(*read);

    // Locate the section and, within it, the key.
    std::optional<size_t> sectionStart;
    size_t sectionEnd = lines.size();
    std::optional<size_t> keyLine;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (sectionStart) {
                sectionEnd = i;
                break;
            }
            if (SameName(*name, section))
                sectionStart = i;
            continue;
        }
        if (sectionStart && key && !keyLine)
            if (const auto kv = KeyValue(lines[i]); kv && SameName(kv->first, key))
                keyLine = i;
    }

    if (!key) {
        if (!sectionStart)
            return true;
        lines.erase(lines.begin() + static_cast<long>(*sectionStart), lines.begin() + static_cast<long>(sectionEnd));
    } else if (!value) {
        if (!keyLine)
            return true;
        lines.erase(lines.begin() + static_cast<long>(*keyLine));
    } else {
        const CString entry = CString(key) + u"=" + value;
        if (keyLine) {
            // The key keeps the spelling it has in the file.
            lines[*keyLine] = KeyValue(lines[*keyLine])->first + u"=" + value;
        } else if (sectionStart) {
            // After the section's last non-blank line, so that blank separators stay between sections.
            size_t at = sectionEnd;
            while (at > *sectionStart + 1 && lines[at - 1].IsEmpty())
                --at;
            lines.insert(lines.begin() + static_cast<long>(at), entry);
        } else {
            lines.push_back(CString(u"[") + section + u"]");
            lines.push_back(entry);
        }
    }

    std::string bytes;
    for (const CString& line : lines) {
        bytes += WideToUtf8(line);
        bytes += '\n';
    }
    return WriteWholeFileAtomically(file, bytes);
}

CProfileFileLock::CProfileFileLock(const CString& file) : m_processLock(ProfileLock())
{
    std::string folder = FolderOf(file);
    if (std::find(t_lockedFolders.begin(), t_lockedFolders.end(), folder) != t_lockedFolders.end())
        return;
    m_folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return;
    while (::flock(m_folder, LOCK_EX) != 0 && errno == EINTR) {}
    t_lockedFolders.push_back(std::move(folder));
}

CProfileFileLock::~CProfileFileLock()
{
    if (m_folder < 0)
        return;
    t_lockedFolders.pop_back();
    ::close(m_folder); // releases the flock
}
