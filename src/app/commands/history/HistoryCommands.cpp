#include "HistoryCommands.h"

#include "FileSystem.h"
#include "FlatStyleComboBox.h"
#include "FolderTreePane.h"
#include "MessageMap.h"
#include "PaneTreeCtrl.h"
#include "ProgramCommandIds.h"
#include "ShellFolderTree.h"
#include "ThumbnailPanel.h"

#include <algorithm>
#include <filesystem>

namespace {

// The text stands for a folder or file that exists, or for the computer.
bool NamesAPlace(const CString& text)
{
    if (text == kComputerPathText)
        return true;
    std::error_code error;
    return !text.IsEmpty() && std::filesystem::exists(ToFsPath(text), error);
}

// A folder is one place with or without its trailing separator: the tree reports it with one, a user may type
// it without.
bool IsListed(const std::list<CString>& history, const CString& path)
{
    const CString place = PathWithoutTrailingSeparator(path);
    return std::any_of(history.begin(), history.end(),
        [&place](const CString& listed) { return PathWithoutTrailingSeparator(listed) == place; });
}

} // namespace

BEGIN_MESSAGE_MAP(CHistoryCommands, CCmdTarget)
ON_COMMAND(command_ids::kHistoryBackCommand, &CHistoryCommands::OnHistoryBack)
ON_COMMAND(command_ids::kFolderUpCommand, &CHistoryCommands::OnFolderUp)
ON_COMMAND(command_ids::kHistoryForwardCommand, &CHistoryCommands::OnHistoryForward)
ON_MESSAGE(WM_HISTORY_BACK, &CHistoryCommands::OnHistoryBackMessage)
ON_MESSAGE(WM_FOLDER_UP, &CHistoryCommands::OnFolderUpMessage)
ON_MESSAGE(WM_HISTORY_FORWARD, &CHistoryCommands::OnHistoryForwardMessage)
ON_MESSAGE(WM_COMBO_ENTER, &CHistoryCommands::OnPathBoxEnter)
ON_CONTROL(CBN_SELCHANGE, kPathComboId, &CHistoryCommands::OnPathBoxSelChange)
END_MESSAGE_MAP()

int CHistoryCommands::UpdateHistoryButtons(BOOL atRoot, BOOL enable)
{
    const auto enableIfMade = [this](UINT command, bool on) {
        if (CWnd* button = m_host.FrameWindow().GetDlgItem(static_cast<int>(command)))
            button->EnableWindow(on);
    };
    enableIfMade(command_ids::kHistoryBackCommand, enable && m_backHistory.size() > 1);
    enableIfMade(command_ids::kHistoryForwardCommand, enable && !m_forwardHistory.empty());
    enableIfMade(command_ids::kFolderUpCommand, enable && !atRoot);
    return 1;
}

void CHistoryCommands::GoToHistoryEntry(const HistoryEntry& entry)
{
    CShellFolderTree& tree = m_host.FolderPane().GetShellTree();
    m_pendingSelectIndex = entry.index;
    m_historyNavigating = TRUE;
    tree.SelectItem(entry.item);
    UpdateHistoryButtons(entry.item == tree.GetComputerItem(), TRUE);
}

void CHistoryCommands::OnHistoryBack()
{
    if (m_backHistory.size() < 2)
        return;
    m_forwardHistory.push_back(m_backHistory.back());
    m_backHistory.pop_back();
    GoToHistoryEntry(m_backHistory.back());
}

void CHistoryCommands::OnHistoryForward()
{
    if (m_forwardHistory.empty())
        return;
    const HistoryEntry entry = m_forwardHistory.back();
    m_forwardHistory.pop_back();
    m_backHistory.push_back(entry);
    GoToHistoryEntry(entry);
}

void CHistoryCommands::OnFolderUp()
{
    m_pendingSelectIndex = -1;
    CShellFolderTree& tree = m_host.FolderPane().GetShellTree();
    const HTREEITEM selected = tree.GetSafeHwnd() ? tree.GetSelectedItem() : nullptr;
    if (!selected)
        return;
    if (const HTREEITEM parent = tree.GetParentItem(selected))
        tree.SelectItem(parent);
    m_forwardHistory.clear();
}

LRESULT CHistoryCommands::OnHistoryBackMessage(WPARAM, LPARAM)
{
    OnHistoryBack();
    return 0;
}

LRESULT CHistoryCommands::OnFolderUpMessage(WPARAM, LPARAM)
{
    OnFolderUp();
    return 0;
}

LRESULT CHistoryCommands::OnHistoryForwardMessage(WPARAM, LPARAM)
{
    OnHistoryForward();
    return 0;
}

