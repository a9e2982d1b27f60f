#include "VolumeMounts.h"

#include "CatalogPaths.h"
#include "FileSystem.h"
#include "Unicode.h"

#include <sstream>

namespace {

const char16_t* const kRemovableMediaFolders[] = {u"/media", u"/run/media", u"/mnt"};

bool IsAtOrUnder(const CString& path, const CString& folder)
{
    const CString root = WithoutTrailingSeparators(folder);
    if (root.IsEmpty())
        return true;
    return path == root || path.Left(root.GetLength() + 1) == root + kPathSeparator;
}

bool IsStrictlyUnder(const CString& path, const CString& folder)
{
    return path != WithoutTrailingSeparators(folder) && IsAtOrUnder(path, folder);
}

bool IsOctalDigit(char ch)
{
    return ch >= '0' && ch <= '7';
}

// Mount tables write blanks, tabs, newlines and backslashes in paths as a backslash and three octal digits.
CString Unescaped(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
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

// The given field of each line whose first field does not begin a comment, when it is an absolute path.
std::vector<CString> FieldOfLines(const std::string& text, size_t fieldIndex)
{
    std::vector<CString> points;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fieldStream(line);
        std::vector<std::string> fields;
        for (std::string field; fields.size() <= fieldIndex && fieldStream >> field;)
            fields.push_back(field);
        if (fields.size() > fieldIndex && fields[0][0] != '#' && fields[fieldIndex][0] == '/')
            points.push_back(Unescaped(fields[fieldIndex]));
    }
    return points;
}

std::vector<CString> ReadMountPoints(const char16_t* tablePath, bool fstab)
{
    std::string text;
    if (!ReadWholeFile(tablePath, text))
        return {};
    return fstab ? MountPointsOfFstab(text) : MountPointsOfMountInfo(text);
}

} // namespace

std::vector<CString> MountPointsOfMountInfo(const std::string& text)
{
    return FieldOfLines(text, 4);
}

std::vector<CString> MountPointsOfFstab(const std::string& text)
{
    return FieldOfLines(text, 1);
}

bool IsOnUnmountedVolume(
    const CString& path, const std::vector<CString>& mountedPoints, const std::vector<CString>& knownPoints)
{
    CString deepestMount;
    for (const CString& point : mountedPoints)
        if (IsAtOrUnder(path, point) && WithoutTrailingSeparators(point).GetLength() >= deepestMount.GetLength())
            deepestMount = WithoutTrailingSeparators(point);

    for (const char16_t* mediaFolder : kRemovableMediaFolders)
        if (IsStrictlyUnder(path, mediaFolder) && !IsStrictlyUnder(deepestMount, mediaFolder))
            return true;

    for (const CString& known : knownPoints) {
        const CString point = WithoutTrailingSeparators(known);
        if (!point.IsEmpty() && IsAtOrUnder(path, point) && !IsAtOrUnder(deepestMount, point))
            return true;
    }
    return false;
}

bool IsOnUnmountedVolume(const CString& path)
{
    return IsOnUnmountedVolume(
        path, ReadMountPoints(u"/proc/self/mountinfo", false), ReadMountPoints(u"/etc/fstab", true));
}
