// The journals of a move between folders and of a batch of renames, read back from disk at start-up: whatever
// they read must write out and read back as the same journal.

#include "MoveJournal.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool SameItems(const std::vector<DropItem>& left, const std::vector<DropItem>& right)
{
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i)
        if (left[i].id != right[i].id || left[i].sourceKind != right[i].sourceKind
            || left[i].itemKind != right[i].itemKind || left[i].path != right[i].path)
            return false;
    return true;
}

bool SameRenames(const std::vector<FileRename>& left, const std::vector<FileRename>& right)
{
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i)
        if (left[i].oldPath != right[i].oldPath || left[i].newPath != right[i].newPath)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<FileRename> renames = ParseRenameJournal(text);
    if (!SameRenames(renames, ParseRenameJournal(FormatRenameJournal(renames))))
        __builtin_trap();

    const std::optional<MoveJournal> journal = ParseMoveJournal(text);
    if (!journal)
        return 0;
    const std::optional<MoveJournal> again = ParseMoveJournal(FormatMoveJournal(*journal));
    if (!again || again->targetFolder != journal->targetFolder || !SameItems(again->items, journal->items))
        __builtin_trap();
    return 0;
}
