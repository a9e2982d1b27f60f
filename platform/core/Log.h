#pragma once
// The process's one log. Errors and warnings go to the standard error stream and, once the program names one, to a
// log file, which stays small: past kLogFileLimit bytes it becomes "<name>.1" (the older one goes) and a new file
// begins. The trace (the web service's calls step by step, the readers' complaints about odd files) goes the same
// way, but only when asked for: MIRELTO_TRACE=1 in the environment, or SetLogTrace. Nothing goes to the standard
// output stream. Callers never hand it a password, an authentication string or a text the user wrote.

#include "CString.h"

#include <cstdint>
#include <string_view>

enum class LogLevel { Error, Warning, Trace };

constexpr std::int64_t kLogFileLimit = 512 * 1024;

// Whether a line of the level is written now: a caller whose line costs much to build asks first.
bool IsLogged(LogLevel level);
void LogLine(LogLevel level, std::string_view text);
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// From now on every line also goes to the file, appended to what it holds, until CloseLogFile. False when it
// cannot be opened: the lines still reach the standard error stream.
bool OpenLogFile(const CString& path);
void CloseLogFile();
// Turns the trace on or off, whatever the environment asked for.
void SetLogTrace(bool wanted);
