#pragma once
// Opening an address or a file with the desktop's opener, kept apart from the window headers.

#include "CString.h"

// True when the opener was started for the target (an http(s) address or an existing file).
bool OpenWithDesktop(const CString& target);
