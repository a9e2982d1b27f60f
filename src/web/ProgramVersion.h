#pragma once
// A program's version and the comparison of version texts, as the update check reads them from the version
// file it downloads.

#include "CString.h"
#include "WinTypes.h"

#include <array>

// Major, minor, build and revision, as a program file's version holds them.
using ProgramVersion = std::array<WORD, 4>;

// 1 when version text a ("%i.%i.%i.%i": each number decimal, octal with a leading 0 or hexadecimal with 0x) is
// lower than b, else 0. Numbers are compared, not texts; a number that is missing or unreadable counts as 0.
int CompareVersionStrings(const CString& a, const CString& b);
