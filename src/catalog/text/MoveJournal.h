#pragma once
// The texts of the journals that a move between folders and a batch of renames leave beside the catalogue until
// the catalogue has recorded them. A move: the target folder on the first line, then "id, source kind, item
// kind, path" per item; a batch of renames: "old path, new path" per file; the fields separated by tabs. They
// are read back from disk at the next start, so their readers take any text.

#include "CString.h"
#include "CatalogRecords.h"

#include <optional>
#include <string>
#include <vector>

struct MoveJournal {
    CString targetFolder;
    std::vector<DropItem> items;
};

std::string FormatMoveJournal(const MoveJournal& journal);
// Nothing when the text names no target folder. A line that is not an item (a journal cut short) ends the list.
std::optional<MoveJournal> ParseMoveJournal(const std::string& text);

struct FileRename {
    CString oldPath;
    CString newPath;
};

std::string FormatRenameJournal(const std::vector<FileRename>& renames);
// A line that is not a rename (a journal cut short) ends the list.
std::vector<FileRename> ParseRenameJournal(const std::string& text);
