#include "FolderMove.h"

#include "CatalogPaths.h"
#include "CatalogWindows.h"
#include "FileSystem.h"
#include "FolderMonitorSwitch.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "Unicode.h"

#include <sstream>
#include <string>

namespace {

constexpr char16_t kJournalName[] = u"MltMove.journal";

// The journal's lines separate fields by tabs; a path may hold any character but these three escaped.
std::string EscapeField(const std::string& text)
{
    std::string escaped;
    for (const char letter : text) {
        if (letter == '%')
            escaped += "%25";
        else if (letter == '\t')
            escaped += "%09";
        else if (letter == '\n')
            escaped += "%0A";
        else
            escaped += letter;
    }
    return escaped;
}

std::string UnescapeField(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string_view code = std::string_view(text).substr(i, 3);
        if (code == "%25" || code == "%09" || code == "%0A") {
            plain += code == "%25" ? '%' : code == "%09" ? '\t' : '\n';
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

CString JournalPath()
{
    return ProgramFile(kJournalName);
}

// The target folder on the first line, then "id, source kind, item kind, path" per item.
bool WriteJournal(const std::vector<DropItem>& items, const CString& targetFolder)
{
    std::string text = EscapeField(WideToUtf8(targetFolder)) + '\n';
    for (const DropItem& item : items)
        text += std::to_string(item.id) + '\t' + std::to_string(item.sourceKind) + '\t' + std::to_string(item.itemKind)
            + '\t' + EscapeField(WideToUtf8(item.path)) + '\n';
    return WriteWholeFileAtomically(JournalPath(), text);
}

// A line that is not an item (a journal cut short) ends the list.
bool ReadJournal(std::vector<DropItem>& items, CString& targetFolder)
{
    std::string text;
    if (!ReadWholeFile(JournalPath(), text))
        return false;
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line.empty())
        return false;
    targetFolder = Utf8ToCString(UnescapeField(line));
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        DropItem item;
        std::string path;
        if (!(fields >> item.id >> item.sourceKind >> item.itemKind) || fields.get() != '\t')
            break;
        std::getline(fields, path);
        item.path = Utf8ToCString(UnescapeField(path));
        items.push_back(item);
    }
    return true;
}

} // namespace

bool CFileSystemMover::Move(const CString& from, const CString& to)
{
    return MoveFile(from, to);
}

int CFolderMove::Run(const std::vector<DropItem>& items, const CString& targetFolder)
{
    // The program's own moves are not changes for the folder monitor to report back.
    const CFolderMonitorSuspension suspension;
    std::vector<DropItem> movable;
    std::vector<Step> steps;
    for (const DropItem& item : items) {
        if (item.sourceKind != 0)
            continue;
        const CString from = item.itemKind == DropItem::kPicture ? m_catalog.GetPicturePath(item.id)
                                                                 : WithoutTrailingSeparators(item.path);
        if (from.IsEmpty())
            continue;
        movable.push_back(item);
        steps.push_back({from, PathJoin(targetFolder, FileNamePartOf(from))});
    }
    if (movable.empty() || !WriteJournal(movable, targetFolder))
        return kNothingMoved;

    std::vector<Step> done;
    ICatalogProgressPopup* popup = GetCatalogProgressPopup();
    for (const Step& step : steps) {
        if (popup && popup->IsCancelled())
            break;
        if (!m_mover.Move(step.from, step.to)) {
            // All or nothing: what moved goes back. What cannot go back is recorded where it lies now.
            if (Undo(done) || m_catalog.RecordMovedFiles(movable, targetFolder) == 1)
                DeleteFile(JournalPath());
            return kNothingMoved;
        }
        done.push_back(step);
        if (popup)
            popup->Step();
    }
    // A picture whose file has left its old place is recorded at the new one; the rest stays where it was.
    if (m_catalog.RecordMovedFiles(movable, targetFolder) == 1) {
        DeleteFile(JournalPath());
        return kMoved;
    }
    // The journal stays when the files cannot all go back, for the next start to record what moved.
    if (Undo(done))
        DeleteFile(JournalPath());
    return kNothingMoved;
}

bool CFolderMove::Undo(const std::vector<Step>& done)
{
    bool allBack = true;
    for (auto step = done.rbegin(); step != done.rend(); ++step)
        allBack = m_mover.Move(step->to, step->from) && allBack;
    return allBack;
}

void CFolderMove::CompleteInterruptedMove(CPictureCatalog& catalog)
{
    std::vector<DropItem> items;
    CString targetFolder;
    if (!ReadJournal(items, targetFolder))
        return;
    if (catalog.RecordMovedFiles(items, targetFolder) == 1)
        DeleteFile(JournalPath());
}
