#pragma once
// "time.dat": the start and end marks of each run, UTF-16LE without byte-order mark or line breaks, each entry
// a marker letter ("i" at start-up, "o" at the end of shut-down), the seconds since 1970 and "/". The web
// client reads it, sends it to the service and deletes it.

#include "CString.h"

#include <string>
#include <vector>

struct UsageTimeEntry {
    int flag = 0; // 0 for "i", 1 for any other marker
    int value = 0; // the number after the marker
};

struct UsageLogRecord {
    // Lower-case MD5 hex of the machine id's narrow text with its terminating zero byte.
    CString machineKey;
    std::vector<UsageTimeEntry> entries;
    int count = 0;
};

void AppendUsageTimeMark(const CString& letter);
// The entries of the log's bytes, in order; an entry without its closing "/" at the end counts too.
std::vector<UsageTimeEntry> ParseUsageTimeEntries(const std::string& bytes);
void ReadUsageTimeLog(UsageLogRecord* record);
void DeleteUsageTimeLog();
