// The folder history of the disk page (back, forward, up) and the path box. Moving through the history only
// selects a folder in the shell tree; the tree's selection reloads the folder, and that reload records the
// place unless it came from the history itself.

#include "MainFrame.h"

#include "FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <list>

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

int CMainFrame::UpdateHistoryButtons(BOOL atRoot, BOOL enable)
{
    const auto enableIfMade = [](CWnd& button, bool on) {
        if (button.GetSafeHwnd())
            button.EnableWindow(on);
    };
    enableIfMade(m_backButton, enable && m_backHistory.size() > 1);
    enableIfMade(m_forwardButton, enable && !m_forwardHistory.empty());
    enableIfMade(m_upButton, enable && !atRoot);
    return 1;
}

void CMainFrame::GoToHistoryEntry(const HistoryEntry& entry)
{
    CShellFolderTree& tree = m_folderPane.GetShellTree();
    m_pendingSelectIndex = entry.index;
    m_historyNavigating = TRUE;
    tree.SelectItem(entry.item);
    UpdateHistoryButtons(entry.item == tree.GetComputerItem(), TRUE);
}

void CMainFrame::OnHistoryBack()
{
    if (m_backHistory.size() < 2)
        return;
    m_forwardHistory.push_back(m_backHistory.back());
    m_backHistory.pop_back();
    GoToHistoryEntry(m_backHistory.back());
}

void CMainFrame::OnHistoryForward()
{
    if (m_forwardHistory.empty())
        return;
    const HistoryEntry entry = m_forwardHistory.back();
    m_forwardHistory.pop_back();
    m_backHistory.push_back(entry);
    GoToHistoryEntry(entry);
}

void CMainFrame::OnFolderUp()
{
    m_pendingSelectIndex = -1;
    CShellFolderTree& tree = m_folderPane.GetShellTree();
    const HTREEITEM selected = tree.GetSafeHwnd() ? tree.GetSelectedItem() : nullptr;
    if (!selected)
        return;
    if (const HTREEITEM parent = tree.GetParentItem(selected))
        tree.SelectItem(parent);
    m_forwardHistory.clear();
}

LRESULT CMainFrame::OnHistoryBackMessage(WPARAM, LPARAM)
{
    OnHistoryBack();
    return 0;
}

LRESULT CMainFrame::OnFolderUpMessage(WPARAM, LPARAM)
{
    OnFolderUp();
    return 0;
}

LRESULT CMainFrame::OnHistoryForwardMessage(WPARAM, LPARAM)
{
    OnHistoryForward();
    return 0;
}

void CMainFrame::FinishFolderReload(const CString& path)
{
    RecordPathInBox(path);
    CShellFolderTree& tree = m_folderPane.GetShellTree();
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
    InvalidateRect(GetThumbnailRect(&grid), FALSE);
    if (m_pendingSelectIndex != -1) {
        g_thumbnailPanel.SelectIndex(m_pendingSelectIndex);
        ScrollGridToSelection();
        m_pendingSelectIndex = -1;
    }
    UpdateInfoBar();
}

void CMainFrame::RecordPathInBox(const CString& path)
{
    if (!m_pathCombo.GetSafeHwnd() || !NamesAPlace(path))
        return;
    const bool known = IsListed(m_pathHistory, path);
    // The text a user is typing stays: a folder whose reload ends meanwhile (the one the program starts on, say)
    // only joins the list.
    const CWnd* focus = GetFocus();
    if (focus && (focus == &m_pathCombo || ::IsChild(m_pathCombo.GetSafeHwnd(), focus->GetSafeHwnd()))) {
        if (!known) {
            m_pathCombo.AddString(path);
            m_pathHistory.push_back(path);
        }
        return;
    }
    if (known) {
        m_pathCombo.SetWindowText(path);
        return;
    }
    m_pathCombo.SetCurSel(m_pathCombo.AddString(path));
    m_pathHistory.push_back(path);
}

void CMainFrame::SelectTypedPath(const CString& path)
{
    if (!NamesAPlace(path))
        return;
    if (!IsListed(m_pathHistory, path)) {
        m_pathCombo.SetCurSel(m_pathCombo.AddString(path));
        m_pathHistory.push_back(path);
    }
    // The box names places of the disk page, whichever page showed its list last.
    ShowDiskPage();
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

void CMainFrame::ShowDiskPage()
{
    if (m_leftPage == kDiskPage)
        return;
    m_leftTab.SelectPage(kDiskPage);
    LRESULT result = 0;
    OnLeftPageChanged(nullptr, &result);
}

void CMainFrame::ShowDiskFolder(const CString& path)
{
    m_folderPane.SelectFolderPath(path);
    // The tree tells of a change of its selection only: the folder it held selected while an album, a date or a
    // tag was shown is shown all the same. A folder the tree still opens its way to is told of once selected.
    const CString selected = m_folderPane.GetSelectedFolderPath();
    if (selected == path || selected == PathWithTrailingSeparator(path))
        OnTreeSelectionChanged(kShellFolderTreeId, 0);
}

LRESULT CMainFrame::OnPathBoxEnter(WPARAM, LPARAM)
{
    CString text;
    m_pathCombo.GetWindowText(text);
    SelectTypedPath(text);
    return 0;
}

void CMainFrame::OnPathBoxSelChange()
{
    const int index = m_pathCombo.GetCurSel();
    if (index < 0)
        return;
    CString text;
    m_pathCombo.GetLBText(index, text);
    SelectTypedPath(text);
}