void CHistoryCommands::FinishFolderReload(const CString& path)
{
    RecordPathInBox(path);
    CShellFolderTree& tree = m_host.FolderPane().GetShellTree();
    if (const HTREEITEM item = tree.GetSafeHwnd() ? tree.GetSelectedItem() : nullptr) {
        if (m_historyNavigating) {
            m_historyNavigating = FALSE;
        } else if (m_backHistory.empty() || m_backHistory.back().item != item) {
            // A new place ends the way forward, as in a browser.
            m_backHistory.push_back({item, -1});
            m_forwardHistory.clear();
        }
        UpdateHistoryButtons(item == tree.GetComputerItem(), TRUE);
    }
    CRect grid;
    m_host.FrameWindow().InvalidateRect(m_host.GetThumbnailRect(&grid), FALSE);
    if (m_pendingSelectIndex != -1) {
        g_thumbnailPanel.SelectIndex(m_pendingSelectIndex);
        m_host.ScrollGridToSelection();
        m_pendingSelectIndex = -1;
    }
    m_host.UpdateInfoBar();
}

void CHistoryCommands::RememberSelectedIndex(int index)
{
    if (!m_backHistory.empty())
        m_backHistory.back().index = index;
}

void CHistoryCommands::FollowRenamedFolder(const CString& oldFolder, const CString& newFolder)
{
    std::replace(m_pathHistory.begin(), m_pathHistory.end(), oldFolder, newFolder);
    CSearchComboBox& box = m_host.PathBox();
    if (box.GetSafeHwnd() && box.GetCurSel() != CB_ERR) {
        box.DeleteString(box.GetCurSel());
        box.AddString(newFolder);
        box.SetWindowText(newFolder);
    }
}

void CHistoryCommands::RecordPathInBox(const CString& path)
{
    CSearchComboBox& box = m_host.PathBox();
    if (!box.GetSafeHwnd() || !NamesAPlace(path))
        return;
    const bool known = IsListed(m_pathHistory, path);
    // The text a user is typing stays: a folder whose reload ends meanwhile (the one the program starts on, say)
    // only joins the list.
    const CWnd* focus = CWnd::GetFocus();
    if (focus && (focus == &box || ::IsChild(box.GetSafeHwnd(), focus->GetSafeHwnd()))) {
        if (!known) {
            box.AddString(path);
            m_pathHistory.push_back(path);
        }
        return;
    }
    if (known) {
        box.SetWindowText(path);
        return;
    }
    box.SetCurSel(box.AddString(path));
    m_pathHistory.push_back(path);
}

void CHistoryCommands::SelectTypedPath(const CString& path)
{
    if (!NamesAPlace(path))
        return;
    if (!IsListed(m_pathHistory, path)) {
        CSearchComboBox& box = m_host.PathBox();
        box.SetCurSel(box.AddString(path));
        m_pathHistory.push_back(path);
    }
    // The box names places of the disk page, whichever page showed its list last.
    m_host.ShowDiskPage();
    if (path == kComputerPathText) {
        ShowDiskFolder(path);
        return;
    }
    // Letter cases are kept: the file system tells them apart. Doubled separators and "." steps go, and a
    // file's own folder is shown.
    std::error_code error;
    const std::filesystem::path place = ToFsPath(path).lexically_normal();
    const bool isFile = std::filesystem::is_regular_file(place, error);
    ShowDiskFolder(FromFsPath(isFile ? place.parent_path() : place));
}

void CHistoryCommands::ShowDiskFolder(const CString& path)
{
    CFolderTreePane& pane = m_host.FolderPane();
    pane.SelectFolderPath(path);
    // The tree tells of a change of its selection only: the folder it held selected while an album, a date or a
    // tag was shown is shown all the same. A folder the tree still opens its way to is told of once selected.
    const CString selected = pane.GetSelectedFolderPath();
    if (selected == path || selected == PathWithTrailingSeparator(path))
        m_host.FrameWindow().SendMessage(WM_PANE_TREE_SELECTED, kShellFolderTreeId, 0);
}

LRESULT CHistoryCommands::OnPathBoxEnter(WPARAM, LPARAM)
{
    CString text;
    m_host.PathBox().GetWindowText(text);
    SelectTypedPath(text);
    return 0;
}

void CHistoryCommands::OnPathBoxSelChange()
{
    CSearchComboBox& box = m_host.PathBox();
    const int index = box.GetCurSel();
    if (index < 0)
        return;
    CString text;
    box.GetLBText(index, text);
    SelectTypedPath(text);
}
