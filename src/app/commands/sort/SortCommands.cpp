#include "SortCommands.h"

#include "CatalogStopFlags.h"
#include "CmdUI.h"
#include "MainFrameView.h"
#include "MessageMap.h"
#include "ProgramCommandIds.h"
#include "StatusSettings.h"
#include "Sync.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr DWORD kSortWorkerExitCode = 273;
// Time a stopped list load has to see the flag before the next one starts.
constexpr DWORD kLoadStopGrace = 100;

constexpr std::array<std::pair<UINT, int>, 9> kSortModeOfCommand{{
    {command_ids::kSortCustomCommand, kSortCustom},
    {command_ids::kSortByNameCommand, kSortByName},
    {command_ids::kSortBySizeCommand, kSortBySize},
    {command_ids::kSortByTypeCommand, kSortByType},
    {command_ids::kSortByModifiedCommand, kSortByModified},
    {command_ids::kSortByTagCommand, kSortByTag},
    {command_ids::kSortByDescriptionCommand, kSortByDescription},
    {command_ids::kSortByPersonCommand, kSortByPerson},
    {command_ids::kSortByPlaceCommand, kSortByPlace},
}};

int SortModeOfCommand(UINT command)
{
    const auto found = std::find_if(kSortModeOfCommand.begin(), kSortModeOfCommand.end(),
        [command](const auto& entry) { return entry.first == command; });
    return found == kSortModeOfCommand.end() ? kSortCustom : found->second;
}

} // namespace

BEGIN_MESSAGE_MAP(CSortCommands, CCmdTarget)
ON_COMMAND_RANGE(command_ids::kSortByNameCommand, command_ids::kSortByDescriptionCommand, &CSortCommands::OnSortCommand)
ON_COMMAND_RANGE(command_ids::kSortCustomCommand, command_ids::kSortByTypeCommand, &CSortCommands::OnSortCommand)
ON_UPDATE_COMMAND_UI_RANGE(
    command_ids::kSortByNameCommand, command_ids::kSortByDescriptionCommand, &CSortCommands::OnUpdateSortCommand)
ON_UPDATE_COMMAND_UI_RANGE(
    command_ids::kSortCustomCommand, command_ids::kSortByTypeCommand, &CSortCommands::OnUpdateSortCommand)
END_MESSAGE_MAP()

void CSortCommands::OnSortCommand(UINT id)
{
    StartSortReload(SortModeOfCommand(id));
}

void CSortCommands::OnUpdateSortCommand(CCmdUI* ui)
{
    const bool grid = m_host.GetViewMode() == kThumbnailView;
    ui->Enable(grid);
    ui->SetCheck(grid && g_sortMode == SortModeOfCommand(ui->m_nID) ? 1 : 0);
}

void CSortCommands::StartSortReload(int sortMode)
{
    g_sortDirection = 1;
    Sleep(kLoadStopGrace);
    g_sortMode = sortMode;
    // The sort worker of an earlier command has seen the flag by now; it ends at its load's next check.
    m_sortThread.Wait(INFINITE);
    m_sortThread.Start([this] { return SortWorker(); });
}

DWORD CSortCommands::SortWorker()
{
    // A load that began meanwhile has cleared the flag: it shows the list, so this one stands back.
    int ready = 1;
    if (g_sortDirection.compare_exchange_strong(ready, 0))
        m_host.ReloadByListKind();
    return kSortWorkerExitCode;
}

void CSortCommands::Stop()
{
    g_sortDirection = 1;
    m_sortThread.Wait(INFINITE);
}
