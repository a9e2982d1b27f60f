#pragma once
// The letter by which the tag and face-name lists group their names.

#include "CString.h"

// The letter by which a name is grouped: 0 for a Latin letter (upper-cased) or a first-level GB2312 character
// (its pinyin initial), 1 for a digit, 2 for anything else (the character itself); -1 and an empty letter for
// an empty or invalid name.
int GetNameIndexLetter(const CString& name, CString* letter);
