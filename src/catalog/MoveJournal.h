#pragma once
// The text of the journal that a move between folders leaves beside the catalogue until the catalogue has
// recorded it: the target folder on the first line, then "id, source kind, item kind, path" per item, the
// fields separated by tabs. It is read back from disk at the next start, so its reader takes any text.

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
