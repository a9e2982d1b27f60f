#pragma once
// Why a file could not be written, copied, moved or sent to the trash, in the program's words: one table of causes
// for every window and worker that tells such a failure.

#include "CString.h"

// A picture file cut short (a JPEG whose scans stop before its end, as a copy or a download that stopped leaves it),
// which a conversion that gives up the original refuses: the part it lacks would come out grey. Beyond the system's
// error numbers and SendToTrash's kNoPrivateTrash.
constexpr int kPictureCutShort = 0x10001;

// The cause an error number stands for ("磁盘空间不足。" …), SendToTrash's kNoPrivateTrash among them; a number
// without a text of its own is told as it is.
CString FileErrorCause(int error);
// The cause with the file it concerns before it, on a line of its own; the cause alone without a path.
CString FileErrorText(int error, const CString& path);
