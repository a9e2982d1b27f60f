#pragma once
// Free functions that every subsystem uses: the digest text, the picture file-name test, the catalogue's date
// text, the index letter by which names are grouped, and the scan-folder list helper. The text conversions
// (AnsiToWide, Utf8ToWide, Utf8ToCString, WideToUtf8) come with Unicode.h.

#include "CString.h"
#include "ShellFileOperation.h"
#include "Time.h"
#include "Unicode.h"

#include <ctime>
#include <vector>

// 32 lower-case hexadecimal digits of the MD5 digest of exactly count bytes.
CString Md5HexString(const unsigned char* data, int count);

// 1 when the name's lower-cased extension (from the last ".", dot included; the whole name when it has no dot)
// is one of g_pictureExtensions.
BOOL IsPictureFileName(const CString& name);

// Local midnight of the day in a "year-month-day" text read at character positions 0, 5 and 8; a year above
// 2038 or not above 1970 becomes 1980, a month outside 1 to 12 and a day outside 1 to 31 become 1.
std::time_t DateTextToTime(const char16_t* text);
// "%Y-%m-%d" of the local date.
CString FormatDateText(const CTime& time);

// The letter by which a name is grouped: 0 for a Latin letter (upper-cased) or a first-level GB2312 character
// (its pinyin initial), 1 for a digit, 2 for anything else (the character itself); -1 and an empty letter for
// an empty or invalid name.
int GetNameIndexLetter(const CString& name, CString* letter);

// A folder chosen for picture scanning, with its mode: 0 one pass, 1 stop scanning, 2 keep in sync.
struct ScanFolderRecord {
    CString path;
    int mode = 0;
};

// The folders of the main window's scan settings. User-interface thread only.
extern std::vector<ScanFolderRecord> g_scanFolderRecords;

// Removes every record whose path begins with the folder's path (exact comparison, case included).
void RemovePathsUnderFolder(std::vector<ScanFolderRecord>& records, const ScanFolderRecord& folder);

// The shell's file operation with the caller's request; its result passed through.
int ShellFileOperation(SHFILEOPSTRUCTW* operation);

// Whether the path lies on removable media (a memory card, a CD), whose folders are only listed, never
// catalogued.
bool IsOnRemovableMedia(const CString& path);
