#pragma once
// Lists of files as programs pass them: the desktop's text/uri-list and the file managers' copied-files list
// ("copy" or "cut", then the files' URIs), and the drop-files block (DROPFILES) that clipboard data and
// WM_DROPFILES carry in the program. The lists come from other programs: every parser takes any bytes.

#include "CString.h"
#include "WinTypes.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The head of a drop-files block; the list follows at pFiles: each path ended by a zero character, the list
// by one more (UTF-16 when fWide, else UTF-8).
struct DROPFILES {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};

namespace mlt::gui {

struct FileList {
    std::vector<CString> paths;
    bool cut = false; // the files are to be moved, not copied
};

// The local files of a text/uri-list: "file:" URIs of this machine (no host, or "localhost"), percent-decoded
// to absolute paths; comments, other URIs and lines that do not decode are left out.
std::vector<CString> ParseUriList(std::string_view text);
// A copied-files list; nullopt when it does not start with "copy" or "cut".
std::optional<FileList> ParseCopiedFiles(std::string_view text);
// The same lists made of paths.
std::string MakeUriList(const std::vector<CString>& paths);
std::string MakeCopiedFiles(const FileList& files);

struct DropFilesContent {
    std::vector<CString> paths;
    POINT point;
    bool nonClient = false;
};
// A drop-files block of wide paths; the list ends with two zero characters.
std::vector<std::byte> MakeDropFilesBlock(const std::vector<CString>& paths, POINT point = {}, bool nonClient = false);
// nullopt when the head does not fit or names a list outside the block; a list without its end stops at the
// block's end.
std::optional<DropFilesContent> ParseDropFilesBlock(std::span<const std::byte> block);

} // namespace mlt::gui
