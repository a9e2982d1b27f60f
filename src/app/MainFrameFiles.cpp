// What the turn and the file commands (commands/turns, commands/files) ask of the frame.

#include "MainFrame.h"

#include "MainWindowLinks.h"

#include <mutex>

BOOL CMainFrame::TurnEditorPreview(CPictureEditor::Turn turn)
{
    return m_editorCommands.Editor().TurnPreview(turn);
}

void CMainFrame::ShowTurnedPicture(const CString& path, int pictureId)
{
    m_pictureEntity.m_edited = 1;
    m_pictureEntity.LoadPicture({path, pictureId, FALSE, TRUE});
    CRect area;
    InvalidateRect(GetViewRect(&area), TRUE);
    InvalidateRect(GetStripRect(&area), TRUE);
    UpdateInfoBar();
}

void CMainFrame::ShowTurnedSelection()
{
    InvalidateThumbnailsIf(TRUE);
    UpdateInfoBar();
}

// --- What the file commands ask of the frame.

CString CMainFrame::ViewKey()
{
    const std::lock_guard lock(m_viewSelectionLock);
    return m_viewKey;
}

void CMainFrame::SetViewKey(const CString& key)
{
    const std::lock_guard lock(m_viewSelectionLock);
    m_viewKey = key;
}

void CMainFrame::FolderCatalogued()
{
    MainWindowLinks().FolderCatalogued();
}

void CMainFrame::StartCopyPictures(const CString& folder)
{
    m_exportCommands.StartCopyPictures(folder);
}
