/*
 * Carries out two renames: one item through an edit laid over its caption, or several through a
 * dialog and a progress job. The in-place rename is driven by focus: OpenEdit places the edit, and
 * its loss of the focus arrives in OnEditKillFocus, which compares the names, renames, and then
 * hides the edit or takes the focus back. A press elsewhere and the closing of the window lead
 * into that same handler. m_result and the global g_renameEditWindow are changed together in
 * SetResult, which lets other windows see that a failed rename still holds the edit.
 */
#include "RenameCommands.h"

#include "AppState.h"
#include "BatchRenameDlg.h"
#include "BrowseState.h"
#include "CatalogLookups.h"
#include "CmdUI.h"
#include "FileTransferPopup.h"
#include "FolderTreePane.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PictureCatalog.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"
#include "UiFont.h"
#include "WindowSystem.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char16_t kCaptionSeparator = u'/';
constexpr UINT kBatchRenameStartRenameTitle = 41424;
constexpr UINT kBatchRenamePartlyRenamedText = 30490;
constexpr UINT kBatchRenameOkBox = 0;
// The message lists at most this many of the pictures left with their old names.
constexpr size_t kBatchRenameListedLeftOver = 20;

// A cell's caption is its name after a separator.
CString NameOfCaption(CString caption)
{
    // TrimLeft takes off the leading separators and leaves a caption without one as it is:
    // "/a.jpg" becomes "a.jpg".
    caption.TrimLeft(kCaptionSeparator);
    return caption;
}

bool IsPress(UINT message)
{
    return message == WM_NCHITTEST || message == WM_NCLBUTTONDOWN || message == WM_LBUTTONDOWN
        || message == WM_RBUTTONDOWN;
}

// An entry counts as left over when its picture id is missing from renamedIds. With 25 entries and
// 3 renamed, the text names 3 and 22, lists 20 paths and ends with the dots.
CString PartlyRenamedText(const std::vector<BatchRenameEntry>& entries, const std::vector<int>& renamedIds)
{
    std::vector<CString> leftOver;
    for (const BatchRenameEntry& entry : entries)
        if (std::find(renamedIds.begin(), renamedIds.end(), entry.pictureId) == renamedIds.end())
            leftOver.push_back(GetPicturePath(entry.pictureId));
    CString text;
    // The string resource receives the renamed count first and the left-over count second. Format
    // takes them as variable arguments, so the sizes are cast to the int it reads.
    text.Format(LoadStringResource(kBatchRenamePartlyRenamedText), static_cast<int>(renamedIds.size()),
        static_cast<int>(leftOver.size()));
    for (size_t index = 0; index < leftOver.size() && index < kBatchRenameListedLeftOver; ++index)
        text += u"\n" + leftOver[index];
    // With exactly 20 left over the list is complete and gets no dots.
    if (leftOver.size() > kBatchRenameListedLeftOver)
        text += u"\n……";
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CRenameCommands, CCmdTarget)
ON_COMMAND(command_ids::kRenameCommand, &CRenameCommands::OnRename)
ON_COMMAND(command_ids::kBatchRenameCommand, &CRenameCommands::OnBatchRename)
ON_UPDATE_COMMAND_UI(command_ids::kBatchRenameCommand, &CRenameCommands::OnUpdateBatchRename)
ON_CONTROL(EN_KILLFOCUS, CRenameCommands::kEditId, &CRenameCommands::OnEditKillFocus)
END_MESSAGE_MAP()

BOOL CRenameCommands::CreateEdit()
{
    // Made without WS_VISIBLE and with an empty rectangle; OpenEdit gives it place and text before
    // showing it.
    if (!m_edit.Create(WS_CHILD | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL, CRect(), &m_window, kEditId))
        return FALSE;
    m_edit.SetFont(&g_uiFont);
    // It stands in place of a cell's caption, without a frame of its own.
    m_edit.SetNoBorder(TRUE);
    return TRUE;
}

void CRenameCommands::OnRename()
{
    // An empty selection takes this way too. The batch rename is sent as a command, so it goes
    // through the window's own command handling.
    if (g_selectedItems.size() != 1) {
        m_window.SendMessage(WM_COMMAND, command_ids::kBatchRenameCommand);
        return;
    }
    OpenEdit();
}

void CRenameCommands::OpenEdit()
{
    CRect caption;
    CString text;
    if (!g_thumbnailPanel.GetRenameRect(&caption, &text) || !m_edit.GetSafeHwnd())
        return;
    CRect grid;
    m_host.GetThumbnailRect(&grid);
    // The caption's rectangle is relative to the grid, while the edit is a child of the window: a
    // caption at 40 in a grid that starts at 200 lands at 240, and at 241 after the deflation.
    caption.OffsetRect(grid.TopLeft());
    caption.DeflateRect(1, 1);
    m_edit.SetWindowText(NameOfCaption(text));
    m_edit.MoveWindow(&caption, TRUE);
    if (!m_edit.IsWindowVisible())
        m_edit.ShowWindow(SW_SHOW);
    FocusEdit();
}

void CRenameCommands::FocusEdit()
{
    m_edit.SetFocus();
    m_edit.SetSel(0, -1);
    m_edit.SendMessage(EM_SCROLLCARET);
}

void CRenameCommands::OpenEditUnlessDoubleClick()
{
    // Setting a timer whose id is already running restarts it, so repeated calls leave a single
    // pending opening. With no callback given, the tick reaches the window, which passes it to
    // OnTimer.
    if (m_edit.GetSafeHwnd())
        m_window.SetTimer(kOpenTimer, GetDoubleClickTime(), nullptr);
}

void CRenameCommands::CancelPendingEdit()
{
    m_window.KillTimer(kOpenTimer);
}

