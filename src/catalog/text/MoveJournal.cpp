/*
 * Turns both kinds of journal into UTF-8 text and back. The writers escape each path before
 * joining the fields, so a raw tab or line break is always a separator; the readers must therefore
 * split first and unescape afterwards, or a path holding a tab would be cut in two. Entries keep
 * their order both ways, which the recovery of interrupted renames relies on.
 */
#include "MoveJournal.h"

#include "Unicode.h"

#include <sstream>

namespace {

// A path may hold any character: the three that the format gives a meaning are escaped.
std::string EscapeField(const std::string& text)
{
    std::string escaped;
    for (const char letter : text) {
        // The percent sign is escaped too, so that a path really holding "%09" is written as
        // "%2509" and does not come back with a tab.
        if (letter == '%')
            escaped += "%25";
        else if (letter == '\t')
            escaped += "%09";
        else if (letter == '\n')
            escaped += "%0A";
        else
            escaped += letter;
    }
    return escaped;
}

// One pass, never rescanning its output: "%2509" gives "%", skips to "09" and ends as "%09". Any
// other percent sign is kept as it stands.
std::string UnescapeField(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string_view code = std::string_view(text).substr(i, 3);
        if (code == "%25" || code == "%09" || code == "%0A") {
            plain += code == "%25" ? '%' : code == "%09" ? '\t' : '\n';
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

} // namespace

std::string FormatMoveJournal(const MoveJournal& journal)
{
    std::string text = EscapeField(WideToUtf8(journal.targetFolder)) + '\n';
    for (const DropItem& item : journal.items)
        text += std::to_string(item.id) + '\t' + std::to_string(item.sourceKind) + '\t' + std::to_string(item.itemKind)
            + '\t' + EscapeField(WideToUtf8(item.path)) + '\n';
    return text;
}

std::string FormatRenameJournal(const std::vector<FileRename>& renames)
{
    std::string text;
    for (const FileRename& rename : renames)
        text += EscapeField(WideToUtf8(rename.oldPath)) + '\t' + EscapeField(WideToUtf8(rename.newPath)) + '\n';
    return text;
}

std::vector<FileRename> ParseRenameJournal(const std::string& text)
{
    std::istringstream lines(text);
    std::vector<FileRename> renames;
    for (std::string line; std::getline(lines, line);) {
        // Tabs inside the old path are escaped, so the first one ends it.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            break;
        renames.push_back(
            {Utf8ToCString(UnescapeField(line.substr(0, tab))), Utf8ToCString(UnescapeField(line.substr(tab + 1)))});
    }
    return renames;
}

std::optional<MoveJournal> ParseMoveJournal(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line.empty())
        return std::nullopt;
    MoveJournal journal;
    journal.targetFolder = Utf8ToCString(UnescapeField(line));
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        DropItem item;
        // The extraction skips the tabs between the numbers; get() then takes the one before the
        // path.
        if (!(fields >> item.id >> item.sourceKind >> item.itemKind) || fields.get() != '\t')
            break;
        std::string path;
        // With an empty path this read fails and leaves the text empty, and the item is still
        // kept.
        std::getline(fields, path);
        item.path = Utf8ToCString(UnescapeField(path));
        journal.items.push_back(item);
    }
    return journal;
}
