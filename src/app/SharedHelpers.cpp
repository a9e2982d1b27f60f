#include "SharedHelpers.h"

#include "ComputerDrives.h"
#include "Md5.h"
#include "StatusSettings.h"

#include <algorithm>
#include <string>

CString Md5HexString(const unsigned char* data, int count)
{
    const std::string hex = Md5Digest().hexDigest(data, count > 0 ? static_cast<size_t>(count) : 0);
    return Utf8ToCString(hex);
}

BOOL IsPictureFileName(const CString& name)
{
    CString lower = name;
    lower.MakeLower();
    const int dot = lower.ReverseFind(u'.');
    const CString extension = dot < 0 ? lower : lower.Mid(dot);
    for (CString candidate : g_pictureExtensions)
        if (candidate.MakeLower() == extension)
            return TRUE;
    return FALSE;
}

namespace {

// The decimal number in the characters [first, first + count) of the text, as far as digits go after optional
// blanks and sign; positions past the end read as nothing.
int NumberAt(const char16_t* text, int first, int count)
{
    const int length = static_cast<int>(WideLength(text));
    CString field = CString(text).Mid(std::min(first, length), count);
    field.TrimLeft();
    int i = 0;
    const bool negative = i < field.GetLength() && field[i] == u'-';
    if (negative || (i < field.GetLength() && field[i] == u'+'))
        ++i;
    int value = 0;
    for (; i < field.GetLength() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = value * 10 + (field[i] - u'0');
    return negative ? -value : value;
}

struct PinyinRange {
    int last;
    char16_t letter;
};

// Area-position codes of the first GB2312 level, in order, with the last code of each initial.
constexpr PinyinRange kPinyinRanges[] = {
    {1636, u'A'},
    {1832, u'B'},
    {2077, u'C'},
    {2273, u'D'},
    {2301, u'E'},
    {2432, u'F'},
    {2593, u'G'},
    {2786, u'H'},
    {3105, u'J'},
    {3211, u'K'},
    {3471, u'L'},
    {3634, u'M'},
    {3721, u'N'},
    {3729, u'O'},
    {3857, u'P'},
    {4026, u'Q'},
    {4085, u'R'},
    {4389, u'S'},
    {4557, u'T'},
    {4683, u'W'},
    {4924, u'X'},
    {5248, u'Y'},
    {5589, u'Z'},
};

} // namespace

std::time_t DateTextToTime(const char16_t* text)
{
    int year = NumberAt(text, 0, 4);
    int month = NumberAt(text, 5, 2);
    int day = NumberAt(text, 8, 2);
    if (year > 2038 || year <= 1970)
        year = 1980;
    if (month < 1 || month > 12)
        month = 1;
    if (day < 1 || day > 31)
        day = 1;
    return CTime(year, month, day, 0, 0, 0).GetTime();
}

CString FormatDateText(const CTime& time)
{
    return time.Format(u"%Y-%m-%d");
}

int GetNameIndexLetter(const CString& name, CString* letter)
{
    letter->Empty();
    if (name.IsEmpty())
        return -1;
    // Only the first character decides; one that GB2312 cannot hold is "anything else".
    const bool pair = name.GetLength() > 1 && name[0] >= 0xD800 && name[0] <= 0xDBFF;
    const CString first = name.Left(pair ? 2 : 1);
    // GB2312 keeps ASCII as it is: most names begin with it, and a converter opened for each would cost more
    // than the rest of the tag pane's fill.
    const std::string narrow
        = name[0] < 0x80 ? std::string(1, static_cast<char>(name[0])) : WideToCharset(first.View(), "GB2312");
    if (narrow.empty()) {
        *letter = first;
        return 2;
    }
    const auto c = static_cast<unsigned char>(narrow[0]);
    if (c < 128) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            *letter = CString(FoldToUpper(static_cast<char16_t>(c)));
            return 0;
        }
        *letter = CString(static_cast<char16_t>(c));
        return (c >= '0' && c <= '9') ? 1 : 2;
    }
    const auto d = narrow.size() > 1 ? static_cast<unsigned char>(narrow[1]) : 0;
    if (c < 161 || d < 161)
        return -1;
    const int q = (c - 160) * 100 + (d - 160);
    if (q >= 5590 || q <= 1600) {
        *letter = first;
        return 2;
    }
    const auto range = std::find_if(
        std::begin(kPinyinRanges), std::end(kPinyinRanges), [q](const PinyinRange& r) { return q <= r.last; });
    *letter = CString(range->letter);
    return 0;
}

std::vector<ScanFolderRecord> g_scanFolderRecords;

void RemovePathsUnderFolder(std::vector<ScanFolderRecord>& records, const ScanFolderRecord& folder)
{
    std::erase_if(records,
        [&](const ScanFolderRecord& record) { return record.path.Left(folder.path.GetLength()) == folder.path; });
}

int ShellFileOperation(SHFILEOPSTRUCTW* operation)
{
    return SHFileOperationW(operation);
}

bool IsOnRemovableMedia(const CString& path)
{
    const std::vector<CString> roots = RemovableDriveRootsOf(ReadMountInfo(), IsRemovableDevice);
    return std::any_of(roots.begin(), roots.end(), [&path](const CString& root) {
        CString prefix = root;
        if (prefix.Right(1) != u"/")
            prefix += u"/";
        return path == root || path.Left(prefix.GetLength()) == prefix;
    });
}
