/*
 * Turns lists of local files into text or bytes and back. The text parsers split their input into
 * lines and let LocalPath accept or refuse a URI, so one bad line drops out without failing the
 * list. The makers write paths through Uri, whose escapes PercentDecoded undoes. The drop-files
 * pair works on a binary block instead, a DROPFILES head followed by zero-ended paths.
 */
#include "FileList.h"

#include "Unicode.h"

#include <cstring>

namespace mlt::gui {
namespace {

constexpr std::string_view kFileScheme = "file:";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An escape gives one byte, high digit first: "%C3" is 12 * 16 + 3 = 195. A '%' without two hex
// digits after it rejects the whole text.
std::optional<std::string> PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// The path of a "file:" URI of this machine; nullopt for any other URI.
std::optional<CString> LocalPath(std::string_view uri)
{
    if (uri.size() < kFileScheme.size() || uri.substr(0, kFileScheme.size()) != kFileScheme)
        return std::nullopt;
    std::string_view rest = uri.substr(kFileScheme.size());
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    // The cut comes before decoding, so that an escaped "%3F" or "%23" stays in the file name as
    // '?' or '#'.
    const size_t query = rest.find_first_of("?#");
    const std::optional<std::string> path = PercentDecoded(rest.substr(0, query));
    // A decoded zero would end the path early in a drop-files block, where zeros separate the
    // paths.
    if (!path || path->find('\0') != std::string::npos)
        return std::nullopt;
    return Utf8ToCString(*path);
}

// The views point into the given text, which has to outlive them. "\r\n" counts as two breaks with
// an empty line between, which ParseUriList skips and LocalPath turns down.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string Uri(const CString& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : WideToUtf8(path)) {
        // Unsigned, since a negative char from a multi-byte character would make byte >> 4 a
        // negative index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || std::strchr("/-._~", c) != nullptr;
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0x0F];
        }
    }
    return uri;
}

} // namespace

std::vector<CString> ParseUriList(std::string_view text)
{
    std::vector<CString> paths;
    for (const std::string_view line : Lines(text)) {
        if (line.empty() || line.front() == '#')
            continue;
        if (std::optional<CString> path = LocalPath(line))
            paths.push_back(std::move(*path));
    }
    return paths;
}

std::optional<FileList> ParseCopiedFiles(std::string_view text)
{
    const std::vector<std::string_view> lines = Lines(text);
    if (lines.empty() || (lines.front() != "copy" && lines.front() != "cut"))
        return std::nullopt;
    FileList files;
    files.cut = lines.front() == "cut";
    for (size_t i = 1; i < lines.size(); ++i) {
        if (std::optional<CString> path = LocalPath(lines[i]))
            files.paths.push_back(std::move(*path));
    }
    return files;
}

std::string MakeUriList(const std::vector<CString>& paths)
{
    std::string list;
    for (const CString& path : paths)
        list += Uri(path) + "\r\n";
    return list;
}

std::string MakeCopiedFiles(const FileList& files)
{
    std::string list = files.cut ? "cut" : "copy";
    for (const CString& path : files.paths)
        list += "\n" + Uri(path);
    return list;
}

std::vector<std::byte> MakeDropFilesBlock(const std::vector<CString>& paths, POINT point, bool nonClient)
{
    std::u16string list;
    for (const CString& path : paths) {
        list += path.View();
        list += u'\0';
    }
    // This zero follows the last path's own, so "/a" becomes '/', 'a', 0, 0: four units, eight
    // bytes after the head.
    list += u'\0';
    const DROPFILES head{sizeof(DROPFILES), point, nonClient ? TRUE : FALSE, TRUE};
    std::vector<std::byte> block(sizeof(DROPFILES) + list.size() * sizeof(char16_t));
    std::memcpy(block.data(), &head, sizeof head);
    std::memcpy(block.data() + sizeof head, list.data(), list.size() * sizeof(char16_t));
    return block;
}

std::optional<DropFilesContent> ParseDropFilesBlock(std::span<const std::byte> block)
{
    if (block.size() < sizeof(DROPFILES))
        return std::nullopt;
    DROPFILES head{};
    std::memcpy(&head, block.data(), sizeof head);
    // Below the head's size the list would overlap the head, and above the block's size subspan
    // would be undefined. An offset equal to the block's size gives an empty list.
    if (head.pFiles < sizeof(DROPFILES) || head.pFiles > block.size())
        return std::nullopt;
    DropFilesContent content;
    content.point = head.pt;
    content.nonClient = head.fNC != 0;
    const std::span<const std::byte> list = block.subspan(head.pFiles);
    if (head.fWide) {
        std::u16string path;
        // Steps by whole units, so an odd last byte is left out. The units are read with memcpy
        // because pFiles may put the list at an unaligned offset.
        for (size_t i = 0; i + 1 < list.size(); i += 2) {
            char16_t unit = 0;
            std::memcpy(&unit, list.data() + i, sizeof unit);
            if (unit != 0) {
                path += unit;
                continue;
            }
            // A zero after characters ends a path, a zero with none before it ends the list.
            // Characters without a closing zero give no path.
            if (path.empty())
                break;
            content.paths.emplace_back(path);
            path.clear();
        }
    } else {
        std::string path;
        for (const std::byte b : list) {
            if (b != std::byte{0}) {
                path += static_cast<char>(b);
                continue;
            }
            if (path.empty())
                break;
            content.paths.push_back(Utf8ToCString(path));
            path.clear();
        }
    }
    return content;
}

} // namespace mlt::gui
