// The in-place rename: an edit laid over the current cell's caption, whose text becomes the item's new name when
// it loses the focus; and the frame's pre-translation of input, which serves it.

#include "MainFrame.h"

#include "AppState.h"
#include "BrowseState.h"
#include "Edit.h"
#include "ProgramCommandIds.h"
#include "VirtualKeys.h"
#include "WindowSystem.h"

namespace {

constexpr UINT kLastKeyMessage = 0x0108;
constexpr char16_t kCaptionSeparator = u'/';

// A cell's caption is its name after a separator.
CString NameOfCaption(CString caption)
{
    caption.TrimLeft(kCaptionSeparator);
    return caption;
}

bool IsPress(UINT message)
{
    return message == WM_NCHITTEST || message == WM_NCLBUTTONDOWN || message == WM_LBUTTONDOWN
        || message == WM_RBUTTONDOWN;
}

bool IsDialogKey(WPARAM key)
{
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

} // namespace

void CMainFrame::OnRename()
{
    if (g_selectedItems.size() != 1) {
        SendMessage(WM_COMMAND, command_ids::kBatchRenameCommand);
        return;
    }
    OpenRenameEdit();
}

void CMainFrame::OpenRenameEdit()
{
    CRect caption;
    CString text;
    if (!g_thumbnailPanel.GetRenameRect(&caption, &text) || !m_renameEdit.GetSafeHwnd())
        return;
    CRect grid;
    GetThumbnailRect(&grid);
    caption.OffsetRect(grid.TopLeft());
    caption.DeflateRect(1, 1);
    m_renameEdit.SetWindowText(NameOfCaption(text));
    m_renameEdit.MoveWindow(&caption, TRUE);
    if (!m_renameEdit.IsWindowVisible())
        m_renameEdit.ShowWindow(SW_SHOW);
    FocusRenameEdit();
}

void CMainFrame::FocusRenameEdit()
{
    m_renameEdit.SetFocus();
    m_renameEdit.SetSel(0, -1);
    m_renameEdit.SendMessage(EM_SCROLLCARET);
}

void CMainFrame::OpenRenameEditUnlessDoubleClick()
{
    SetTimer(kRenameOpenTimer, GetDoubleClickTime(), nullptr);
}

void CMainFrame::CancelPendingRenameEdit()
{
    KillTimer(kRenameOpenTimer);
}

void CMainFrame::OnRenameEditKillFocus()
{
    SetRenameResult(1);
    CString newName;
    m_renameEdit.GetWindowText(newName);
    CRect caption;
    CString captionText;
    g_thumbnailPanel.GetRenameRect(&caption, &captionText);
    const CString oldName = NameOfCaption(captionText);
    if (newName != oldName) {
        const bool folder = g_thumbnailPanel.GetCurrentKind() == CThumbnailCell::kFolderKind;
        SetRenameResult(g_thumbnailPanel.RenameCurrentFile(newName));
        if (m_renameResult == 0) {
            // The rename told why it failed; the user corrects the name in the edit, which stays in charge.
            m_renameEdit.SetWindowText(oldName);
            m_renameEdit.ShowWindow(SW_SHOW);
            FocusRenameEdit();
            // The focus change that brought us here ends after this handler, and the closed message box leaves
            // no window active where no window manager picks one: the edit takes the focus again after both,
            // its window active as the box's owner would be.
            const HWND frame = GetSafeHwnd();
            mlt::gui::PostToUiThread([this, frame] {
                if (!::IsWindow(frame) || m_renameResult != 0 || !m_renameEdit.IsWindowVisible())
                    return;
                if (::GetActiveWindow() != frame)
                    SetForegroundWindow();
                FocusRenameEdit();
            });
            return;
        }
        if (folder)
            m_folderPane.RenameSubfolderItem(oldName, newName);
        CRect area;
        InvalidateRect(GetThumbnailRect(&area), FALSE);
        ShowCurrentItemTitle();
    }
    if (m_renameEdit.IsWindowVisible())
        m_renameEdit.ShowWindow(SW_HIDE);
}

void CMainFrame::SetRenameResult(int result)
{
    m_renameResult = result;
    // The pane trees read it before they act on a click.
    g_renameEditWindow = result == 0 ? m_renameEdit.GetSafeHwnd() : nullptr;
}

BOOL CMainFrame::IsRenameEdit(CWnd* wnd) const
{
    return wnd && m_renameEdit.GetSafeHwnd() && wnd->GetSafeHwnd() == m_renameEdit.GetSafeHwnd() && m_renameResult == 0;
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg)
{
    m_faceNameCommands.HideFaceActionPopupOnPress(*msg, m_toolbarForm.IsFaceButton(msg->hwnd));
    // Taking the focus from the edit commits the rename before the press is handled. A press in the edit itself
    // only places its caret.
    if (IsPress(msg->message) && m_renameEdit.GetSafeHwnd() && msg->hwnd != m_renameEdit.GetSafeHwnd()
        && m_renameEdit.IsWindowVisible()) {
        if (CWnd::GetFocus() == &m_renameEdit)
            SetFocus();
        else
            m_renameEdit.ShowWindow(SW_HIDE);
    }
    if (msg->message >= WM_KEYDOWN && msg->message <= kLastKeyMessage && !IsDialogKey(msg->wParam)
        && dynamic_cast<CFlatStyleEdit*>(CWnd::GetFocus()))
        return FALSE;
    return CMltClientFrame::PreTranslateMessage(msg);
}