BOOL CRenameCommands::OnTimer(UINT_PTR id)
{
    if (id != kOpenTimer)
        return FALSE;
    // A Windows timer repeats until killed. It is stopped before the command is sent, because the
    // command may open the modal batch dialog, during which further ticks would arrive.
    CancelPendingEdit();
    m_window.SendMessage(WM_COMMAND, command_ids::kRenameCommand, 0);
    return TRUE;
}

// Commits the typed name. An unchanged name skips the rename and just hides the edit; a changed
// one is renamed, and a result of 0 means that this failed.
void CRenameCommands::OnEditKillFocus()
{
    // Set before the rename, so that the edit does not count as in charge while the rename runs
    // and possibly shows its message.
    SetResult(1);
    CString newName;
    m_edit.GetWindowText(newName);
    CRect caption;
    CString captionText;
    g_thumbnailPanel.GetRenameRect(&caption, &captionText);
    const CString oldName = NameOfCaption(captionText);
    if (newName != oldName) {
        // Read before the rename, while the current cell is still the one that was edited.
        const bool folder = g_thumbnailPanel.GetCurrentKind() == CThumbnailCell::kFolderKind;
        SetResult(g_thumbnailPanel.RenameCurrentFile(newName));
        if (m_result == 0) {
            // The rename told why it failed; the user corrects the name in the edit, which stays in charge.
            m_edit.SetWindowText(oldName);
            m_edit.ShowWindow(SW_SHOW);
            FocusEdit();
            // The focus change that brought us here ends after this handler, and the closed message box leaves
            // no window active where no window manager picks one: the edit takes the focus again after both,
            // its window active as the box's owner would be.
            const HWND window = m_window.GetSafeHwnd();
            mlt::gui::PostToUiThread([this, window] {
                // This runs later from the message queue. The window is tested first, so members
                // are not read once it is gone; an edit that was committed or hidden in the
                // meantime is left alone.
                if (!::IsWindow(window) || m_result != 0 || !m_edit.IsWindowVisible())
                    return;
                if (::GetActiveWindow() != window)
                    m_window.SetForegroundWindow();
                FocusEdit();
            });
            return;
        }
        // The folder tree holds its own copy of the name, so a renamed folder has to be changed
        // there too.
        if (folder)
            m_folderPane.RenameSubfolderItem(oldName, newName);
        CRect area;
        m_window.InvalidateRect(m_host.GetThumbnailRect(&area), FALSE);
        m_host.ShowCurrentItemTitle();
    }
    if (m_edit.IsWindowVisible())
        m_edit.ShowWindow(SW_HIDE);
}

void CRenameCommands::SetResult(int result)
{
    m_result = result;
    // The pane trees read it before they act on a click.
    g_renameEditWindow = result == 0 ? m_edit.GetSafeHwnd() : nullptr;
}

BOOL CRenameCommands::IsRenameEdit(CWnd* wnd) const
{
    // The edit's handle is tested on its own, since two windows that were not created would
    // otherwise match with null handles.
    return wnd && m_edit.GetSafeHwnd() && wnd->GetSafeHwnd() == m_edit.GetSafeHwnd() && m_result == 0;
}

void CRenameCommands::EndOnPressElsewhere(const MSG& msg)
{
    if (!IsPress(msg.message) || !m_edit.GetSafeHwnd() || msg.hwnd == m_edit.GetSafeHwnd() || !m_edit.IsWindowVisible())
        return;
    // Moving the focus away sends EN_KILLFOCUS at once, so the commit is done when this returns.
    // An edit without the focus is just hidden, with no commit here.
    if (CWnd::GetFocus() == &m_edit)
        m_window.SetFocus();
    else
        m_edit.ShowWindow(SW_HIDE);
}

void CRenameCommands::CommitOnClose()
{
    if (m_edit.GetSafeHwnd() && m_edit.IsWindowVisible()) {
        // Called directly, without waiting for a focus change. After a failed rename the handler
        // leaves the edit visible, so it is hidden here regardless; the posted refocus then finds
        // it hidden and does nothing.
        OnEditKillFocus();
        m_edit.ShowWindow(SW_HIDE);
    }
    // A failed commit leaves the edit's handle in the global, which must not outlast the window.
    g_renameEditWindow = nullptr;
}

void CRenameCommands::OnBatchRename()
{
    CBatchRenameDlg dialog(&m_window);
    if (dialog.DoModal() != IDOK || dialog.Entries().empty())
        return;
    // A reference into the dialog object, which lives until the end of this method and thus
    // through the job and the message.
    const std::vector<BatchRenameEntry>& entries = dialog.Entries();
    std::vector<int> renamedIds;
    // The job fills renamedIds by reference and the count is read right after the call, so the
    // call must not return before the job has finished. What was renamed comes back through that
    // list and not through the default result.
    RunFileTransferJob(LoadStringResource(kBatchRenameStartRenameTitle), static_cast<int>(entries.size()),
        [&](CPictureCatalog& catalog) {
            catalog.RenamePictureFile(entries, &renamedIds);
            return FileTransferResult{};
        });
    CRect grid;
    m_window.InvalidateRect(m_host.GetThumbnailRect(&grid), FALSE);
    m_host.ShowCurrentItemTitle();
    // Fewer ids than entries means that some pictures kept their names, and just then is the user
    // told.
    if (renamedIds.size() < entries.size())
        ShowMessageBox(PartlyRenamedText(entries, renamedIds), kBatchRenameOkBox, false);
}

void CRenameCommands::OnUpdateBatchRename(CCmdUI* ui)
{
    ui->Enable(!g_selectedItems.empty());
}
