/*
 * Turns the text of the two mount tables into entries and looks up which entry holds a path. A
 * reader hands its table's path and parser to one shared helper. Both parsers take their lines
 * already split at blanks and unescape a field only after that split, so an escaped blank in a
 * path cannot break it in two. Nothing is kept between calls: the lookup works on the entries its
 * caller passes in.
 */
#include "MountTable.h"

#include "FileSystem.h"
#include "Unicode.h"

#include <sstream>

namespace {

bool IsOctalDigit(char ch)
{
    return ch >= '0' && ch <= '7';
}

// Blanks, tabs, newlines and backslashes in the tables' paths are a backslash and three octal digits.
CString Unescaped(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // The four characters \040 give 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without
        // three octal digits after it stays as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) && IsOctalDigit(field[i + 2])
            && IsOctalDigit(field[i + 3])) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return Utf8ToCString(text);
}

// Empty lines and comment lines are dropped. A field read by >> has at least one character, so the
// parsers may look at its first without a check.
std::vector<std::vector<std::string>> FieldsOfLines(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        std::istringstream fieldStream(line);
        std::vector<std::string> fields;
        for (std::string field; fieldStream >> field;)
            fields.push_back(field);
        if (!fields.empty() && fields[0][0] != '#')
            lines.push_back(std::move(fields));
    }
    return lines;
}

std::vector<MountEntry> ReadTable(const char16_t* path, std::vector<MountEntry> (*parse)(const std::string&))
{
    std::string text;
    if (!ReadWholeFile(path, text))
        return {};
    return parse(text);
}

} // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text)
{
    // id parent major:minor root mount-point options [optional fields…] - type source super-options
    std::vector<MountEntry> entries;
    for (const auto& fields : FieldsOfLines(text)) {
        if (fields.size() < 5 || fields[4][0] != '/')
            continue;
        MountEntry entry{Unescaped(fields[4]), {}, {}};
        // The number of optional fields varies, so the separator is searched for: with none it is
        // field 6, with two it is field 8. The bound keeps the type and source after it within the
        // line. Without a separator the entry keeps only its mount point.
        for (size_t i = 5; i + 2 < fields.size(); ++i)
            if (fields[i] == "-") {
                entry.fileSystem = Unescaped(fields[i + 1]);
                entry.source = Unescaped(fields[i + 2]);
                break;
            }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<MountEntry> ParseFstab(const std::string& text)
{
    // source mount-point type options dump pass
    std::vector<MountEntry> entries;
    for (const auto& fields : FieldsOfLines(text)) {
        if (fields.size() < 2 || fields[1][0] != '/')
            continue;
        entries.push_back(
            {Unescaped(fields[1]), Unescaped(fields[0]), fields.size() > 2 ? Unescaped(fields[2]) : CString()});
    }
    return entries;
}

std::vector<MountEntry> ReadMountInfo()
{
    return ReadTable(u"/proc/self/mountinfo", ParseMountInfo);
}

std::vector<MountEntry> ReadFstab()
{
    return ReadTable(u"/etc/fstab", ParseFstab);
}

CString FileSystemOfPath(const std::vector<MountEntry>& entries, const CString& path)
{
    const std::u16string_view target = path.View();
    const MountEntry* holder = nullptr;
    for (const MountEntry& entry : entries) {
        const std::u16string_view point = entry.mountPoint.View();
        // "/mnt/a" holds "/mnt/a" and "/mnt/a/b", not "/mnt/ab"; "/" holds every absolute path.
        const bool holds = target.starts_with(point)
            && (target.size() == point.size() || point.ends_with(u'/') || target[point.size()] == u'/');
        // For "/mnt/a/b", "/mnt/a" (6 characters) beats "/" (1), whatever their order in the
        // table.
        if (holds && (!holder || point.size() >= holder->mountPoint.View().size()))
            holder = &entry;
    }
    return holder ? holder->fileSystem : CString();
}
