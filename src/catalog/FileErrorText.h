#pragma once
// Why a file could not be copied, moved, renamed, written or deleted, told in the program's words (never the
// system's English) from the error number the file system gave.

#include "CString.h"

// The cause alone ("磁盘空间不足" …); an error number without words of its own is named by its number.
CString FileErrorCause(int error);
// The cause with the file it concerns before it, on a line of its own.
CString FileErrorText(int error, const CString& path);
