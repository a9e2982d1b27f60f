#pragma once
// The shell's file operation: copy, move, rename and delete whole lists of files and folders, with the
// framework's request structure. Delete with undo moves to the desktop's trash. Nothing is ever replaced: where
// the shell would ask the user whether to replace a file, the item is left as it was.

#include "CString.h"
#include "WinTypes.h"

#include <string>
#include <vector>

constexpr UINT FO_MOVE = 0x0001;
constexpr UINT FO_COPY = 0x0002;
constexpr UINT FO_DELETE = 0x0003;
constexpr UINT FO_RENAME = 0x0004;

constexpr WORD FOF_MULTIDESTFILES = 0x0001;
constexpr WORD FOF_SILENT = 0x0004;
constexpr WORD FOF_RENAMEONCOLLISION = 0x0008;
constexpr WORD FOF_ALLOWUNDO = 0x0040;
constexpr WORD FOF_FILESONLY = 0x0080;
constexpr WORD FOF_NOCONFIRMMKDIR = 0x0200;
constexpr WORD FOF_NOERRORUI = 0x0400;

struct SHFILEOPSTRUCTW {
    HWND hwnd = nullptr;
    UINT wFunc = 0;
    // Lists of paths, each ended by a zero, the list by a second zero (see MakePathList).
    const char16_t* pFrom = nullptr;
    const char16_t* pTo = nullptr;
    WORD fFlags = 0;
    BOOL fAnyOperationsAborted = FALSE;
    void* hNameMappings = nullptr;
    const char16_t* lpszProgressTitle = nullptr;
};

// 0 when every item was done; otherwise the error of the first item that failed (the others still run).
// Items left as they were because their target's name was taken set fAnyOperationsAborted.
int SHFileOperationW(SHFILEOPSTRUCTW* operation);

// The double-zero-terminated form of a list of paths.
std::u16string MakePathList(const std::vector<CString>& paths);
std::vector<CString> SplitPathList(const char16_t* list);

// Renames one file or folder with undo, for the owner window; SHFileOperationW's result.
int RenameWithUndo(HWND owner, const CString& oldPath, const CString& newPath);

// The numbers that give a taken name another: "name (n).ext" for n from 2 to 99.
constexpr int kFirstCollisionNumber = 2;
constexpr int kLastCollisionNumber = 99;
// "name (n).ext" beside the target.
CString CollisionName(const CString& target, int number);
// The first free CollisionName of the target; empty when all are taken.
CString FreeCollisionName(const CString& target);

// SendToTrash's answer for a file whose file system has no trash that is the user's alone: its shared trash is
// no sticky folder of its own (or holds another's folder for the user), and the user's own is a link, another
// user's, open to others, or cannot be made. The file stays where it is. Beyond the system's error numbers.
constexpr int kNoPrivateTrash = 0x10000;

// Moves a file or folder to the user's trash (the freedesktop trash of its file system), so it can be restored.
// 0, or the error number (or kNoPrivateTrash) when it stays where it is.
int SendToTrash(const CString& path);
// Puts on the disk what SendToTrash did to items of the folder: their names gone from it, their entries in the
// trash and the records the desktop restores them from, bytes and all: a sync of the folder's whole disk, so once
// per disk after a whole delete rather than for each item, which would cost a commit of the disk per record. False
// with errno.
bool SyncTrashedFrom(const CString& folder);
// Whether the path lies in a trash: the user's ($XDG_DATA_HOME/Trash) or one at the top of a file system
// (".Trash", ".Trash-<uid>").
bool IsInTrash(const CString& path);
