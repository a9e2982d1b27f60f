#include "UsageTimeLog.h"

#include "FileSystem.h"
#include "MachineId.h"
#include "Md5.h"
#include "ProgramFolder.h"
#include "Unicode.h"

#include <ctime>
#include <string>

namespace {

// Tens of thousands of runs' marks; a larger log is not ours, and it is not sent whole to the service.
constexpr std::size_t kMaxLogBytes = 1024 * 1024;

CString TimeLogFile()
{
    return ProgramFile(u"time.dat");
}

std::string ToUtf16LittleEndian(const CString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.GetLength()) * 2);
    for (char16_t unit : text.View()) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

CString FromUtf16LittleEndian(const std::string& bytes)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return CString(std::move(text));
}

// The decimal number at the start of the text (after an optional sign), 0 when there is none.
int LeadingNumber(const CString& text)
{
    long long value = 0;
    int i = 0;
    const bool negative = i < text.GetLength() && text[i] == u'-';
    if (negative || (i < text.GetLength() && text[i] == u'+'))
        ++i;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9' && value < 1'000'000'000'000LL; ++i)
        value = value * 10 + (text[i] - u'0');
    return static_cast<int>(negative ? -value : value);
}

} // namespace

void AppendUsageTimeMark(const CString& letter)
{
    CString entry;
    entry.Format(u"%s%lld/", letter, static_cast<long long>(std::time(nullptr)));
    RecomputeProgramFolder();
    const CString path = TimeLogFile();
    // A pipe that stands in the log's place does not open: it would hold the start-up until a reader came.
    CFile file;
    if (!file.Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate))
        return;
    const std::int64_t end = file.SeekToEnd();
    const std::string bytes = ToUtf16LittleEndian(entry);
    // A full disk may take the start of a mark only: the log is cut back to its whole marks, or the next mark
    // would be read as the rest of this one.
    if (end >= 0 && !file.Write(bytes.data(), static_cast<std::int64_t>(bytes.size())))
        file.SetLength(end);
}

std::vector<UsageTimeEntry> ParseUsageTimeEntries(const std::string& bytes)
{
    std::vector<UsageTimeEntry> entries;
    const CString text = FromUtf16LittleEndian(bytes);
    for (int start = 0; start < text.GetLength();) {
        int slash = text.Find(u'/', start);
        if (slash < 0)
            slash = text.GetLength();
        if (slash > start)
            entries.push_back({text[start] == u'i' ? 0 : 1, LeadingNumber(text.Mid(start + 1, slash - start - 1))});
        start = slash + 1;
    }
    return entries;
}

void ReadUsageTimeLog(UsageLogRecord* record)
{
    const std::string machineId = WideToUtf8(GetMachineId());
    record->machineKey = Md5HexString(
        reinterpret_cast<const unsigned char*>(machineId.c_str()), static_cast<int>(machineId.size() + 1));
    std::string bytes;
    if (!ReadSmallFile(TimeLogFile(), kMaxLogBytes, bytes))
        return;
    for (const UsageTimeEntry& entry : ParseUsageTimeEntries(bytes)) {
        record->entries.push_back(entry);
        ++record->count;
    }
}

void DeleteUsageTimeLog()
{
    const CString path = TimeLogFile();
    if (PathExists(path))
        DeleteFile(path);
}
