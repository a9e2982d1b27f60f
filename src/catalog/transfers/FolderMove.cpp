#include "FolderMove.h"

#include "CatalogReadTransaction.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"
#include "MoveJournal.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>

namespace {

constexpr char16_t kMoveJournalName[] = u"MltMove.journal";

CString MoveJournalPath()
{
    return ProgramFile(kMoveJournalName);
}

bool WriteJournal(const std::vector<DropItem>& items, const CString& targetFolder)
{
    return WriteWholeFileAtomically(MoveJournalPath(), FormatMoveJournal({targetFolder, items}));
}

std::optional<MoveJournal> ReadJournal()
{
    std::string text;
    if (!ReadWholeFile(MoveJournalPath(), text))
        return std::nullopt;
    return ParseMoveJournal(text);
}

// The folder that the file or folder lies in, whether or not its path ends in a separator.
CString FolderOfItem(const CString& path)
{
    return PathFolder(PathWithoutTrailingSeparator(path));
}

// Whether both name the same folder, however either is spelled; false when either cannot be looked at.
bool IsSameFolder(const CString& first, const CString& second)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(
        ToFsPath(PathWithoutTrailingSeparator(first)), ToFsPath(PathWithoutTrailingSeparator(second)), error);
    return same && !error;
}

// LiesInFolder for the items of one move, which the file system answers once for each folder they lie in: the
// pictures of a move mostly share one.
class CTargetFolderCheck {
public:
    explicit CTargetFolderCheck(const CString& targetFolder) : m_targetFolder(targetFolder) {}

    bool Holds(const CString& path)
    {
        const auto [answer, added] = m_answers.try_emplace(FolderOfItem(path));
        if (added)
            answer->second = IsSameFolder(answer->first, m_targetFolder);
        return answer->second;
    }

private:
    const CString m_targetFolder;
    std::unordered_map<CString, bool> m_answers;
};

} // namespace

bool CFileSystemMover::Move(const CString& from, const CString& to)
{
    return MoveFile(from, to);
}

int CFolderMove::Run(const std::vector<DropItem>& items, const CString& targetFolder)
{
    m_report = {};
    std::vector<DropItem> movable;
    std::vector<Step> steps;
    if (!PlanSteps(items, targetFolder, movable, steps))
        return kNothingMoved;
    if (movable.empty())
        return kMoved;
    if (!WriteJournal(movable, targetFolder))
        return kNothingMoved;
    // The program's own moves are not changes for the folder monitor to report back.
    std::vector<CString> ownPaths;
    ownPaths.reserve(2 * steps.size());
    for (const Step& step : steps) {
        ownPaths.push_back(step.from);
        ownPaths.push_back(step.to);
    }
    CFolderMonitorSuspension suspension(std::move(ownPaths));
    // A move onto another file system copies under a hidden name beside the target first.
    suspension.AddTemporariesIn(targetFolder);

    // The steps are taken in order: those done are the first ones.
    std::size_t doneCount = 0;
    ICatalogProgressPopup* popup = GetCatalogProgressPopup();
    for (const Step& step : steps) {
        if (popup && popup->IsCancelled())
            break;
        errno = 0;
        if (!m_mover.Move(step.from, step.to)) {
            m_report.failedPath = step.from;
            m_report.error = errno != 0 ? errno : EIO;
            // All or nothing: what moved goes back. What cannot go back is recorded where it lies now.
            if (Undo(std::span(steps).first(doneCount)) || m_catalog.RecordMovedFiles(movable, targetFolder) == 1)
                DeleteFile(MoveJournalPath());
            return kNothingMoved;
        }
        ++doneCount;
        if (popup)
            popup->Step();
    }
    // What moved is recorded at its new place, without looking at the old one again (a cancel leaves the rest
    // where it was).
    const std::span<const Step> done = std::span(steps).first(doneCount);
    // Only once the moves are on the disk: the catalogue's commit outlasts a power cut, and rows that followed files
    // the power cut put back would name nothing. A folder put on the disk takes the renames into and out of it along.
    std::set<CString> movedBetween;
    for (const Step& step : done)
        movedBetween.insert({FolderOfItem(step.from), FolderOfItem(step.to)});
    errno = 0;
    if (!SyncFolders(movedBetween)) {
        m_report.failedPath = targetFolder;
        m_report.error = errno != 0 ? errno : EIO;
        if (Undo(done))
            DeleteFile(MoveJournalPath());
        return kNothingMoved;
    }
    const std::vector<DropItem> moved(movable.begin(), movable.begin() + static_cast<std::ptrdiff_t>(doneCount));
    if (m_catalog.RecordOwnMove(moved, targetFolder) == 1) {
        DeleteFile(MoveJournalPath());
        m_report.moved = static_cast<int>(doneCount);
        return kMoved;
    }
    // The journal stays when the files cannot all go back, for the next start to record what moved.
    if (Undo(done))
        DeleteFile(MoveJournalPath());
    return kNothingMoved;
}

bool CFolderMove::PlanSteps(const std::vector<DropItem>& items, const CString& targetFolder,
    std::vector<DropItem>& movable, std::vector<Step>& steps) const
{
    try {
        // One snapshot for every path, rather than a read lock taken and dropped for each picture.
        const CCatalogReadTransaction snapshot(m_catalog);
        CTargetFolderCheck target(targetFolder);
        for (const DropItem& item : items) {
            if (item.sourceKind != 0)
                continue;
            const CString from = item.itemKind == DropItem::kPicture ? m_catalog.GetPicturePath(item.id)
                                                                     : PathWithoutTrailingSeparator(item.path);
            // Moved into its own folder it would only take a "(2)" name beside itself; the root moves nowhere.
            if (from.IsEmpty() || IsFileSystemRoot(from) || target.Holds(from))
                continue;
            movable.push_back(item);
            steps.push_back({from, PathJoin(targetFolder, PathFileName(from))});
        }
        return true;
    } catch (const CSQLite3Exception&) {
        return false;
    }
}

bool CFolderMove::Undo(std::span<const Step> done)
{
    bool allBack = true;
    for (size_t i = done.size(); i-- > 0;)
        allBack = m_mover.Move(done[i].to, done[i].from) && allBack;
    return allBack;
}

bool LiesInFolder(const CString& path, const CString& folder)
{
    return IsSameFolder(FolderOfItem(path), folder);
}

void CFolderMove::CompleteInterruptedMove(CPictureCatalog& catalog)
{
    const std::optional<MoveJournal> journal = ReadJournal();
    if (journal && catalog.RecordMovedFiles(journal->items, journal->targetFolder) == 1)
        DeleteFile(MoveJournalPath());
}
