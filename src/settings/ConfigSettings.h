#pragma once
// The keys of "config.ini" that the application itself owns; the web client owns the file's other sections.

#include "CString.h"

// [Version] "Ver:": the version the user was last told about, "%i.%i.%i.%i"; empty when missing.
CString ReadNotifiedVersion();
void WriteNotifiedVersion(const CString& version);

// [FirstRun] "First:": 0 (or missing) until the first-run dialog was shown, then 1.
int ReadFirstRunFlag();
void WriteFirstRunFlag(int value);

// The path of "config.ini" in the program folder.
CString ConfigIniPath();
